// The approach, fall and item-pop stagings.
#include "battle/act/stagings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/afterimages.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"
#include "tlib/sys/random.h"

namespace tovrane::battle::act {

namespace {

// A figure in flight is first lifted to this height, and falls back from the air at this speed.
constexpr float lift_height = 3.0f;
constexpr double subside_speed = 1.0;
// The height above the centre a fall's figures start from.
constexpr float fall_start_height = 5.0f;
// Below this a leap is flat.
constexpr float flat_height = 0.01f;
// A partial arc: the figure stops in the air and falls from there.
constexpr double full_reach = 0.99;
// The nearest a fall's figure lands counts as this far away.
constexpr float least_fall_distance = 1.5f;

constexpr char16_t landing_sound[] = u"ef093";
constexpr char16_t drop_sound[] = u"sc033";
constexpr float drop_volume = 0.75f;

// The delay before the first item picture and between two.
constexpr double item_pop_start = 0.2;
constexpr double item_pop_start_later = 0.35;
constexpr double item_pop_interval = 0.5;
constexpr std::int32_t item_pop_plain_style = 1;

// A cell coordinate as a real; the unset one is no number.
float cell_coordinate(const std::int32_t value) {
  return value == unset_word ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value);
}

// What the approach does once its figure has flown (F): the landing sound, the erasure or the
// placement with the token's release after it, and the log line.
void land_approach(const approach_record_t& record, Interface::interface_t& iface, const Interface::node_handle_t& flown,
                   std::shared_ptr<int> token, const std::int32_t log_key_low, const std::int32_t log_key_high) {
  Interface::implement_t& owner = *iface.impl;
  if (record.kind == 3) flown->push(Interface::se(owner, landing_sound, 1.0f));
  const Interface::node_handle_t landed =
      record.kind != 0
          ? flown->push(iface.erase_actor(record.unit))
          : flown->push(Interface::make_place_actor_callback(owner, record.unit, record.end_cell.x, record.end_cell.y));
  landed->push(Interface::release_at(owner, std::move(token)));
  if (!record.log_text.empty()) flown->push(iface.log(log_key_low, log_key_high, record.log_text));
}

// The random arc of one fall entry: its flight time and its peak, drawn in that order.
struct fall_arc_t {
  double time = 0.0;
  float peak = 0.0f;
};

fall_arc_t draw_fall_arc(const float reach, const bool high) {
  const float grown = std::pow(reach, 0.8f);
  const float base_time = random_float({0.1f, 0.3f}) * grown;
  const float base_peak = 2.0f * grown;
  fall_arc_t arc;
  if (high) {
    arc.time = static_cast<double>(random_float({0.0f, 0.2f})) + 0.25 + static_cast<double>(base_time);
    arc.peak = base_peak + random_float({0.0f, 3.0f}) + 7.0f;
  } else {
    arc.time = static_cast<double>(random_float({0.0f, 0.2f})) + static_cast<double>(base_time);
    arc.peak = base_peak + random_float({1.0f, 5.0f});
  }
  return arc;
}

void stage_fall_entry(const discard_record_t& entry, const stratum::grid_fpoint centre, Interface::interface_t& iface,
                      const Interface::node_handle_t& at, const std::int32_t log_key_low,
                      const std::int32_t log_key_high) {
  Interface::implement_t& owner = *iface.impl;
  auto token = std::make_shared<int>(0);
  const Interface::node_handle_t held =
      at->push(iface.wait_watch(entry.wait_for))
          ->push(Interface::make_hold_actor_callback(iface, entry.unit, token))
          ->push(Interface::release_at(owner, entry.held));
  const float dx = cell_coordinate(entry.cell.x) - centre.x;
  const float dy = cell_coordinate(entry.cell.y) - centre.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float reach = std::isnan(distance) || distance >= least_fall_distance ? distance : least_fall_distance;
  Interface::node_handle_t flown;
  if (std::isnan(reach)) {
    flown = held->push(Interface::make_height_callback(owner, entry.unit, lift_height))
                ->push(Interface::make_subside(owner, entry.unit, subside_speed));
  } else {
    const fall_arc_t arc = draw_fall_arc(reach, entry.high == 1);
    const Interface::node_handle_t above =
        held->push(Interface::make_fall_callback(owner, entry.unit, centre.x, centre.y, fall_start_height));
    above->push(Interface::make_hiscale(owner, entry.unit, token, arc.peak, flight_scale(dx, dy)));
    above->push(iface.toss(entry.unit, arc.peak, 0.0f, arc.time, 1.0, 0.0f));
    flown = above->push(iface.fly(entry.unit, entry.cell.x, entry.cell.y, arc.time));
  }
  const bool lands_loud = entry.kind == 1 || entry.kind == 2;
  flown->push(lands_loud ? Interface::se(owner, landing_sound, 1.0f) : Interface::se(owner, drop_sound, drop_volume));
  if (entry.kind != 0 && entry.kind != 2) flown->push(iface.erase_actor(entry.unit));
  if (!entry.log_text.empty()) flown->push(iface.log(log_key_low, log_key_high, entry.log_text));
  flown->push(Interface::release_at(owner, std::move(token)));
}

}  // namespace

float flight_scale(const float dx, const float dy) {
  const float angle = std::atan2(std::fabs(dy), std::fabs(dx));
  return std::clamp(1.125f + 0.375f * angle / 1.5707964f, 1.125f, 1.5f);
}

void stage_approach(const approach_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                    const timing_t& timing, const std::int32_t log_key_low, const std::int32_t log_key_high) {
  Interface::implement_t& owner = *iface.impl;
  auto token = std::make_shared<int>(0);
  const Interface::node_handle_t held =
      ctx.wait(ctx.b, timing.moment2)
          ->push(Interface::make_height_callback(owner, record.unit, lift_height))
          ->push(Interface::make_hold_actor_callback(iface, record.unit, token))
          ->push(Interface::release_at(owner, record.held));
  const bool arcs = record.height > flat_height;
  if (record.blur) held->push(Interface::make_blur(owner, record.unit, token));
  if (arcs && record.start_cell != record.target_cell) {
    const float dx = static_cast<float>(record.target_cell.x - record.start_cell.x);
    const float dy = static_cast<float>(record.target_cell.y - record.start_cell.y);
    held->push(Interface::make_hiscale(owner, record.unit, token, record.height, flight_scale(dx, dy)));
  }
  if (arcs) held->push(iface.toss(record.unit, record.height, 0.0f, timing.approach, record.reach, 0.0f));
  Interface::node_handle_t flown =
      held->push(iface.fly(record.unit, record.target_cell.x, record.target_cell.y, timing.approach));
  // Still in the air: after a flat leap at the lift's height, or where a partial arc stopped.
  if ((record.kind == 0 || record.kind == 3) && (!arcs || record.reach < full_reach))
    flown = flown->push(Interface::make_subside(owner, record.unit, subside_speed));
  land_approach(record, iface, flown, std::move(token), log_key_low, log_key_high);
}

void stage_fall(const fall_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                const timing_t& timing, const std::int32_t log_key_low, const std::int32_t log_key_high) {
  const Interface::node_handle_t early = ctx.wait(ctx.b, timing.moment2);
  const Interface::node_handle_t late = ctx.wait(ctx.b, timing.moment3);
  for (const discard_record_t& entry : record.entries)
    stage_fall_entry(entry, record.centre, iface, entry.late == 1 ? late : early, log_key_low, log_key_high);
}

void stage_item_pops(const item_pop_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                     const h_rect_t<int>& area, const bool later) {
  const Interface::node_handle_t start = ctx.wait(ctx.b, later ? item_pop_start_later : item_pop_start);
  const horizontal_t<int> cell{area.left, area.top};
  double delay = 0.0;
  for (const std::int32_t item : record) {
    start->push(iface.wait_time(delay))->push(iface.pop_item(item, cell, item_pop_plain_style));
    delay += item_pop_interval;
  }
}

}  // namespace tovrane::battle::act
