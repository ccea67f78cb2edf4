// Slot menu items. Items are found by command id in the remembered menu and its submenus; an
// item the menu does not hold is skipped.
#include "script/save/slot_menu.h"

#include <string>

#include "platform/windows/menus.h"
#include "script/save/slot_table.h"
#include "tlib/language/text_table.h"

namespace tovrane::script {
namespace {

constexpr std::uint32_t kEmptySlotText = 6;

// The menu given last, returned by reference so that scan_save_slots can replace it. It is null
// until a first scan passes a menu, and until then update_slot_menu_items does nothing.
HMENU& RememberedMenu() {
  static HMENU menu = nullptr;
  return menu;
}

// The used flag decides, not the header: delete_save_slot clears only the flag, so a free slot's
// record may still hold the old title.
std::u16string ItemText(const SaveSlotInfo& record) {
  if (!record.used) return GetLocalizedTextAt(SaveLoadTexts(), kEmptySlotText);
  return slot_time_text(record.time) + u" " + record.header.title.data();
}

void SetItem(const HMENU menu, const UINT id, std::u16string& text, const bool enabled, const bool is_default) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE;
  // The whole state is written, so an item that is no longer the newest loses its default mark
  // here too.
  info.fState = (enabled ? MFS_ENABLED : MFS_GRAYED) | (is_default ? MFS_DEFAULT : 0u);
  info.dwTypeData = text.data();
  info.cch = static_cast<UINT>(text.size());
  SetMenuItemInfoW(menu, id, FALSE, &info);
}

}  // namespace

void scan_save_slots(const HMENU menu) {
  if (menu) RememberedMenu() = menu;
  const HMENU target = RememberedMenu();
  if (!target) return;
  refresh_slot_table(false);
  const int newest_manual = newest_used_slot(0, kManualSlotEnd);
  const int newest_auto = newest_used_slot(kAutoSlotFirst, kAutoSlotEnd);
  // The slot loop rewrites only the slot items, so a default mark on any other item of the tree
  // has to be cleared first.
  clear_menu_defaults(target);
  for (int slot = 0; slot < kSlotCount; ++slot)
    update_slot_menu_items(slot, slot == newest_manual || slot == newest_auto);
}

// Walks by position and recurses into submenus. A null menu counts as empty, and a failed count of
// -1 also ends the loop at once.
void clear_menu_defaults(const HMENU menu) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_SUBMENU;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
    if (info.fState & MFS_DEFAULT) {
      // The mask is narrowed to the state so that writing the item back leaves its submenu alone.
      info.fMask = MIIM_STATE;
      info.fState &= ~MFS_DEFAULT;
      SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
    }
    if (info.hSubMenu) clear_menu_defaults(info.hSubMenu);
  }
}

void update_slot_menu_items(const int slot, const bool is_newest) {
  const HMENU menu = RememberedMenu();
  if (!menu || slot < 0 || slot >= kSlotCount) return;
  const SaveSlotInfo& record = save_slots()[slot];
  std::u16string text = ItemText(record);
  // Only manual slots can be saved to by hand, and only used slots loaded: a used slot 105 has
  // 40505 greyed and 40305 enabled.
  SetItem(menu, kSaveSlotId + slot, text, is_manual_slot(slot), is_newest);
  SetItem(menu, kLoadSlotId + slot, text, record.used, is_newest);
}

bool quick_save_exists() {
  refresh_slot_table(false);
  return save_slots()[0].used;
}

}  // namespace tovrane::script
