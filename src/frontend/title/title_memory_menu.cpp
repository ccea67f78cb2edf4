// The title's memory menu. The menu's callback forgets the menu when it is destroyed by anyone,
// so a later menu at the same address is never taken for it and never deleted by mistake.
#include "frontend/title/title_memory_menu.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "gui/framed/framed_menu.h"

namespace tovrane::frontend {
namespace {

// Compares addresses and does not dereference the pointer, so it can be asked about a menu that
// may already be destroyed.
bool Listed(const CMenu* const menu) {
  const std::list<CMenu*>& open = CMenu::OpenMenus();
  return std::find(open.begin(), open.end(), menu) != open.end();
}

// The colour travels in the item's `word`, where DrawLine reads it back, so the flag and the
// colour are both fixed when the line is added.
void AddLine(CMenu& menu, const char16_t* const label, const bool enabled) {
  CMenu::ItemDesc line;
  line.flags = enabled ? 0u : framed_menu::kItemUnselectable;
  line.text = label;
  line.value = 0;
  line.word = enabled ? kMeLineEnabledColour : kMeLineDisabledColour;
  menu.AddItem(line);
}

// Returns 0 when the line is refused and 1 once a choice is taken. A line outside the item list is
// refused without a sound, a greyed one with a sound.
int Chosen(CMenu& menu, const std::intptr_t line) {
  if (line < 0 || static_cast<std::size_t>(line) >= menu.items.size()) return 0;
  if (menu.items[static_cast<std::size_t>(line)]->flags & framed_menu::kItemUnselectable) {
    PlaySoundEffect(u"se003");
    return 0;
  }
  // Closing resets `chosen` to -1, so the line is stored afterwards. It also deletes the open
  // menu, so `menu` must not be used below this call.
  close_me_menu();
  me_menu_state().chosen = static_cast<std::int32_t>(line);
  PlaySoundEffect(u"se001");
  // Marks the left button as held, so the title ignores further left presses until a button-up
  // arrives and the click that chose the line does not also press an item beneath it.
  if (CTitleData* const data = title_data()) data->left_held = true;
  return 1;
}

// A cancel leaves `chosen` at -1, so no script is called for it. The right button counts as held
// until its button-up, which keeps the same press from acting on an item.
int MemoryMenuCancelled() {
  close_me_menu();
  PlaySoundEffect(u"se002");
  if (CTitleData* const data = title_data()) data->right_held = true;
  return 1;
}

// Each line in its own colour: white when enabled, grey when not.
int DrawLine(CMenu& menu, const CMenu::ItemDraw* const record) {
  if (!record || !record->item) return 0;
  return menu.DrawItemText(*record, record->item->word) ? 1 : 0;
}

}  // namespace

MeMenuState& me_menu_state() {
  static MeMenuState state;
  return state;
}

std::uint32_t& me_item() {
  static std::uint32_t item = kNoMeItem;
  return item;
}

bool open_me_menu(const std::uint32_t index, const std::array<const char16_t*, kMeMenuLines>& labels) {
  // Recorded before any check, so a refused request also changes what me_item() reports.
  me_item() = index;
  const TitleFlagState& flags = title_flags();
  if (index >= flags.names.size()) return false;
  const std::vector<std::string_view> names = split_title_names(flags.names[index]);
  MeMenuState& state = me_menu_state();
  if (names.size() <= 1) {
    state.chosen = 0;
    return true;
  }
  if (index >= flags.flags.size()) return false;
  const std::uint8_t seen = flags.flags[index];
  close_title_balloon();
  close_me_menu();
  // Bounds the loop below: `labels` has eight entries and the flag byte eight bits, one for each
  // possible line.
  if (names.size() > kMeMenuLines) return false;
  state.count = static_cast<std::int32_t>(names.size());
  const auto line_height = static_cast<std::int32_t>(1.2 * ShellGlobals().StandardTextHeight);
  CMenu* const menu = CMenu::Open(new CMenu, framed_menu::kAutomatic, line_height, me_menu_callback, nullptr, 0);
  state.menu = menu;
  if (!menu) return false;
  menu->SetFramePictures(u"frame.png");
  menu->SetFont(CMenu::InterfaceFont());
  for (std::size_t k = 0; k < names.size(); ++k) AddLine(*menu, labels[k], (seen >> k) & 1u);
  menu->Activate();
  return true;
}

void close_me_menu() {
  MeMenuState& state = me_menu_state();
  CMenu* const menu = state.menu;
  // Cleared before the delete, so the state no longer names the menu while it is being destroyed.
  // The state below is reset even when no menu was open.
  state.menu = nullptr;
  if (menu && Listed(menu)) delete menu;
  state.count = 0;
  state.chosen = -1;
  state.key_held = true;
}

// The meaning of `line` depends on the message: a line index for a decision, a pointer to the draw
// record for drawing.
int me_menu_callback(CMenu* const menu, const int message, const std::intptr_t line, void*) {
  if (!menu) return 0;
  switch (message) {
    case framed_menu::kDecided: return Chosen(*menu, line);
    case framed_menu::kCancelled: return MemoryMenuCancelled();
    case framed_menu::kDrawItem: return DrawLine(*menu, reinterpret_cast<const CMenu::ItemDraw*>(line));
    case framed_menu::kDestroyed:
      if (me_menu_state().menu == menu) me_menu_state().menu = nullptr;
      return 0;
    default: return 0;
  }
}

}  // namespace tovrane::frontend
