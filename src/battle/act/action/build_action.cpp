// The action builder: from the action's start to the views' reactions (the camera steps are in
// camera.cpp, everything after the reactions in action_end.cpp). It builds every command chain
// of the action at once and never waits.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "battle/act/action/action_build.h"
#include "battle/act/motion/motion.h"
#include "battle/act/stagings.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "tlib/sys/random.h"

namespace tovrane::battle::act {

namespace {

// Motion ids with a staging of their own.
constexpr std::int32_t approach_jump_motion = 0x23000005;
constexpr std::int32_t approach_blur_motion = 0x23000008;
constexpr std::int32_t approach_motion = 0x23000003;
constexpr std::int32_t voiced_motion = 0x23000001;

// The voice line kinds the user says before and with its action, and when nothing it did showed.
constexpr std::int32_t pre_voice_kind = 8;
constexpr std::int32_t action_voice_kind = 5;
constexpr std::int32_t nothing_shown_voice_kind = 3;

// The effects before an action.
constexpr std::int32_t pre_effect_strong = 10;
constexpr std::int32_t pre_effect_plain = 11;

// Pauses after the turn and after the pre-effect.
constexpr double turn_pause = 0.3;
constexpr double pre_effect_pause = 0.75;

// Animation modes of the action's animation.
constexpr std::int32_t plain_animation_mode = 3;
constexpr std::int32_t strong_animation_mode = 4;

const string_t& fallback_animation() {
  static const string_t name("ATTACK0");
  return name;
}

// The subjects the action took effect on and those it missed.
void classify_subjects(action_t& action) {
  action.effective.clear();
  action.missed.clear();
  for (subject_t& subject : action.subjects) {
    if (subject.effective() && !subject.excluded)
      action.effective.push_back(&subject);
    else if (subject.missed_flag != 0)
      action.missed.push_back(&subject);
  }
}

// The user when it is the player; else the flagged extras, then the player among the
// subjects, the last one winning.
void choose_focus(action_build_t& build) {
  const action_t& action = build.action;
  build.focus_unit = action.focus_unit;
  build.focus_area = action.focus_area_ref != nullptr ? *action.focus_area_ref : action.focus_area;
  if (build.user_is_player()) {
    build.focus_unit = action.user.unit;
    build.focus_area = action.user.area_after;
    return;
  }
  for (const auto& [id, entry] : action.extras) {
    if (!entry.flag) continue;
    build.focus_unit = id;
    build.focus_area = entry.area;
  }
  for (const subject_t& subject : action.subjects) {
    if ((subject.display & 0x01u) == 0) continue;
    build.focus_unit = subject.unit;
    build.focus_area = subject.area_after;
  }
}

// The stopped user shown, its condition icons brought up to date.
void prepare_user(action_build_t& build) {
  user_t& user = build.action.user;
  Interface::interface_t& iface = build.iface;
  if (user.stopped)
    build.ctx.b.start->push(iface.show_actor(user.unit, build.counter, Interface::fade_speed_t(true),
                                             Interface::fade_speed_t(true), 0));
  if (user.conditions_dirty) {
    user.conditions_dirty = false;
    build.ctx.b.start->push(iface.conditions(user.unit, user.condition_ids, user.condition_auras));
  }
}

// The user turns, then may pause and show its pre-effect.
void turn_and_pre_effect(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const user_t& user = action.user;
  if (action.motion_id != approach_jump_motion) {
    build.ctx.b.start->push(iface.set_facing(user.unit, user.facing, !build.user_is_player(), false));
    if (user.pause_after_turn && build.user_pauses_after_turn()) build.ctx.advance(turn_pause);
  }
  const bool valets_flash = build.motion != nullptr && build.motion->has_valets_flash;
  if (action.approach_record || valets_flash || action.no_pre() || build.batch.token) return;
  std::int32_t effect = 0;
  if (action.pre_effect_a2() || action.pre_effect_a()) {
    effect = pre_effect_strong;
  } else if ((action.pre_effect_b2() || action.pre_effect_b()) && !action.no_pre_effect()) {
    effect = pre_effect_plain;
    if (action.pre_voice() && !user.silenced)
      build.ctx.b.start->push(iface.voice_line(user.unit, pre_voice_kind, {}));
  }
  if (effect == 0) return;
  build.ctx.b.start->push(iface.effect(effect, user.area_before, user.unit, user.area_before));
  build.ctx.advance(pre_effect_pause);
}

// The name: the approach's own motion, else the action's, else the plain attack.
void choose_animation(action_build_t& build) {
  const action_t& action = build.action;
  if (action.approach_record) {
    const std::int32_t id = action.motion_id == approach_jump_motion ? approach_jump_motion
                            : action.approach_record->blur       ? approach_blur_motion
                                                                  : approach_motion;
    build.special = find_motion(id, action.user.kind);
  }
  if (build.special != nullptr)
    build.animation = build.special->name;
  else
    build.animation = build.motion != nullptr ? build.motion->name : fallback_animation();
}

// Whether the action's own motion plays beside (or instead of) the approach's.
bool plays_motion(const action_build_t& build) {
  return build.motion != nullptr &&
         (build.special == nullptr || (build.action.approach_record && build.action.approach_record->kind != 0));
}

// The sounds on track B and the user's animation on track A.
void push_animation(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const timing_t& timing = build.timing;
  if (!action.items.empty())
    build.ctx.wait(build.ctx.b, timing.moment3)->push(Interface::se(*iface.impl, u"ef228", 1.0f));
  if (action.motion_id == approach_jump_motion)
    build.ctx.wait(build.ctx.b, timing.moment2)->push(Interface::se(*iface.impl, u"ef014", 1.0f));
  if (build.animation.empty()) return;
  const std::int32_t mode = action.mode_4() ? strong_animation_mode : plain_animation_mode;
  const bool effective = action.result >= 2;
  const gameid::UNIT_ID unit = action.user.unit;
  Interface::node_handle_t at = build.ctx.a.start;
  double start = 0.0;
  if (timing.delay) {
    if (!timing.delay->name.empty())
      at = at->push(iface.play_animation_switched(unit, timing.delay->name, timing.delay->mode, effective, 0.0, nullptr));
    at = at->push(iface.wait_time(timing.delay->time));
    start = timing.delay->start;
  }
  at->push(iface.play_animation_switched(unit, build.animation, mode, effective, start, nullptr));
}

// The user's line with a special motion or the voiced one.
void push_action_voice(action_build_t& build) {
  const action_t& action = build.action;
  if (action.user.silenced) return;
  if (build.special == nullptr && action.motion_id != voiced_motion) return;
  build.ctx.wait(build.ctx.b, build.timing.moment2)
      ->push(build.iface.voice_line(action.user.unit, action_voice_kind, {}));
}

// A unit's reaction voice at `at`: one of its voices, sorted and without repeats, drawn from the
// global generator; nothing when the unit does not speak or has no voice.
void push_reaction_voice(action_build_t& build, const pre_unit_t& view, const Interface::node_handle_t& at) {
  if (view.silenced || !unit_record_bit(view.master_record, 0x46, 0x20)) return;
  std::vector<std::int32_t> voices = view.voices;
  voices.insert(voices.end(), view.voices_more.begin(), view.voices_more.end());
  std::sort(voices.begin(), voices.end());
  voices.erase(std::unique(voices.begin(), voices.end()), voices.end());
  if (voices.empty()) return;
  const std::int32_t voice = voices[xorshift128_next() % voices.size()];
  std::vector<sound::voice_t> list{
      {static_cast<std::uint32_t>(voice), 0, static_cast<std::uint32_t>(view.kind)}};
  at->push(build.iface.voice(std::move(list), {}));
}

// Every subject, every entry chained to one (at its own time) and the user react aloud.
void push_reaction_voices(action_build_t& build) {
  action_t& action = build.action;
  const double react_at = build.timing.moment4 - reaction_lead(action, build.timing);
  for (const subject_t& subject : action.subjects) {
    push_reaction_voice(build, subject, build.ctx.wait(build.ctx.b, react_at));
    std::unordered_set<const pileup_t*> seen;
    for (const pileup_t* entry = subject.chain.get(); entry != nullptr && seen.insert(entry).second;
         entry = entry->chain.get())
      push_reaction_voice(build, *entry, build.ctx.wait(build.ctx.b, react_at + entry->time));
  }
  push_reaction_voice(build, action.user, build.ctx.wait(build.ctx.b, react_at));
}

// The views play; when nothing the action did showed, the user comments on a miss.
void play_views(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  bool any_shown = false;
  bool any_unshown = false;
  for (subject_t& subject : action.subjects) {
    const bool shown = subject.play(iface, build.ctx, build.timing, action);
    any_shown = any_shown || shown;
    any_unshown = any_unshown || !shown;
  }
  action.user.play(iface, build.ctx, build.timing, action);
  for (auto& [id, entry] : action.extras) entry.view.play(iface, build.ctx, build.timing, action);
  if (any_shown || !any_unshown || !build.user_speaks()) return;
  const auto missed = std::find_if(action.subjects.begin(), action.subjects.end(),
                                   [](const subject_t& subject) { return subject.result < 2 && !subject.evaded; });
  if (missed == action.subjects.end() || action.user.silenced) return;
  build.ctx.wait(build.ctx.b, build.timing.moment6)
      ->push(iface.voice_line(action.user.unit, nothing_shown_voice_kind, {}));
}

// The warp's number and where the action starts.
Interface::node_handle_t begin_action_chain(action_t& action, act_batch_t& batch) {
  number_warp(action);
  const bool chains = unit_record_bit(action.user.master_record, 0x45, 0x40);
  const std::int32_t key = chains ? action.user.chain_key : 0;
  return batch.begin_action(action.user.unit, action.subjects, key, static_cast<bool>(action.warp));
}

// The action's own stagings: the approach, the fall, the item pops.
void push_stagings(action_build_t& build) {
  const action_t& action = build.action;
  const auto [log_low, log_high] = action.log_key;
  if (action.approach_record)
    stage_approach(*action.approach_record, build.iface, build.ctx, build.timing, log_low, log_high);
  if (action.fall_record) stage_fall(*action.fall_record, build.iface, build.ctx, build.timing, log_low, log_high);
  if (action.item_pop_record)
    stage_item_pops(*action.item_pop_record, build.iface, build.ctx, action.user.area_before, action.track_stride());
}

}  // namespace

bool unit_record_bit(const info::unitinf_t* const record, const std::size_t offset, const std::uint8_t mask) {
  return record != nullptr && (record->bytes[offset] & mask) != 0;
}

action_build_t::action_build_t(action_t& action, act_batch_t& batch, Interface::node_handle_t start)
    : action(action), batch(batch), iface(*batch.iface), ctx(*batch.iface, std::move(start)) {}

bool action_build_t::user_chains() const { return unit_record_bit(action.user.master_record, 0x45, 0x40); }
bool action_build_t::user_pauses_after_turn() const { return unit_record_bit(action.user.master_record, 0x46, 0x08); }
bool action_build_t::user_speaks() const { return unit_record_bit(action.user.master_record, 0x46, 0x20); }
bool action_build_t::user_player_focus() const { return unit_record_bit(action.user.master_record, 0x47, 0x10); }

Interface::node_handle_t build_action(action_t& action, act_batch_t& batch) {
  action_build_t build(action, batch, begin_action_chain(action, batch));
  classify_subjects(action);
  collect_deaths(action);
  build.motion = find_motion(action.motion_id, action.user.kind);
  choose_focus(build);
  prepare_user(build);
  frame_start(build);
  if (action.warp) {
    std::shared_ptr<Interface::warp_t> warp = action.warp;
    batch.hold_for_actor(*build.ctx.b.start, action.user.unit,
                         [warp](Interface::actor_t& actor) -> std::shared_ptr<const void> { return warp->executor(actor); });
  }
  turn_and_pre_effect(build);
  choose_animation(build);
  timing_preparation_t prepare;
  if (plays_motion(build))
    prepare = [&build](timing_t& timing) { prepare_motion(*build.motion, build.batch, build.action, timing); };
  fill_timing(build.timing, build.iface, action, build.animation, prepare);
  push_animation(build);
  if (plays_motion(build))
    play_motion(*build.motion, build.ctx, batch, action, build.timing, build.special != nullptr);
  frame_end(build);
  push_action_voice(build);
  push_reaction_voices(build);
  push_stagings(build);
  play_views(build);
  finish_action(build);
  return build.ctx.a.start;
}

}  // namespace tovrane::battle::act
