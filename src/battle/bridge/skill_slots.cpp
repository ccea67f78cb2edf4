// The dungeon bridge's skill, devil and ally slots: whether the player may use a skill now and
// handing the chosen skill to the running battle; and the shared steps that start an action.
#include <algorithm>

#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/logic/action_context.h"
#include "battle/unit/unit.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {

namespace {

constexpr std::uint8_t kAttackMayStand = 0x80;  // skill byte 84: the attack skill may stand for it
constexpr std::int32_t kPairingEffect = 55;
constexpr std::int32_t kPairingParameter = 0x220000FB;
constexpr std::int32_t kDevilCountText = 136;  // battle text category 0
constexpr std::int32_t kAllyKind = 1;

// The input a menu handed over; a fresh one when it gave none.
camp::completion_t& input_of(camp::completion_ptr& completion) {
  // The new object is stored in the caller's own pointer, which keeps it alive; the returned
  // reference is good only as long as some pointer still holds it.
  if (!completion) completion = std::make_shared<camp::completion_t>();
  return *completion;
}

// A skill the player's attack stands for: using it is the wait step.
bool is_attack_skill(unit::unit_t& player, const info::skillinf_t& skill) {
  // The flag is tested first, so the player's passive state is refreshed only for skills that
  // carry the bit. The bit alone is not enough: the id must also match the skill that the refresh
  // reports.
  return (skill.skill_flags5() & kAttackMayStand) != 0 && player.refresh_passive_flag().skill == skill.id();
}

// The pairing skill needs every active ally paired on this floor.
bool allies_paired() {
  const data::floor_state_t& state = data::floor_state(data::battle_state());
  if (!state.flag_b) return false;
  const data::int_set& active = data::valet_active_map(data::game_tables().valet_active);
  // Equal sizes together with every active id being found mean that the two sets match. Active ids
  // 1 and 2 against pairs for 1 and 3 pass the size test but fail on 2; an extra pair already
  // fails on size.
  if (state.pair_map.size() != active.size()) return false;
  return std::all_of(active.begin(), active.end(), [&](const std::int32_t id) { return state.pair_map.contains(id); });
}

// The text's number conversions ("%d", "%i", "%u" with flags and width) filled with the count;
// "%%" becomes "%", anything else stays as written.
std::u16string with_count(const std::u16string& pattern, const std::int32_t count) {
  const std::u16string number = [&] {
    // The digits and a possible minus sign are plain ASCII, so widening them one character at a
    // time gives valid UTF-16.
    const std::string digits = std::to_string(count);
    return std::u16string(digits.begin(), digits.end());
  }();
  std::u16string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%') {
      out += pattern[i];
      continue;
    }
    std::size_t end = i + 1;
    // Flags and width are read past but not applied: "%03d" with a count of 5 becomes "5", not
    // "005".
    while (end < pattern.size() && (pattern[end] == u'-' || pattern[end] == u'+' || pattern[end] == u' ' ||
                                    pattern[end] == u'0' || (pattern[end] >= u'1' && pattern[end] <= u'9'))) {
      ++end;
    }
    // Only two adjacent percent signs collapse into one. In "%5%" a width stands between them, so
    // that text comes out unchanged.
    if (end < pattern.size() && end == i + 1 && pattern[end] == u'%') {
      out += u'%';
      i = end;
    } else if (end < pattern.size() && (pattern[end] == u'd' || pattern[end] == u'i' || pattern[end] == u'u')) {
      out += number;
      i = end;
    } else {
      // Only the percent sign is copied and the index stays on it, so the characters scanned ahead
      // are handled again by the next rounds and none is lost. A percent sign at the very end also
      // lands here.
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

// ---- Shared steps ----

io_t::result_id io_t::start_now(unit::unit_t& player, camp::completion_ptr& completion,
                                logic::action_context_t& context) {
  context.completion = completion;
  main->start_action(player, input_of(completion), context);
  return started;
}

io_t::result_id io_t::start_aimed(unit::unit_t& player, camp::completion_ptr& completion,
                                  logic::action_context_t& context) {
  // Tested before the completion is touched, so a refusal creates no input and leaves the context
  // as it was.
  if (system->lists == nullptr || system->logic == nullptr) return refused;
  context.completion = completion;
  // Unlike start_now, this hands the context to an order step and does not start the action
  // itself. The step receives the same input object that the menu's pointer holds.
  system->lists->begin_order_step(player, system->logic->player_is_flagged(player), input_of(completion), context);
  return started;
}

void io_t::refresh_figures(unit::unit_t& player) {
  // The two halves depend on different services, so the turn orders are still pushed when there is
  // no presentation to draw the figures.
  if (system->logic != nullptr) system->logic->push_turn_orders(player);
  if (system->presentation != nullptr) {
    presentation_services_t& presentation = *system->presentation;
    presentation.push(presentation.hud_chain(), presentation.hp_figures(player.max_hp(), player.hp_now()));
  }
}

void io_t::log_line(const std::u16string& text, const std::uint32_t style) {
  if (system->presentation == nullptr) return;
  presentation_services_t& presentation = *system->presentation;
  // The line goes onto the HUD chain, whereas write_log uses the chain that joins after the
  // pending tails. It carries the sequence number current at the time of the call.
  presentation.push(presentation.hud_chain(), presentation.log_callback(system->order_sequence, text, style));
}

// ---- Skills, devils and allies ----

bool io_t::devil_usable(const skill_t* skill) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player || system->logic == nullptr || system->lists == nullptr) return false;
  if (!system->logic->devil_skill_usable(*player, *skill)) return false;
  const std::vector<data::skill_slot_t> rows = system->lists->devil_list();
  // The logic's consent is not enough: the devil list must also hold an enabled row for this
  // skill. Rows without an entry are passed over, and one enabled match suffices even if another
  // row of the same skill is disabled.
  return std::any_of(rows.begin(), rows.end(), [&](const data::skill_slot_t& row) {
    return row.entry != nullptr && row.entry->skill_id() == skill->id() && row.enabled;
  });
}

io_t::result_id io_t::act_devil(const skill_t* skill, camp::completion_ptr completion) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  // Only the presence of a skill and a player is checked here; whether the devil may be used is a
  // separate question that devil_usable answers.
  if (skill == nullptr || !player) return refused;
  logic::action_context_t context(skill);
  return start_now(*player, completion, context);
}

wstring_t* io_t::devil_text(wstring_t* out, const skill_t* skill) {
  *out = wstring_t();
  if (skill == nullptr) return out;
  const info::deviltryinf_t* const devil = info::deviltryinf_find(skill->id());
  // The record's own id is compared as well, so a lookup result for another skill is not used. A
  // value of zero gives the empty text set above, not a count of 0.
  if (devil == nullptr || devil->skill_id() != skill->id() || devil->deviltry_value() == 0) return out;
  // With a count of 3, a pattern of "%d" would give "3" followed by the two spaces appended below.
  const wstring_t& pattern = bt_text_wide(find_bt_text(0, kDevilCountText));
  *out = to_basic_string_t(with_count(std::u16string(pattern.c_str(), static_cast<std::size_t>(pattern.length())),
                                      devil->deviltry_value()) +
                           u"  ");
  return out;
}

bool io_t::skill_usable(const skill_t* skill) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player || system->logic == nullptr) return false;
  // For an attack skill this answer is final; neither the general usability test nor the pairing
  // test is run.
  if (is_attack_skill(*player, *skill)) return system->logic->passive_query_lambda(*player);
  if (!system->logic->skill_usable_now(*player, *skill)) return false;
  // Both the effect type and its first value must match before pairing matters; other skills with
  // effect 55 are usable without it.
  if (skill->effect_type() == kPairingEffect && skill->effect_value1() == kPairingParameter) return allies_paired();
  return true;
}

io_t::result_id io_t::act_summon(const skill_t* skill, const std::int32_t value, camp::completion_ptr completion) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player) return refused;
  logic::action_context_t context(skill, value);
  context.value = value;  // the order step aims with it
  // The order step needs the lists and the logic, so this can still be refused after the checks
  // above.
  return start_aimed(*player, completion, context);
}

io_t::result_id io_t::act_food2sweets(const skill_t* skill, const std::int32_t bag_index,
                                      camp::completion_ptr completion) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  const data::item_t* const record = bag_record_at(bag_index);
  if (skill == nullptr || !player || record == nullptr) return refused;
  // The context carries both the record's id and its bag index, so the action knows which item was
  // chosen as well as what it is.
  logic::action_context_t context(skill, record->id, bag_index);
  return start_now(*player, completion, context);
}

io_t::result_id io_t::act_skill(const skill_t* skill, camp::completion_ptr completion) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player) return refused;
  // The same test as in skill_usable, so a skill judged there as an attack also takes the wait
  // step here. This path returns before any action context is built.
  if (is_attack_skill(*player, *skill)) {
    if (system->lists != nullptr) system->lists->begin_wait_step(*player, input_of(completion));
    main->consumed_by_action = true;
    return started;
  }
  logic::action_context_t context(skill);
  return start_now(*player, completion, context);
}

bool io_t::player_alive() { return system->player() != nullptr; }

bool io_t::can_summon_valet(const std::int32_t valet_id) {
  if (!player_alive() || valet_on_floor(valet_id)) return false;
  const info::unitinf_t* const record = info::unitinf_find(valet_id);
  // As in devil_text, the found record must carry the id that was asked for, and it must be of the
  // ally kind.
  if (record == nullptr || record->id() != valet_id || record->type() != kAllyKind) return false;
  // A valid ally record alone does not suffice; the id must also be in the valet table.
  return data::valet_table().contains(valet_id);
}

}  // namespace tovrane::battle
