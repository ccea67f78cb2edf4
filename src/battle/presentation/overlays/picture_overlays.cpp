// The cycling picture overlays: turns, placement over the figure and the two kinds' scales.
#include "battle/presentation/overlays/picture_overlays.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/overlays/screen_point.h"
#include "core/scene/core.h"
#include "gui/widget/image_box.h"
#include "tlib/rounding.h"

namespace tovrane::Interface {
namespace {

// Keeps one picture from a sorted id list over a battle figure and changes it on a timer. A
// derived constructor shows the first picture through `next_image`, `show_next` and `set_image`,
// then enlists the node; after that `advance` runs the countdown and `draw` refreshes the
// placement before the children are drawn. The two kinds differ in their scale and offset
// formulas. `place` must ask for the scale before the offset, because `manpu_t` leaves its ratio
// behind in the first call for the second.
constexpr double forever = std::numeric_limits<double>::infinity();
constexpr double turn_seconds = 0.5;
// Five world units: the length whose screen width scales the pictures.
constexpr float scale_length = 5.0f;

}  // namespace

// Sorting comes first because `unique` drops only neighbouring equals: {7, 3, 7} becomes {3, 7}.
// The searches in `show_next` and `replace_ids` rely on the order, and the single-picture test
// relies on duplicates being gone.
std::vector<std::int32_t> sorted_picture_ids(std::vector<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// An empty list starts at infinity, which no finite frame time brings to 0, so `advance` does not
// ask for a picture.
patapata_images_t::patapata_images_t(const std::shared_ptr<actor_t>& actor, core::core_t* const core,
                                     const bool empty)
    : advancer::node_t(0),
      has_children_t(picture_overlay_priority),
      actor(actor),
      countdown(empty ? forever : -1.0),
      core(core) {}

// Kept out of the base constructor because the lists need a shared pointer to the node, which the
// derived constructors lock from their `self`. Without a core the node stays unlisted.
void patapata_images_t::enlist(const std::shared_ptr<patapata_images_t>& self) {
  if (core == nullptr || !self) return;
  core->advance_list().add(std::static_pointer_cast<advancer::node_t>(self));
  core->draw_list().add(std::static_pointer_cast<draw::node_t>(self));
}

void patapata_images_t::set_image(std::shared_ptr<widget::image_box_t> picture, const bool single) {
  // The countdown is set afresh and overrun is not carried over: after reaching -0.02 it restarts
  // at 0.5.
  countdown = single ? forever : turn_seconds;
  current = std::move(picture);  // the old picture goes, and with it its entry among the children
  // `picture` was moved from and is empty by now, so the child is added through the member.
  add_child(current);
}

void patapata_images_t::show_next(const std::vector<std::int32_t>& ids, std::int32_t& current_id) {
  if (ids.empty()) return;
  // The search is strictly above, so the shown id need not be in the list: with {2, 5, 9}, 5 gives
  // 9 and 9 wraps to 2; if 5 has been removed, it still gives 9.
  const auto above = std::upper_bound(ids.begin(), ids.end(), current_id);
  current_id = above != ids.end() ? *above : ids.front();
  set_image(std::make_shared<widget::image_box_t>(current_id, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f), ids.size() == 1);
}

void patapata_images_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  countdown -= state.delta;
  // One call changes the picture at most once, however long the frame was.
  if (countdown <= 0.0) next_image();
}

void patapata_images_t::draw(const draw::state_t& state) {
  // When the actor or its puppet is gone, placement is skipped and the children are drawn with the
  // matrix and alpha set last.
  if (const std::shared_ptr<actor_t> followed = actor.lock(); followed && followed->puppet && followed->puppet->get())
    place(*followed);
  has_children_t::draw(state);
}

void patapata_images_t::place(const actor_t& followed) {
  const puppet::implement_t& figure = *followed.puppet->get();
  const float h = followed.get_height();
  const D3DXVECTOR3 p = figure.base_position;
  const auto n = static_cast<float>(followed.footprint);
  // A footprint of 1 adds nothing; a footprint of 3 raises the measuring point by 10 units.
  const D3DXVECTOR3 top_of_footprint = p + D3DXVECTOR3(0.0f, (n - 1.0f) * scale_length, 0.0f);
  const screen_point_t a = project_to_screen(p);
  const screen_point_t b = project_to_screen(p + D3DXVECTOR3(0.0f, h, 0.0f));
  const screen_point_t c = project_to_screen(top_of_footprint);
  const screen_point_t d = project_to_screen(top_of_footprint + D3DXVECTOR3(scale_length, 0.0f, 0.0f));
  // The test covers the head's depth alone, not the screen's sides. Leaving here keeps the old
  // matrix, and a later successful placement sets the alpha again.
  if (!b.on_screen()) {
    alpha = 0.0;
    return;
  }
  set_priority(b.pixel.z, picture_overlay_priority);
  const float scale = image_scale(std::abs(d.pixel.x - c.pixel.x));
  const auto x = static_cast<std::int32_t>(round_even_float(a.pixel.x));
  const auto y = static_cast<std::int32_t>(round_even_float(a.pixel.y));
  // The feet are compared as whole pixels, so movement that rounds to the same pixel does not
  // rebuild the matrix.
  if (x != last_x || y != last_y || scale != last_scale || h != last_height) {
    last_x = x;
    last_y = y;
    last_scale = scale;
    last_height = h;
    const auto [ox, oy] = image_offset(scale, h);
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMatrixTranslation(&translation, logical_x(static_cast<float>(x)) + ox, logical_y(static_cast<float>(y)) + oy,
                          0.0f);
    // A new matrix replaces the old one instead of being written into it, so another holder of the
    // old pointer sees no change.
    auto placed = std::make_shared<D3DXMATRIX>();
    // Scaling comes before translation, so the offset is not scaled a second time.
    D3DXMatrixMultiply(placed.get(), &scaling, &translation);
    matrix = std::move(placed);
  }
  alpha = figure.opacity();
}

// The base reads `picture_ids.empty()` before the list is moved into `ids`; base classes are
// initialised before members.
conditions_t::conditions_t(const std::weak_ptr<conditions_t>& self, const std::shared_ptr<actor_t>& actor,
                           core::core_t* const core, std::vector<std::int32_t> picture_ids)
    : patapata_images_t(actor, core, picture_ids.empty()), ids(sorted_picture_ids(std::move(picture_ids))) {
  next_image();
  enlist(self.lock());
}

// A width of 160 pixels at screen scale 1 gives 1.25 / 1.25, a picture scale of 1.
float conditions_t::image_scale(const float width) const {
  return static_cast<float>(width * 0.0078125 / (overlay_screen_scale() * 125.0 / 100.0));
}

std::pair<float, float> conditions_t::image_offset(const float scale, const float height) const {
  return {scale * 5.0f * 10.0f, -height * scale * 22.5f};
}

void conditions_t::next_image() { show_next(ids, current_id); }

void conditions_t::replace_ids(std::vector<std::int32_t> picture_ids) {
  ids = sorted_picture_ids(std::move(picture_ids));
  // A running countdown is at most 0.5, so a value above 1 means it was infinite. Replacing {4} by
  // {4, 7} shows 7 at once, while going from {4, 7} to {4, 7, 9} leaves the turn alone.
  if (countdown > 1.0 || !std::binary_search(ids.begin(), ids.end(), current_id)) {
    countdown = -1.0;
    next_image();
  }
}

manpu_t::manpu_t(const std::weak_ptr<manpu_t>& self, core::core_t* const core, const std::shared_ptr<actor_t>& actor,
                 std::vector<std::int32_t> picture_ids, const float size)
    : patapata_images_t(actor, core, picture_ids.empty()),
      ids(sorted_picture_ids(std::move(picture_ids))),
      size(size),
      ratio(size / 80.0f) {
  next_image();
  enlist(self.lock());
}

float manpu_t::image_scale(const float width) const {
  // `set_size` changes `size` alone; the ratio follows here, so that `image_offset` divides by the
  // same ratio this scale was made with.
  ratio = size / 80.0f;
  return static_cast<float>(ratio * width / (overlay_screen_scale() * 125.0 / 100.0));
}

std::pair<float, float> manpu_t::image_offset(const float scale, const float height) const {
  // Dividing by the ratio takes the mark's size out of the offset: a width of 120 at screen scale
  // 1 gives k = 1 and an x offset of -35 for any nonzero size.
  const float k = scale / (ratio * 96.0f);
  return {k * -5.0f * 7.0f, -height * k * 22.5f};
}

void manpu_t::next_image() { show_next(ids, current_id); }

}  // namespace tovrane::Interface
