// The turn commands the input decodes (walk, attack, wait) and the skill commands.
#include <memory>

#include "battle/bridge/io.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/sound/sound_effect.h"
#include "data/info/skill_records.h"
#include "data/text/bt_text.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kCannotWalkText = 0x8d;
constexpr std::int32_t kCannotWalkBoundText = 0x8e;
constexpr std::int32_t kBoundCondition = 0x24000007;

}  // namespace

// Returns true only when a step was begun. The action flag is cleared even when the command is
// then refused.
bool main_t::perform_move_command(camp::completion_t& input, const turn_command_t& command) {
  action_flag = 0;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player || !system->logic || !system->lists || !system->presentation) return false;
  switch (command.kind) {
    case command_walk: {
      // A refused walk shows a notice, which joins watch_list, and leaves last_move_time and
      // pending_click as they were.
      if (!system->logic->passive_query_test(*player)) {
        const std::int32_t text = player->has_condition(kBoundCondition) ? kCannotWalkBoundText : kCannotWalkText;
        watch_list.push_back(system->presentation->show_notice(bt_text_wide(find_bt_text(0, text)).c_str(), 0));
        PlaySoundEffect(u"se001");
        return false;
      }
      last_move_time = GetHighResolutionTime();
      pending_click.reset();
      // The token is made on the first walk and reused while the system keeps it.
      if (!system->walk_token) system->walk_token = std::make_shared<int>(0);
      system->presentation->keep_token(system->walk_token);
      system->lists->begin_walk_step(*player, system->logic->player_is_flagged(*player), input, command.value);
      break;
    }
    case command_attack:
      system->lists->begin_attack_step(*player, system->logic->player_is_flagged(*player), input, command.value);
      break;
    case command_wait:
      // A refused wait gives no notice or sound, unlike a refused walk.
      if (!system->logic->passive_query_lambda(*player)) return false;
      system->lists->begin_wait_step(*player, input);
      break;
    default:
      return false;
  }
  // Reached only by a begun command. The latches use this flag to drop the next repeat of the key
  // once, so one long press does not queue a second command.
  consumed_by_action = true;
  return true;
}

bool main_t::use_command_skill(camp::completion_t& input, const std::int32_t skill_id) {
  action_flag = 0;
  const info::skillinf_t* const skill = info::skillinf_find(skill_id);
  // The id is compared again, so a record found under another id is treated as no skill.
  if (skill && skill->id() == skill_id) {
    io_t bridge(system, this);
    // Counted before the bridge is asked, so a refused skill uses up a number too.
    ++system->order_sequence;
    // The bridge acts on this frame's input without owning it.
    const camp::completion_ptr completion(std::shared_ptr<void>(), &input);
    if (bridge.skill_usable(skill) && bridge.act_skill(skill, completion) != io_t::refused) {
      consumed_by_action = true;
      input.available = false;
      return true;
    }
  }
  // An unknown id, an unusable skill and a refusal all end here, with the input still available
  // for another command.
  PlaySoundEffect(u"se003");
  return false;
}

}  // namespace tovrane::battle
