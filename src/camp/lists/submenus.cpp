// The sub-menu base: command ids carried out, the automatic save wanted, refusals shown.
#include "camp/lists/submenus.h"

#include <cstdlib>

#include "battle/hud/boxes.h"
#include "battle/visit/visit.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/text/bt_text.h"

namespace tovrane::camp {
namespace {

// Turns a decided row into a command and deals with its answer. The row's payload becomes an id,
// `execute` of the derived menu carries it out, and the answer decides separately about the save
// and about a refusal notice. The free functions read payloads and handle the entries that only
// close a menu.
constexpr std::int32_t kRefusalVariant = 3;
constexpr std::int32_t kThrowRangeSkills[3] = {0x10000020, 0x10000029, 0x1000002a};

}  // namespace

std::int32_t throw_mode(const text_id id) { return id == 86 ? 0 : id == 87 ? 1 : 2; }

// throw_mode yields only 0, 1 or 2, so the index stays inside the table; any id other than 86 and
// 87 takes the last skill.
std::int32_t throw_range_skill(const text_id id) { return kThrowRangeSkills[throw_mode(id)]; }

bool close_on_back_entry(menu_node_t& menu, const any::CAny& data, const inputter::state_t& state) {
  const bool back = data.kind() == any::CAny::kBool;
  // A positive integer is a real choice: it is left to the caller with the input unconsumed and
  // the menu open.
  if (!back && data.is_integer() && data.integer() > 0) return false;
  if (back) PlaySoundEffect(u"se002");
  widget::menu::consume(state);
  menu.suicide();
  return true;
}

std::int64_t integer_payload(const any::CAny* payload) {
  return payload && payload->is_integer() ? payload->integer() : 0;
}

std::int64_t row_integer(const menu_node_t& menu, menu2::CMenu2Item* item) {
  return item && menu.widget ? integer_payload(menu.widget->get_payload(item)) : 0;
}

void show_refusal(system_t& system, const text_id id) {
  // An id and its negative share one text entry, so -86 looks up key 86.
  const std::int32_t key = std::abs(id);
  if (bt_text_line_count(0, key) <= kRefusalVariant) return;
  const wstring_t& text = bt_text_wide(find_bt_text_variant(0, key, kRefusalVariant));
  if (!text.empty()) Interface::show_notice(system, text, nullptr);
}

void itemlike_submenu_ex::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // the result may end this menu
  // Copied out before the command runs, so the refusal below can still name it whatever `execute`
  // does to the menu's rows.
  const text_id id = static_cast<text_id>(integer_payload(&data));
  const io_t::result_id result = execute(id, state, 0);
  // A negative answer skips only the save; it still goes through apply_result, and the refusal
  // appears only if that returns false.
  if (result >= 0) battle::visit::battle_auto_save(false, false, false);
  if (!apply_result(result, state)) show_refusal(*system, id);
}

void itemlike_submenu_ex::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  describe_command(static_cast<std::int32_t>(row_integer(*this, item)), panels);
}

}  // namespace tovrane::camp
