// Boxes drawn by the menu toolkit's pieces at whole pixels: the frame box (a standard frame
// around a rectangle) and the balloon box (a speech-balloon text box, optionally on a blurred
// backdrop). Both follow the draw transform's scale and translation, so a box under a moving
// parent moves with it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/draw_node.h"
#include "gui/widget/widget_base.h"
#include "platform/kernel/types.h"

class CBalloon;
namespace menu2 {
class CStandardFrameAppearance;
class CVirtual;
}  // namespace menu2

namespace tovrane::widget {

// Turned on for good by the camp and the battle cockpit: frames made afterwards stand on the
// blurred backdrop.
inline std::uint8_t frame_variant_switch = 0;

namespace detail {

// Whole-pixel placement of a rectangle under the draw transform's scale and translation.
class pixel_rect_t : public virtual base_t {
 protected:
  pixel_rect_t() : cached_layout_(stale(layout_revision)) {}
  // True when the rectangle was placed again (the layout or the transform moved).
  bool update(const draw::state_t& state, const rect_t& rect);

  std::uint32_t cached_layout_;
  float width_ = 0.0f, height_ = 0.0f, x_ = 0.0f, y_ = 0.0f;
  float translation_[3] = {0.0f, 0.0f, 0.0f};
  float scale_[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace detail

class frame_box_t final : public draw::node_t,
                          public detail::pixel_rect_t,
                          public writable_rect_t<frame_box_t>,
                          public writable_alpha_t<frame_box_t> {
 public:
  explicit frame_box_t(const rect_t& rect);
  ~frame_box_t();

  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  const std::shared_ptr<menu2::CStandardFrameAppearance>& appearance() const { return appearance_; }

 private:
  std::shared_ptr<menu2::CStandardFrameAppearance> appearance_;
};

class balloon_box_t final : public draw::node_t,
                            public detail::pixel_rect_t,
                            public writable_rect_t<balloon_box_t>,
                            public writable_alpha_t<balloon_box_t> {
 public:
  explicit balloon_box_t(const rect_t& rect);
  ~balloon_box_t();

  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // Stands the box on the blurred backdrop (or takes it away, releasing the backdrop).
  balloon_box_t& set_backdrop(bool on);
  bool backdrop() const { return backdrop_on_ != 0; }
  CBalloon* text_box() const { return text_box_; }
  const RECT& backdrop_rect() const { return backdrop_rect_; }

 private:
  CBalloon* text_box_ = nullptr;  // owned
  RECT backdrop_rect_{};
  std::shared_ptr<menu2::CVirtual> backdrop_holder_;
  std::uint8_t backdrop_on_ = 0;
};

}  // namespace tovrane::widget
