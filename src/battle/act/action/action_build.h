// What the action builder's steps share while one action is built: the action, its batch, the
// two tracks, the counter token, the motions found, the animation and the timing record, and the
// focus the camera steps use. Each step lives in the file of its concern (the start and the
// motion, the camera, the deaths, the end and its gates).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/timing.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::act {

struct motion_t;

struct action_build_t {
  action_build_t(action_t& action, act_batch_t& batch, Interface::node_handle_t start);

  // The user's record flags by byte offset 0x45 to 0x47 (none without a record).
  bool user_chains() const;
  bool user_pauses_after_turn() const;
  bool user_speaks() const;
  bool user_player_focus() const;
  bool user_is_player() const { return (action.user.display & 0x01u) != 0; }

  action_t& action;
  act_batch_t& batch;
  Interface::interface_t& iface;
  play_context_t ctx;
  std::shared_ptr<int> counter = std::make_shared<int>(0);  // lives while the action's units are busy
  const motion_t* motion = nullptr;
  const motion_t* special = nullptr;  // the approach's own motion
  string_t animation;
  timing_t timing;
  gameid::UNIT_ID focus_unit = gameid::UNIT_NONE;
  h_rect_t<int> focus_area{};
  bool start_opened_regard = false;  // the start's camera opened the batch regard
};

// Whether the unit record has the flag `mask` at byte `offset` (false without a record).
bool unit_record_bit(const info::unitinf_t* record, std::size_t offset, std::uint8_t mask);

// The camera at the action's start and at its end.
void frame_start(action_build_t& build);
void frame_end(action_build_t& build);

// The death records of the action, in order (the subjects that die, the units of their pile
// records, the user last), filled into `action.deaths`.
void collect_deaths(action_t& action);
// The battle text (category, id) without its presentation tags; empty when missing.
std::u16string battle_text(std::int32_t category, std::int32_t id);
// The log line of a death that is not the player's.
wstring_t death_message(const death_record_t& record, const action_t& action);

// The steps after the motion: suborders, deaths, the token, the input's waiting and the gates.
void finish_action(action_build_t& build);

}  // namespace tovrane::battle::act
