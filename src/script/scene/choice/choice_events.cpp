// The choice menu's callback: a decision or a cancel becomes "Result" and "Code", recorded for
// the replay and the choice history and logged; cursor moves reach the script's function; the
// keyboard shortcuts; the marked colours; the clean-up when the menu goes.
#include <array>
#include <string>

#include "app/shell_state.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window.h"
#include "script/engine/script_call.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/protocol/script_stack.h"
#include "script/records/choice_record.h"
#include "script/scene/choice/choice_menu.h"
#include "script/state/scene_state.h"
#include "script/variables/script_variables.h"
#include "tlib/language/text_table.h"

namespace tovrane::script {
namespace {

constexpr std::uint32_t kLabelText = 0x80;
constexpr std::uint32_t kCancelText = 0x81;

bool Listed(const CMenu* const menu) {
  for (const CMenu* const open : CMenu::OpenMenus())
    if (open == menu) return true;
  return false;
}

bool Inside(const CMenu& menu, const std::intptr_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < menu.items.size();
}

std::int32_t CursorValue(const CMenu& menu) {
  return Inside(menu, menu.current) ? menu.items[static_cast<std::size_t>(menu.current)]->value : -1;
}

// The wheel back at rest and the input read again, so the press that closed the menu is not
// seen twice.
void SettleInput() {
  DIApplication* const in = DIApplication::Instance();
  scene_state().wheel_sum = in ? in->wheel_offset : 0;
  if (in) in->Update(ShellState().dialog_box_mode != 0);
}

void RecordPair() {
  scene_state().link_choices.emplace_back(get_script_var("Result"), get_script_var("Code"));
}

int Decided(CMenu* const menu, const std::intptr_t index) {
  if (index < 0) return 0;
  const ChoiceState& s = choice_state();
  const std::int32_t value = CursorValue(*menu);
  const std::u16string script = ScriptNameAt(0).value_or(std::u16string{});
  choice_record_add(script, s.choice_id, static_cast<std::uint32_t>(value));
  set_script_var("Result", static_cast<std::int32_t>(index));
  set_script_var("Code", value);
  RecordPair();
  if (Inside(*menu, index)) {
    const CMenu::Item& item = *menu->items[static_cast<std::size_t>(index)];
    if (!item.text.empty())
      log_record_message(item.text.c_str(), text_table_get(SystemTexts(), kLabelText), nullptr, nullptr);
  }
  PlaySoundEffect(u"se001");
  if (Listed(menu)) delete menu;
  return 1;
}

int Cancelled(CMenu* const menu) {
  if (!choice_state().cancel_allowed) return 0;
  set_script_var("Result", -1);
  set_script_var("Code", -1);
  RecordPair();
  log_record_message(text_table_get(SystemTexts(), kCancelText), text_table_get(SystemTexts(), kLabelText), nullptr,
                     nullptr);
  PlaySoundEffect(u"se002");
  if (menu && Listed(menu)) delete menu;
  SettleInput();
  return 1;
}

int CursorMoved(const CMenu& menu, const std::intptr_t index) {
  const std::string name = choice_state().callback_name;  // the call may change it
  if (index < 0 || name.empty()) return 0;
  const ScriptValues arguments{ScriptValue::Number(static_cast<double>(index)),
                               ScriptValue::Number(CursorValue(menu))};
  CallFunction(name.c_str(), nullptr, 0, &arguments);
  return 1;
}

// An item of its own colour drawn in that colour; the others are the menu's, in its tint.
int DrawItem(CMenu& menu, const CMenu::ItemDraw* const record) {
  if (!record) return 0;
  const CMenu::Item* item = record->item;
  if (!item && Inside(menu, record->index)) item = menu.items[static_cast<std::size_t>(record->index)].get();
  if (!item || item->word == kChoicePlainColour) return 0;
  return menu.DrawItemText(*record, item->word) ? 1 : 0;
}

int Shortcuts(CMenu* const menu, void* const user) {
  auto* const select = dynamic_cast<CSelectMenu*>(menu);
  if (!select || !select->shortcuts) return 0;
  std::array<BYTE, 256> keys{};
  if (!GetKeyboardState(keys.data())) return 0;
  const HWND main_window = ShellGlobals().MainWindow;
  if (!main_window || GetForegroundWindow() != main_window) return 0;
  std::int32_t chosen = -1;
  for (auto& [key, entry] : *select->shortcuts) {
    const BYTE now = keys[key];
    const bool was_up = static_cast<std::int8_t>(entry.last_state) >= 0;
    if (chosen < 0 && (now & 0x80) && was_up && Inside(*menu, entry.index) &&
        !(menu->items[static_cast<std::size_t>(entry.index)]->flags & kChoiceMarked))
      chosen = entry.index;
    entry.last_state = now;
  }
  if (chosen < 0) return 0;
  menu->MoveCursor(chosen - menu->current);
  if (!Listed(menu)) return 0;
  return choice_event(menu, framed_menu::kDecided, chosen, user);
}

void Destroyed(const CMenu* const menu) {
  ChoiceState& s = choice_state();
  s.menu_open = false;
  MessageWindow& window = current_message_window();
  end_window_page(window);
  s.positions.erase(menu);
  // A menu going while it is still being filled (a reset, say) leaves no pointer to its memory.
  if (s.current == menu) s.current = nullptr;
  SettleInput();
  window.speaker_name.clear();
}

}  // namespace

int choice_event(CMenu* const menu, const int message, const std::intptr_t argument, void* const user) {
  if (!menu) return message == framed_menu::kCancelled ? Cancelled(menu) : 0;
  switch (message) {
    case framed_menu::kDecided: return Decided(menu, argument);
    case framed_menu::kCancelled: return Cancelled(menu);
    case framed_menu::kFocus: return CursorMoved(*menu, argument);
    case framed_menu::kDrawItem: return DrawItem(*menu, reinterpret_cast<const CMenu::ItemDraw*>(argument));
    case framed_menu::kAfterInput: return Shortcuts(menu, user);
    case framed_menu::kDestroyed: Destroyed(menu); return 0;
    default: return 0;
  }
}

}  // namespace tovrane::script
