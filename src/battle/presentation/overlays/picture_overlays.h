// The picture overlays over a battle figure's head: the condition icons (`conditions_t`, one
// picture per condition of the unit, taking turns every half second) and the cartoon marks
// (`manpu_t`, owned by the cartoon aura). Both follow the figure on the screen every frame,
// scaled with the screen length of five world units at the top of its footprint, and take its
// opacity. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/bone.h"
#include "core/node/pre_shared.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::widget {
class image_box_t;
}

namespace tovrane::Interface {

class actor_t;

// The draw priority of the picture overlays.
inline constexpr std::int32_t picture_overlay_priority = 0x7FFF8000;

// A cycling picture overlay; the derived classes choose the pictures, their scale and offset.
class patapata_images_t : public advancer::node_t,
                          public draw::has_children_t,
                          public pre_shared::enable_pre_shared_from_this<patapata_images_t> {
 public:
  // On running frames the countdown runs down by the frame's time; at 0 the next picture shows.
  void advance(const advancer::state_t& state) override;
  // The picture scale for a screen width `width` of five world units.
  virtual float image_scale(float width) const = 0;
  // The logical offset of the pictures from the figure's feet for a scale and head height.
  virtual std::pair<float, float> image_offset(float scale, float height) const = 0;
  virtual void next_image() = 0;

  // Places the overlay over its figure, then draws the pictures.
  void draw(const draw::state_t& state) override;

  // Shows `picture` in place of the current one: for good when `single`, else for half a second.
  void set_image(std::shared_ptr<widget::image_box_t> picture, bool single);

  std::weak_ptr<actor_t> actor;
  double countdown;  // seconds to the next picture
  std::shared_ptr<widget::image_box_t> current;
  std::int32_t last_x = 0, last_y = 0;
  float last_scale = 0.0f;
  float last_height = 0.0f;
  core::core_t* core;

 protected:
  patapata_images_t(const std::shared_ptr<actor_t>& actor, core::core_t* core, bool empty);
  ~patapata_images_t() override = default;
  // Joins the core's advance and draw lists.
  void enlist(const std::shared_ptr<patapata_images_t>& self);
  // Shows the first id above `current_id` (else the first) and makes it current.
  void show_next(const std::vector<std::int32_t>& ids, std::int32_t& current_id);

 private:
  void place(const actor_t& actor);
};

// Sorted ascending, without duplicates.
std::vector<std::int32_t> sorted_picture_ids(std::vector<std::int32_t> ids);

class conditions_t final : public patapata_images_t {
 public:
  conditions_t(const std::weak_ptr<conditions_t>& self, const std::shared_ptr<actor_t>& actor, core::core_t* core,
               std::vector<std::int32_t> ids);

  float image_scale(float width) const override;
  std::pair<float, float> image_offset(float scale, float height) const override;
  void next_image() override;

  // Takes the new list; when one picture stood for good or the one shown is no longer listed,
  // the next picture shows at once, otherwise the turns go on undisturbed.
  void replace_ids(std::vector<std::int32_t> ids);

  std::vector<std::int32_t> ids;
  std::int32_t current_id = 0;
};

class manpu_t final : public patapata_images_t {
 public:
  manpu_t(const std::weak_ptr<manpu_t>& self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
          std::vector<std::int32_t> ids, float size);

  float image_scale(float width) const override;
  std::pair<float, float> image_offset(float scale, float height) const override;
  void next_image() override;
  void set_size(float new_size) { size = new_size; }

  std::vector<std::int32_t> ids;
  std::int32_t current_id = 0;
  float size;
  mutable float ratio;  // size / 80, as the last scale was computed with
};

}  // namespace tovrane::Interface
