// The widget menu's auxiliary buttons: small pictures beside the items (close at the top right,
// page left and right at the middle of the sides) drawn by the menu's post-draw hook, taking the
// pointer in the menu's input pass when no menu input waits. A press takes the input list's
// focus until release; the page buttons repeat while held with the input layer's delay and
// interval, their repeat state shared by every page button of the process.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/services/cursor_registry.h"
#include "gui/menu2/resources/bokeh.h"
#include "gui/widget/menu/widget_menu.h"
#include "gui/widget/widget_draw.h"
#include "gui/widget/widget_records.h"

namespace tovrane::graphic {
class texture_t;
}

namespace tovrane::widget::menu {

class menu_t::aux_button_t {
 public:
  struct picture_t {
    std::int32_t image_id = 0;
    const imageinf_t* record = nullptr;
    std::shared_ptr<graphic::texture_t> texture;
  };
  // Where the button sits and how presses fire.
  class traits_t {
   public:
    virtual ~traits_t() = default;
    virtual D3DXVECTOR2 position(menu2::CMenu2& control, const menu2::rect_f& items) = 0;
    virtual bool press() = 0;
    // {fire, repeated}
    virtual std::pair<bool, bool> hold(bool inside) = 0;
    virtual bool release(bool inside) = 0;
    virtual void reset() = 0;
    virtual void store(std::int32_t value) = 0;
    virtual std::int32_t stored() const = 0;
    virtual std::shared_ptr<menu2::CVirtual> storage() const = 0;
  };
  // Fires on a release inside; keeps no state.
  class single_traits_t : public traits_t {
   public:
    bool press() override { return false; }
    std::pair<bool, bool> hold(bool) override { return {false, false}; }
    bool release(const bool inside) override { return inside; }
    void reset() override {}
    void store(std::int32_t) override {}
    std::int32_t stored() const override { return -1; }
    std::shared_ptr<menu2::CVirtual> storage() const override { return nullptr; }
  };
  // Fires first after the repeat delay, then every repeat interval; a short click on release.
  class repeatable_traits_t : public traits_t {
   public:
    struct storage_t : menu2::CVirtual {
      std::int32_t stored = -1;
      double next_time = 0.0;
      std::uint8_t repeating = 0;
    };
    repeatable_traits_t();
    bool press() override;
    std::pair<bool, bool> hold(bool inside) override;
    bool release(bool inside) override;
    void reset() override;
    void store(const std::int32_t value) override { storage_->stored = value; }
    std::int32_t stored() const override { return storage_->stored; }
    std::shared_ptr<menu2::CVirtual> storage() const override { return storage_; }

   private:
    std::shared_ptr<storage_t> storage_;
  };
  // A hit area beyond the picture, in units of the display scale (or of half the font size and
  // the cell height with scale_by_rows), from the items rectangle's chosen edges.
  struct extra_area_t {
    float left, top, right, bottom;
    std::uint8_t use_right_edge = 0, use_bottom_edge = 0, scale_by_rows = 0;
    menu2::rect_f screen{NAN, NAN, NAN, NAN};
  };
  using action_t = std::function<bool(const inputter::state_t&, menu2::CMenu2Item*, const any::CAny*, bool, bool)>;

  aux_button_t(const picture_t& normal, const picture_t& hover, const picture_t& pressed, any::CAny payload,
               inputter::container_t* inputs, std::weak_ptr<inputter::node_t> capture,
               std::unique_ptr<traits_t> traits, std::unique_ptr<extra_area_t> extra);

  // The pointer rule of one input pass; the action runs when the traits fire.
  void input(const inputter::state_t& state, const action_t& action);
  // Drawn beside the control when `shown` (the control is the focused top of its group);
  // font_size is the widget menu's, a unit of the extra area scaled by rows.
  void draw(menu2::CMenu2& control, std::int32_t font_size, bool shown);
  // State 0 and stored value 0 (pending or scripted menu input).
  void clear_state();

  std::int32_t state() const { return state_; }
  const picture_t* current() const { return current_; }
  const rect_t& hit_rect() const { return hit_; }
  bool holds_pointer_shape() const { return cursor_request_ != nullptr; }
  traits_t& traits() { return *traits_; }

 private:
  bool pick_picture();

  std::unique_ptr<traits_t> traits_;
  std::uint32_t word_ = 0;
  any::CAny payload_;
  picture_t pictures_[4];  // normal, hover, pressed inside, pressed outside
  const picture_t* current_ = nullptr;
  std::int32_t state_ = 0;
  std::int32_t shown_state_ = -1;
  std::shared_ptr<core::CSRTYPE> cursor_request_;
  rect_t hit_{NAN, NAN, NAN, NAN};
  rect_t quad_{NAN, NAN, NAN, NAN};
  std::unique_ptr<extra_area_t> extra_;
  float cached_position_[2] = {FLT_MAX, FLT_MAX};
  textured_vertex_t vertices_[4]{};
  std::uint32_t mark_ = 0;
  inputter::container_t* inputs_;
  std::weak_ptr<inputter::node_t> capture_;
};

class close_traits_t : public menu_t::aux_button_t::single_traits_t {
 public:
  D3DXVECTOR2 position(menu2::CMenu2& control, const menu2::rect_f& items) override;
};
class left_traits_t : public menu_t::aux_button_t::repeatable_traits_t {
 public:
  D3DXVECTOR2 position(menu2::CMenu2& control, const menu2::rect_f& items) override;
};
class right_traits_t : public menu_t::aux_button_t::repeatable_traits_t {
 public:
  D3DXVECTOR2 position(menu2::CMenu2& control, const menu2::rect_f& items) override;
};

// The pictures of image ids, each made once: id 0 gives the entry added last.
class aux_picture_cache_t {
 public:
  const menu_t::aux_button_t::picture_t& get(std::int32_t image_id);

 private:
  std::vector<menu_t::aux_button_t::picture_t> entries_;
};

// Installs a button in `destination` (one of the menu's three holders); returns the traits'
// shared storage, which the owner keeps while the screen lives (empty for single traits).
std::shared_ptr<menu2::CVirtual> make_aux_button(menu_t& menu, std::unique_ptr<menu_t::aux_button_t>& destination,
                                                 std::int32_t normal_id, std::int32_t hover_id,
                                                 std::int32_t pressed_id,
                                                 std::unique_ptr<menu_t::aux_button_t::extra_area_t> extra,
                                                 any::CAny payload, inputter::container_t* inputs,
                                                 std::unique_ptr<menu_t::aux_button_t::traits_t> traits);

}  // namespace tovrane::widget::menu
