// Command menu tests: the list tests' tables with the command texts (label, help, a third text
// and the refusal), a bridge with a settable place, cell and answers of the feet acts, a fake
// command facility, and helpers that start the camp over a facility, find its menus and boxes,
// and decide a row of a menu or a payload.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/hud/boxes.h"
#include "camp/commands/command_menu.h"
#include "camp/commands/lower_menu.h"
#include "camp/lists/list_fixture.h"
#include "script/engine/script_engine.h"
#include "script/scene/frame/system_flags.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/variables/script_variables.h"

namespace command_test {

using tovrane::camp::command_menu_t;
using tovrane::camp::io_t;
using tovrane::data::item_t;
using list_test::kAlly;
using list_test::kHerb;
using list_test::kHero;
using list_test::kSeed;
using list_test::kStone;
using list_test::kSword;
using list_test::Text;

// The money (signed game value 3) and the payload of a list's back entry (a flag, read as 0).
inline constexpr std::int32_t kMoney = 3;
inline constexpr std::int64_t kBackEntry = 0;

// "R" and the id: the refusal the fixture's texts give a command.
inline std::u16string Refusal(const std::int64_t id) {
  const std::string number = std::to_string(id);
  return u"R" + std::u16string(number.begin(), number.end());
}

// The command texts: label "L<id>", help "H<id>", a third text and the refusal "R<id>".
inline constexpr std::int32_t kTrapId = 0x05000001;
inline constexpr std::int32_t kCommandTexts[] = {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 51, 60, 69,
                                                 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 95, 96, 97, 131};

// The text table of the command tests. Category 0: the list's rows and the command texts with
// the entries given; category 1: the item names and the trap's.
inline std::string CommandTextDocument(const std::vector<std::pair<std::int32_t, std::string>>& items,
                                       const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& more) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("0").OpenObject();
  for (const std::int32_t id : kCommandTexts) {
    const std::string number = std::to_string(id);
    doc.Key(number).OpenArray().String("L" + number).String("H" + number).String("").String("R" + number).Close();
  }
  for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{{199, "%d/%d"}, {200, "%d/%d"}, {202, "Bag"}}) {
    doc.Key(std::to_string(id)).String(text);
  }
  for (const auto& [id, texts] : more) {
    doc.Key(std::to_string(id)).OpenArray();
    for (const std::string& text : texts) doc.String(text);
    doc.Close();
  }
  doc.Close();
  doc.Key("1").OpenObject();
  for (const auto& [id, name] : items) doc.Key(std::to_string(id)).String(name);
  doc.Key(std::to_string(kTrapId)).String("Trap");
  doc.Close();
  return doc.Bytes();
}

// A camp bridge with a settable place and cell that records the feet acts and answers them.
class command_io_t : public tovrane::camp::camp_io_t {
 public:
  bool in_dungeon() override { return dungeon; }
  tovrane::camp::underfoot_t* objects_underfoot(tovrane::camp::underfoot_t* out) override {
    *out = cell;
    return out;
  }
  bool can_use_underfoot_item(const item_t*) override { return true; }
  bool can_throw_underfoot_item(const item_t*) override { return true; }
  bool can_equip_underfoot_item(const item_t*) override { return true; }
  bool can_pick_up_item(const item_t*) override { return true; }
  bool can_swap_underfoot_item(const item_t*) override { return true; }
  bool can_handle_trap(const trap_t*) override { return true; }
  bool can_throw_item(std::int32_t, bool) override { return dungeon; }
  bool can_place_item(std::int32_t) override { return dungeon; }
  result_id equip_underfoot_item(const item_t* item, std::int32_t, tovrane::camp::completion_ptr) override {
    acts.push_back("equip " + std::to_string(item ? item->id : 0));
    return answer;
  }
  result_id throw_underfoot_item(const item_t* item, std::int32_t, tovrane::camp::completion_ptr,
                                 std::int32_t mode) override {
    acts.push_back("throw " + std::to_string(item ? item->id : 0) + " " + std::to_string(mode));
    return answer;
  }
  result_id pick_up_underfoot_item(const item_t* item, bool* done) override {
    acts.push_back("pick up " + std::to_string(item ? item->id : 0));
    if (done && clear_done) *done = false;
    return answer;
  }
  result_id handle_trap(const trap_t* trap) override {
    acts.push_back("trap " + std::to_string(trap ? trap->id() : 0));
    return answer;
  }

  bool dungeon = false;
  tovrane::camp::underfoot_t cell;
  result_id answer = done;
  bool clear_done = false;
  std::vector<std::string> acts;
};

// A facility with a set command list.
class fake_commands_t : public tovrane::camp::command_facilitator_t {
 public:
  void fill_commands(io_t&, bool, const add_command_t& add) override {
    for (const auto& [id, enabled] : commands) add(id, enabled, tovrane::camp::command_white);
  }
  bool uses_balloon() const override { return false; }
  std::vector<std::pair<std::int32_t, bool>> commands;
};

class CommandTest : public list_test::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;  // no organize row: the items start at row 0
    WriteCommandTexts();
    saved_calls_ = tovrane::script::system_menu_calls();
    tovrane::script::system_menu_calls().open_save_menu = [] { return ++save_menus, true; };
    tovrane::script::system_menu_calls().open_load_menu = [] { return ++load_menus, true; };
    save_menus = load_menus = 0;
    tovrane::script::set_system_flag(0, true);
    tovrane::script::set_system_flag(1, true);
    io_ = std::make_shared<command_io_t>();
  }
  void TearDown() override {
    tovrane::script::system_menu_calls() = saved_calls_;
    tovrane::script::reset_system_flag(0);
    tovrane::script::reset_system_flag(1);
    // The suspend's way back to the title resets the story, which starts the script engine.
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    ListTest::TearDown();
  }

  void WriteCommandTexts() const {
    WriteFile("data/btText.dat", CommandTextDocument(items_, general_texts_));
    tovrane::invalidate_bt_text();
  }

  // Starts the camp over the facility and the test bridge; the command menu it opened, or null.
  std::shared_ptr<command_menu_t> StartCommands(std::shared_ptr<tovrane::camp::facilitator_t> facility) {
    EXPECT_EQ(tovrane::camp::start_camp_process(io_, std::move(facility)), 1);
    camp_ = tovrane::camp::current_camp_system();
    sounds_.effects.clear();
    return Newest<command_menu_t>();
  }
  // The newest live menu of the kind on the active-menu stack.
  template <class Menu>
  static std::shared_ptr<Menu> Newest() {
    auto& stack = tovrane::camp::active_menu_stack();
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
      if (auto menu = std::dynamic_pointer_cast<Menu>(entry->lock())) return menu;
    }
    return nullptr;
  }
  // The boxes of the kind the camp holds.
  template <class Box>
  std::vector<std::shared_ptr<Box>> Boxes() const {
    std::vector<std::shared_ptr<Box>> boxes;
    for (const auto& node : camp_->holder_list()) {
      if (auto box = std::dynamic_pointer_cast<Box>(node)) boxes.push_back(box);
    }
    return boxes;
  }
  // The texts of the notices the camp shows.
  std::vector<std::u16string> Notices() const {
    std::vector<std::u16string> texts;
    for (const auto& box : Boxes<tovrane::Interface::notice_msgbox_t>()) {
      if (!box->menu) continue;
      box->menu->for_each_item([&texts](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
        texts.push_back(Trim(item.text));
        return true;
      });
    }
    return texts;
  }

  // The payloads of the menu's rows (0 for a row without an integer).
  static std::vector<std::int64_t> Payloads(tovrane::camp::menu_node_t& menu) {
    std::vector<std::int64_t> payloads;
    menu.widget->for_each_item([&payloads](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      payloads.push_back(payload.is_integer() ? payload.integer() : 0);
      return true;
    });
    return payloads;
  }
  static std::vector<std::u16string> RowTexts(tovrane::camp::menu_node_t& menu) {
    std::vector<std::u16string> texts;
    menu.widget->for_each_item([&texts](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
      texts.push_back(Trim(item.text));
      return true;
    });
    return texts;
  }
  // Hands the payload to the menu as a decided row would.
  void Choose(tovrane::camp::menu_node_t& menu, const std::int64_t payload) {
    state_ = InputState();
    menu.input(nullptr, any::CAny(payload), state_, false);
  }

  static constexpr std::int32_t kTrap = kTrapId;
  static inline int save_menus = 0, load_menus = 0;
  std::shared_ptr<command_io_t> io_;
  tovrane::script::SystemMenuCalls saved_calls_;
};

}  // namespace command_test
