// The parts that add sounds, voices and changes of the figures or the screen: sound effects,
// voice lines, the valets' flash, the end of the camera's regard, the music, the darkness, the
// figures' fade and scale, a watched animation on the user and the read-ahead of presentation
// records. Two kinds show nothing.
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/parts.h"
#include "battle/act/orders/orders.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The sound of a critical blow: one for a user with the record's flag byte, one for the others.
constexpr char16_t critical_flagged_sound[] = u"sb022";
constexpr char16_t critical_plain_sound[] = u"ef073";
// The btSingly record of the valets' flash.
constexpr std::int32_t valet_flash_singly = 11;
// The subjects the camera's regard ends on.
constexpr std::uint32_t regarded_subject_display = 0x01;

bool critical_hit_among(const action_t& action) {
  for (const subject_t* const subject : action.effective)
    if (subject->result >= 3 || subject->critical) return true;
  return false;
}

// The unit a voice part speaks through: the user for speaker 0 or its own kind, else the first
// subject of that kind; null when none is found.
const pre_unit_t* voice_speaker(const action_t& action, const std::int32_t speaker) {
  if (speaker == 0 || speaker == action.user.kind) return &action.user;
  for (const subject_t& subject : action.subjects)
    if (subject.kind == speaker) return &subject;
  return nullptr;
}

// A part's in- or out-time: the time given, or when negative that share of the duration.
double share_of_duration(const double time, const double duration) { return time < 0.0 ? -time * duration : time; }

}  // namespace

void se_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (critical && critical_hit_among(action)) {
    const char16_t* const name = action.user_flag != 0 ? critical_flagged_sound : critical_plain_sound;
    heads.show_head->push(Interface::se(*iface.impl, name, 1.0f));
    return;
  }
  heads.show_head->push(Interface::make_sound_callback(*iface.impl, sound_name_of(sound), volume));
}

void voice_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                   timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  const pre_unit_t* const unit = voice_speaker(action, speaker);
  if (unit != nullptr && unit->silenced) return;
  // A speaker no subject has still speaks, as that kind.
  const std::int32_t kind = speaker == 0 ? action.user.kind : speaker;
  std::vector<sound::voice_t> list{{static_cast<std::uint32_t>(voice), 0, static_cast<std::uint32_t>(kind)}};
  heads.show_head->push(iface.voice(std::move(list), {}));
}

void valets_flash_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                          timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  for (const gameid::UNIT_ID valet : action.valets)
    heads.show_head->push(Interface::make_flash_callback(*iface.impl, valet_flash_singly, valet));
}

void end_regard_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                        timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  for (const subject_t& subject : action.subjects) {
    if ((subject.display & regarded_subject_display) == 0) continue;
    const horizontal_t<int> cell{subject.area_after.left, subject.area_after.top};
    heads.show_head->push(Interface::end_regard(*iface.impl))
        ->push(iface.camera(static_cast<std::int32_t>(subject.unit), cell, std::numeric_limits<float>::quiet_NaN()));
    return;
  }
}

void resume_music_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& /*action*/,
                          double /*moment*/, timing_t& /*timing*/, const motion_t& /*motion*/,
                          bool /*companion*/) const {
  // The part's modes 1 and 2 are the callback's first and second form.
  if (mode != 1 && mode != 2) return;
  heads.show_head->push(Interface::make_resume_music_callback(iface, mode - 1));
}

void dark_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& /*action*/, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  heads.show_head->push(Interface::make_dark_callback(iface, static_cast<float>(1.0 - level), 0))
      ->push(iface.wait_time(fade))
      ->push(Interface::make_dark_callback(iface, 0.0f, 0));
}

void alpha_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                   timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  for (const unit_t* const unit : selected_units({self, others, others_alt, others_multi}, action))
    heads.show_head->push(iface.time_alpha(unit->unit, alpha, duration, in_time, out_time));
}

void scale_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                   timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  const double grow_time = share_of_duration(in_time, duration);
  const double return_time = share_of_duration(out_time, duration);
  for (const unit_t* const unit : selected_units({self, others, others_alt, others_multi}, action)) {
    heads.show_head->push(Interface::make_scale_callback(*iface.impl, unit->unit, scale, grow_time));
    heads.show_head->push(iface.wait_time(duration - return_time))
        ->push(Interface::make_scale_callback(*iface.impl, unit->unit, 1.0f, return_time));
  }
}

void passive_anime_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                           timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (passive == 0) return;
  auto token = std::make_shared<int>(0);
  heads.show_head->push(iface.animate_and_watch(action.user.unit, passive, token, {}, false));
  heads.show_head->push(iface.wait_time(delay))->push(Interface::release_at(*iface.impl, std::move(token)));
}

void preload_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                     timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (action.preloads.empty()) return;
  std::vector<std::int32_t> taken = std::exchange(action.preloads, {});
  heads.show_head->push(Interface::make_preload_callback(*iface.impl, std::move(taken)));
}

void support_t::emit(const heads_t& /*heads*/, Interface::interface_t& /*iface*/, action_t& /*action*/,
                     double /*moment*/, timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {}

void pause_bogey_t::emit(const heads_t& /*heads*/, Interface::interface_t& /*iface*/, action_t& /*action*/,
                         double /*moment*/, timing_t& /*timing*/, const motion_t& /*motion*/,
                         bool /*companion*/) const {}

}  // namespace tovrane::battle::act
