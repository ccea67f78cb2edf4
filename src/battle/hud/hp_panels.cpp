// What both HP panels share: the layouts, the widgets, the HP figures, the face and the level.
#include "battle/hud/hp_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/shell_state.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "data/config/bt_config.h"
#include "gui/widget/boxes.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"
#include "gui/widget/widget_records.h"

namespace tovrane::Interface {
namespace {

// Keeps HP as whole numbers between 0 and a maximum of at least 1 and carries them into the
// widgets a derived panel has asked for. set_hp only stores the values; show_hp_figures then
// writes all figures, while roll_hp rewrites just what a rolling value changes. Number, gauge and
// colour go through whole_hp, so they agree on one figure. The make functions append to the panel,
// so their call order is the draw order, and the refreshes pass over widgets that are still null.
constexpr D3DCOLOR kHpNormalColour = 0xff36c100;
constexpr D3DCOLOR kHpLowColour = 0xfff2be17;
constexpr D3DCOLOR kHpBlackBoxColour = 0xff000000;
constexpr std::int32_t kHpLowThresholdEntry = 26;

// The rectangle grown by one device pixel on every side, so that the gauge keeps a black edge
// at every screen scale.
widget::rect_t grown_by_a_device_pixel(const widget::rect_t& r) {
  const double scale = ShellState().screen_scale;
  // The cast to float may round 1/scale down, so the next float up is taken to keep the edge from
  // falling short of a device pixel. At scale 1.5 the edge is about 0.667, and a gauge from 136 to
  // 252 gets a box from about 135.33 to 252.67.
  const float pixel = std::nextafter(static_cast<float>(1.0 / scale), std::numeric_limits<float>::infinity());
  return {r.left - pixel, r.top - pixel, r.right + pixel, r.bottom + pixel};
}

// A whole number of at least 0 for the image fonts (NaN counts as 0).
std::uint32_t whole_hp(const double shown) {
  if (!(shown >= 0.0)) return 0;
  // The cap keeps the cast within 32 bits; 57.9 gives 57.
  return static_cast<std::uint32_t>(std::min(std::trunc(shown), 4294967295.0));
}

// The picture record of face `number`: the file "battle\chNNN", its top left at the position.
imageinf_t face_record(const std::int32_t number) {
  imageinf_t record{};
  record.set_field(0, number);
  record.set_field(8, 0.0f);
  record.set_field(12, 0.0f);
  record.set_field(24, std::numeric_limits<float>::quiet_NaN());
  record.set_field(28, std::numeric_limits<float>::quiet_NaN());
  char name[32];
  std::snprintf(name, sizeof name, "battle\\ch%03d", number);
  // The name is copied without its terminator: face 7 gives the 12 characters of "battle\ch007".
  std::copy(name, name + std::min(sizeof name, std::char_traits<char>::length(name)), record.bytes + 32);
  return record;
}

}  // namespace

const hp_panel_layout_t& pc_panel_layout() {
  // A function-local static lives until the process ends, so the reference each panel keeps in
  // `layout` stays valid.
  static const hp_panel_layout_t layout{2,  1000, {40.0f, 27.0f}, {40.0f, 27.0f}, 3, 4, {193.0f, 22.0f},
                                        {136.0f, 23.0f, 252.0f, 27.0f}, kHpNormalColour, kHpLowColour};
  return layout;
}

const hp_panel_layout_t& vl_panel_layout() {
  static const hp_panel_layout_t layout{2,  1000, {38.0f, 22.0f}, {38.0f, 23.0f}, 4, 7, {114.0f, 17.0f},
                                        {76.0f, 19.0f, 148.0f, 21.0f}, kHpNormalColour, kHpLowColour};
  return layout;
}

const hp_frame_layout_t& pc_frame_layout() {
  static const hp_frame_layout_t layout{1100, {0.0f, 10.0f}};
  return layout;
}

const hp_frame_layout_t& vl_frame_layout() {
  static const hp_frame_layout_t layout{1109, {-300.0f, -100.0f}};
  return layout;
}

// Only stores its arguments. The panel reference is the derived object itself, still under
// construction, and is first used when the derived constructor's body calls the make functions.
base_hp_drawer_t::base_hp_drawer_t(draw::has_children_t& panel, const hp_panel_layout_t& layout,
                                   const hp_frame_layout_t& frames, const std::int32_t actor_id,
                                   const std::int32_t level)
    : layout(layout), frame_layout(frames), actor_id(actor_id), level(level), panel_(panel) {}

bool base_hp_drawer_t::set_hp(const double value, const double maximum_hp, const bool immediate) {
  // NaN counts as the least of each range.
  const double top = maximum_hp >= 1.0 ? std::min(std::trunc(maximum_hp), 2147483647.0) : 1.0;
  // top lies between 1 and 2147483647, so the cast fits and hp_colour never divides by zero. With
  // value 120 and maximum 80.5, both whole numbers become 80.
  const auto whole_maximum = static_cast<std::int32_t>(top);
  const auto whole_value = static_cast<std::int32_t>(value > 0.0 ? std::trunc(std::min(value, top)) : 0.0);
  // Compared before the old values are overwritten, and against the target rather than the shown
  // HP, so repeating the same call during a roll reports no change.
  const bool changed = hp.target != whole_value || maximum != whole_maximum;
  hp.set(whole_value, immediate);
  maximum = whole_maximum;
  return changed;
}

D3DCOLOR base_hp_drawer_t::hp_colour() const {
  const float threshold = btconfig_float(kHpLowThresholdEntry, 0.0f);
  // The shown HP counts, not the target, so the colour turns as the roll passes the threshold.
  // With a threshold of 0.25 and a maximum of 80, 19 gives 0.2375 and the low colour, while 20
  // gives exactly 0.25 and stays normal.
  const float share = static_cast<float>(whole_hp(hp.shown)) / static_cast<float>(maximum);
  return share < threshold ? layout.low_colour : layout.normal_colour;
}

void base_hp_drawer_t::make_frame(const double alpha) {
  frame = std::make_shared<widget::image_box_t>(frame_layout.frame_image, D3DXVECTOR2(0.0f, 0.0f), alpha, 1.0f);
  panel_.add_child(frame);
}

// The container holds the face's place in the draw order, so refresh_face can swap the face later
// without putting it above the level and HP widgets.
void base_hp_drawer_t::make_face_container() {
  face_container = std::make_shared<child_container_t>();
  panel_.add_child(face_container);
}

void base_hp_drawer_t::make_level_widgets(const double image_alpha) {
  level_number = std::make_shared<widget::image_text_t>(layout.level_font, layout.level_text_position, 1.0, 1.0f);
  level_number->set_align(-1, 1);
  panel_.add_child(level_number);
  level_image = std::make_shared<widget::image_box_t>(layout.level_image, layout.level_image_position, image_alpha, 1.0f);
  panel_.add_child(level_image);
}

void base_hp_drawer_t::make_hp_widgets(const double alpha) {
  // Added before the gauge so that it lies behind it and shows only as an edge and where the gauge
  // is not filled.
  black_box = std::make_shared<widget::solid_box_t>(grown_by_a_device_pixel(layout.gauge), kHpBlackBoxColour, alpha);
  panel_.add_child(black_box);
  gauge = std::make_shared<widget::solid_gauge_t>(layout.gauge, widget::directional_t::right, layout.normal_colour,
                                                  alpha);
  panel_.add_child(gauge);
  maximum_number = std::make_shared<widget::image_text_t>(layout.maximum_font, layout.hp_text_position, alpha, 1.0f);
  maximum_number->set_align(-1, 1).set_number_prefix();
  panel_.add_child(maximum_number);
  hp_number = std::make_shared<widget::image_text_t>(layout.hp_font, layout.hp_text_position, alpha, 1.0f);
  hp_number->set_align(1, 1);
  panel_.add_child(hp_number);
}

void base_hp_drawer_t::show_hp_figures() {
  const std::uint32_t shown = whole_hp(hp.shown);
  if (hp_number) hp_number->set_number(shown).set_alpha(opacity);
  if (maximum_number) maximum_number->set_number(static_cast<std::uint32_t>(maximum)).set_alpha(opacity);
  if (gauge) {
    gauge->set_range(0.0, maximum).set_value(shown).set_color(hp_colour()).set_alpha(opacity);
  }
  if (black_box) black_box->set_alpha(opacity);
}

void base_hp_drawer_t::roll_hp(const advancer::state_t& state) {
  // While not running, the step is not even taken, so the HP holds its place. The maximum and the
  // opacity are not written here; a change to either needs show_hp_figures.
  if (!state.running || !hp.step(state.delta)) return;
  const std::uint32_t shown = whole_hp(hp.shown);
  if (hp_number) hp_number->set_number(shown);
  if (gauge) gauge->set_value(shown).set_color(hp_colour());
}

void base_hp_drawer_t::refresh_face() {
  if (frame) frame->set_alpha(1.0);
  face.reset();
  if (!face_container) return;
  // The old face goes before the actor is looked up, so an actor without a record or picture
  // leaves the place empty rather than showing the previous face.
  face_container->children().clear();
  const actorinf_t* const actor = find_actorinf(actor_id);
  const std::int32_t number = actor != nullptr ? actor->picture() : 0;  // the face number
  if (number == 0) return;
  const imageinf_t record = face_record(number);
  face = std::make_shared<widget::image_box_t>(&record, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
  face_container->add_child(face);
}

void base_hp_drawer_t::refresh_level() {
  if (level_image) level_image->set_alpha(1.0);
  // A negative level is shown as 0, since the unsigned cast would turn -1 into 4294967295; the
  // stored level keeps its sign.
  if (level_number) level_number->set_number(static_cast<std::uint32_t>(std::max(level, 0)));
}

bool base_hp_drawer_t::set_level(const std::int32_t value) {
  if (value == level) return false;
  level = value;
  // This also makes the level image opaque, so a changed level reveals it on a panel that was
  // built transparent.
  refresh_level();
  return true;
}

}  // namespace tovrane::Interface
