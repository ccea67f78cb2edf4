// The action order's record, the staging records' constructor, the two command tracks and the
// running number of warping actions.
#include "battle/act/action.h"

#include "battle/presentation/actor/warp.h"
#include "battle/presentation/facade/interface.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::act {

namespace {

// The passive under which the camera stays where an action framed it.
constexpr std::int32_t camera_stays_passive = 29;

}  // namespace

discard_record_t::discard_record_t(const gameid::UNIT_ID unit, const horizontal_t<int> cell, const std::int32_t late,
                                   const std::int32_t high, const std::weak_ptr<void>& wait_for,
                                   std::shared_ptr<void>&& held)
    : unit(unit), late(late), high(high), wait_for(wait_for), held(std::move(held)), cell(cell) {}

action_t::action_t() = default;

action_t::~action_t() = default;

void action_t::run(act_batch_t& batch) { build_action(*this, batch); }

void action_t::take_player(battle::unit::unit_t* player) {
  focus_unit = player != nullptr ? static_cast<gameid::UNIT_ID>(player->id) : gameid::UNIT_NONE;
  focus_area = player != nullptr ? player->has_area_t::area : unset_area;
  focus_area_ref = &focus_area;
  const bool frames_camera = (user.display & 0x201u) != 0 || own_camera();
  if (frames_camera && (frame_user() || end_camera()) && player != nullptr &&
      player->has_passive(camera_stays_passive))
    camera_follow = false;
}

play_context_t::play_context_t(Interface::interface_t& iface, Interface::node_handle_t start) {
  a.iface = &iface;
  b.iface = &iface;
  // Track B waits in root for a token that track A drops when it reaches its start.
  std::shared_ptr<const void> token = std::make_shared<const int>(0);
  b.start = iface.root()->push(iface.wait_watch(token));
  start->push(Interface::release_at(*iface.impl, std::move(token)));
  a.start = std::move(start);
}

Interface::node_handle_t& play_context_t::wait(track_t& track, const double seconds) {
  return Interface::push_wait(track.waits, *track.iface, *track.start, seconds);
}

void play_context_t::advance(const double seconds) {
  Interface::advance_timeline(a.waits, b.waits, a.start, b.start, *a.iface, seconds);
}

std::int32_t& warp_sequence() {
  static std::int32_t sequence = 0;
  return sequence;
}

void number_warp(action_t& action) {
  if (!action.warp) {
    warp_sequence() = 0;
    return;
  }
  std::int32_t& sequence = warp_sequence();
  action.warp->context = sequence;
  sequence = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence) + 1u);  // wraps, never overflows
}

}  // namespace tovrane::battle::act
