// What the camp program tests read of the game: the facility that is open, the rows and cursors of
// the camp's menus, the belongings, the money and the story's log lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/boxes.h"
#include "camp/commands/command_menu.h"
#include "camp/facilities/facilitator.h"
#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/system/system.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/value_stores.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/toplevel_menu.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/types.h"
#include "shell/camp_menus.h"

namespace camp_display {

// The story's provisions (data/battle/btUnit.json).
inline constexpr std::int32_t kCutlass = 0x07000001, kCoat = 0x08010001, kHerbs = 0x06000001;
// The money (signed game value 3), the purse the quay fills before its shop and a herb's price.
inline constexpr std::uint32_t kMoney = 3;
inline constexpr std::int32_t kPurse = 500, kHerbPrice = 20;
// What the shop pays for a herb: its value times the configuration's sale rate.
inline constexpr std::int32_t kHerbSale = 10;

inline const std::vector<tovrane::data::item_t>& Bag() {
  return tovrane::data::item_table(tovrane::data::item_box::belongings).records;
}
inline std::int32_t Money() { return tovrane::data::get_signed(kMoney); }

// The units of an item in a container, 0 when none.
inline std::int32_t Units(const tovrane::data::item_box box, const std::int32_t id) {
  std::int32_t units = 0;
  for (const tovrane::data::item_t& record : tovrane::data::item_table(box).records)
    if (record.id == id) units += record.is_equipment() ? 1 : record.stack();
  return units;
}
inline std::int32_t Herbs() { return Units(tovrane::data::item_box::belongings, kHerbs); }
// The item `id` in the belongings is worn.
inline bool Worn(const std::int32_t id) {
  for (const tovrane::data::item_t& record : Bag())
    if (record.id == id) return record.owner() != 0;
  return false;
}

// The camp that is open runs the facility and shows its command menu in front.
template <class Facility>
bool FacilityOpen() {
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  return camp && dynamic_cast<Facility*>(camp->facility.get()) != nullptr &&
         camp_menus::CampMenuIs<tovrane::camp::command_menu_t>();
}

// The newest menu of the kind is the front camp menu.
template <class Menu>
bool Front() {
  return camp_menus::CampMenuIs<Menu>();
}

// The cursor row of the newest menu of the kind, -1 without one.
template <class Menu>
int CursorRow() {
  const std::shared_ptr<Menu> menu = camp_menus::NewestMenu<Menu>();
  return menu ? static_cast<int>(menu->widget->control().GetCursor().y) : -1;
}

// The texts of the rows of the newest menu of the kind, without the spaces around them.
template <class Menu>
std::vector<std::string> RowTexts() {
  std::vector<std::string> texts;
  const std::shared_ptr<Menu> menu = camp_menus::NewestMenu<Menu>();
  if (!menu) return texts;
  menu->widget->for_each_item([&texts](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
    const std::string text = platform::Utf16ToUtf8(std::u16string(item.text));
    const std::size_t first = text.find_first_not_of(' ');
    texts.push_back(first == std::string::npos ? std::string()
                                               : text.substr(first, text.find_last_not_of(' ') - first + 1));
    return true;
  });
  return texts;
}

// The text of the cursor's row of the newest menu of the kind ("" without one).
template <class Menu>
std::string CursorText() {
  const std::vector<std::string> texts = RowTexts<Menu>();
  const int row = CursorRow<Menu>();
  return row >= 0 && row < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(row)] : std::string();
}

// The row stands whole in the view of the newest menu of the kind.
template <class Menu>
bool RowShown(const int row) {
  const std::shared_ptr<Menu> menu = camp_menus::NewestMenu<Menu>();
  if (!menu || row < 0) return false;
  menu2::CMenu2& control = menu->widget->control();
  const menu2::rect_f cell = control.GetCellRect({0, row});
  const menu2::rect_f& view = control.GetItemsRect();
  return cell.top >= view.top - 0.5f && cell.bottom <= view.bottom + 0.5f;
}

// The row of the item `id` in the newest item list, -1 when it has none.
inline int ItemRow(const std::int32_t id) {
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = camp_menus::NewestMenu<tovrane::camp::itemlike_menu_t>();
  if (!list) return -1;
  int row = 0, found = -1;
  list->widget->for_each_item([&](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    const tovrane::camp::row_payload_t* const pair = tovrane::camp::row_payload_of(&payload);
    const auto* const item = pair ? dynamic_cast<const tovrane::camp::item_data_t*>(pair->first.get()) : nullptr;
    if (item && static_cast<std::int32_t>(item->id) == id) found = row;
    ++row;
    return found < 0;
  });
  return found;
}

// The item list that is open is made by the plug-in `Plugin` and stands in front.
template <class Plugin>
bool ListOf() {
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = camp_menus::NewestMenu<tovrane::camp::itemlike_menu_t>();
  return list && dynamic_cast<Plugin*>(list->plugin.get()) != nullptr &&
         camp_menus::CampMenuIs<tovrane::camp::itemlike_menu_t>();
}

// The boxes of the kind the open camp shows.
template <class Box>
std::vector<std::shared_ptr<Box>> CampBoxes() {
  std::vector<std::shared_ptr<Box>> boxes;
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  if (!camp) return boxes;
  for (const auto& node : camp->holder_list())
    if (auto box = std::dynamic_pointer_cast<Box>(node); box && box->menu) boxes.push_back(box);
  return boxes;
}
inline bool QueryShown() { return !CampBoxes<tovrane::Interface::query_msgbox_t>().empty(); }
inline bool NoticeShown() { return !CampBoxes<tovrane::Interface::notice_msgbox_t>().empty(); }
inline bool NoBox() { return !QueryShown() && !NoticeShown(); }

// The centre of a row of the newest box of the kind ({-1, -1} without one).
template <class Box>
POINT BoxRow(const int row) {
  const std::vector<std::shared_ptr<Box>> boxes = CampBoxes<Box>();
  if (boxes.empty()) return POINT{-1, -1};
  const menu2::rect_f r = boxes.back()->menu->control().GetCellRect({0, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}
// The cursor row of the newest question, -1 without one.
inline int QueryCursor() {
  const auto boxes = CampBoxes<tovrane::Interface::query_msgbox_t>();
  return boxes.empty() ? -1 : static_cast<int>(boxes.back()->menu->control().GetCursor().y);
}

// The front top-level menu (the save and load menus, the system's message boxes) when it is of
// the kind, else null.
template <class Menu>
Menu* FrontTopMenu() {
  const auto& stack = tovrane::frontend::toplevel_menu_stack();
  return stack.empty() ? nullptr : dynamic_cast<Menu*>(stack.front().get());
}
inline bool NoTopMenu() { return !tovrane::frontend::toplevel_menu_open(); }

// The row of the front message box that answers `result`, -1 without one.
inline int AnswerIndex(const int result) {
  auto* const box = FrontTopMenu<tovrane::frontend::messagebox_t>();
  if (!box || !box->menu) return -1;
  for (int row = 0; row < box->menu->GetRowCount(); ++row) {
    const menu2::CMenu2Item* const item = box->menu->GetItem({0, row});
    if (item && item->data.is_integer() && item->data.integer() == result) return row;
  }
  return -1;
}
// The centre of that row ({-1, -1} without one).
inline POINT AnswerRow(const int result) {
  const int row = AnswerIndex(result);
  if (row < 0) return POINT{-1, -1};
  const menu2::rect_f r = FrontTopMenu<tovrane::frontend::messagebox_t>()->menu->GetCellRect({0, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}
// The cursor row of the front message box, -1 without one.
inline int AnswerCursor() {
  auto* const box = FrontTopMenu<tovrane::frontend::messagebox_t>();
  return box && box->menu ? static_cast<int>(box->menu->GetCursor().y) : -1;
}

// A notice (a message box without answers, closed by any decision) stands in front.
inline bool NoticeOpen() {
  auto* const box = FrontTopMenu<tovrane::frontend::messagebox_t>();
  return box && box->menu && box->menu->decide_without_position != 0;
}
// The centre of the front message box's first row ({-1, -1} without one).
inline POINT BoxFirstRow() {
  auto* const box = FrontTopMenu<tovrane::frontend::messagebox_t>();
  if (!box || !box->menu) return POINT{-1, -1};
  const menu2::rect_f r = box->menu->GetCellRect({0, 0});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

// The centre of a slot of the front save or load menu's shown page ({-1, -1} without one).
template <class Menu>
POINT SlotCell(const int column, const int row) {
  Menu* const menu = FrontTopMenu<Menu>();
  if (!menu) return POINT{-1, -1};
  const menu2::rect_f r =
      menu->page_menus[static_cast<std::size_t>(menu->current_page)]->GetCellRect({column, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

}  // namespace camp_display
