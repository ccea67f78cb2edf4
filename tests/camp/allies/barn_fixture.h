// Barn tests: the skill tests' camp (valets with unit records, their names) over a barn-like
// facility with the youkon list's command and the youkon amount panel, the texts the youkon
// and distribution menus read, the configuration entries of the pool, the limit and the price,
// and helpers that open the youkon list, its menu for a valet and the distribution grid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/allies/distribute.h"
#include "camp/allies/youkon.h"
#include "camp/panels/money_viewer.h"
#include "camp/skills/skill_fixture.h"
#include "data/config/bt_config.h"
#include "data/progress/youkon.h"
#include "data/state/tables/value_stores.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"

namespace barn_test {

using skill_test::kBear;
using skill_test::kFox;
using tovrane::camp::distribute_menu_t;
using tovrane::camp::youkon_sub_menu_t;

// The youkon list's command and close, with the youkon panel beside the menus.
class barn_commands_t : public command_test::fake_commands_t {
 public:
  barn_commands_t() { commands = {{56, true}, {43, true}}; }
  std::shared_ptr<tovrane::camp::money_viewer_t> make_amount_panel(tovrane::camp::system_t& system) override {
    return tovrane::camp::make_dynamic_youkon_viewer(system);
  }
};

class BarnTest : public skill_test::SkillListTest {
 protected:
  void SetUp() override {
    SkillListTest::SetUp();
    ASSERT_TRUE(GdiplusStartupShared());  // the level balloons measure their texts
    general_texts_.insert(general_texts_.end(),
                          {{9, {"+"}},           {12, {"-"}},          {56, {"Youkon"}},  {57, {"Confirm"}},
                           {58, {"Release"}},    {59, {"Distribute"}}, {114, {"Short"}},  {149, {"Points"}},
                           {152, {"Give to %s?"}}, {153, {"Release %s?"}}, {157, {"Nothing"}}, {158, {"N158"}},
                           {159, {"N159"}},      {160, {"N160"}},      {161, {"N161"}},   {162, {"N162"}},
                           {205, {"Body"}},      {206, {"Mind"}},      {207, {"Soul"}}});
    WriteCommandTexts();
    WriteConfig({{187, 999}, {188, 50}, {189, 10}});
    AddValets({kFox, kBear});
    SetYoukon(kFox, {0, 5, 10, 5});
    Pool(100);
    Money(1000);
  }

  void TearDown() override {
    grid_.reset();
    sub_.reset();
    commands_.reset();
    SkillListTest::TearDown();
    tovrane::btconfig_unload();  // the next test reads its own configuration
    D3DFont::ReleaseAll();  // the level balloons' fonts
    GdiplusShutdownShared();
  }

  void WriteConfig(const std::map<std::int32_t, std::int32_t>& entries) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    for (std::int32_t id = 0; id <= entries.rbegin()->first; ++id) {
      const auto found = entries.find(id);
      doc.Signed(found == entries.end() ? 0 : found->second);
    }
    WriteFile("data/btConfig.dat", doc.Bytes());
    tovrane::btconfig_unload();
  }
  static void SetYoukon(const std::int32_t valet, const std::array<std::int32_t, 4>& values) {
    tovrane::data::valet_record_mut(valet)->youkon = values;
  }
  static std::array<std::int32_t, 4> Youkon(const std::int32_t valet) {
    return tovrane::camp::valet_youkon_values(valet);
  }
  static void Pool(const std::int32_t value) { tovrane::data::set_ivalue(4, value); }
  static std::int32_t Pool() { return tovrane::data::get_signed(4); }
  static void Money(const std::int32_t value) { tovrane::data::set_ivalue(3, value); }
  static std::int32_t Money() { return tovrane::data::get_signed(3); }

  // The barn's command menu and its youkon list.
  void OpenYoukonList(const bool dungeon = false) {
    skill_io_->dungeon = dungeon;
    commands_ = StartCommands(std::make_shared<barn_commands_t>());
    ASSERT_NE(commands_, nullptr);
    ASSERT_NE(OpenFromCommands(*commands_, 56), nullptr);
    sounds_.effects.clear();
  }
  // Decides the list's row of the valet; the youkon menu it opened.
  std::shared_ptr<youkon_sub_menu_t> OpenSubMenu(const std::int32_t row) {
    Decide(row);
    return Newest<youkon_sub_menu_t>();
  }
  // Chooses an entry of the youkon menu as its widget would.
  void ChooseEntry(youkon_sub_menu_t& menu, const std::int64_t id) {
    state_ = InputState();
    menu2::CMenu2Item* entry = nullptr;
    menu.widget->for_each_item([&](const any::CAny& payload, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
      if (payload.is_integer() && payload.integer() == id) entry = &item;
      return entry == nullptr;
    });
    menu.input(entry, any::CAny(id), state_, false);
  }
  // The youkon list, the menu of the first valet and its distribution grid.
  std::shared_ptr<distribute_menu_t> OpenGrid(const std::int32_t row = 0) {
    OpenYoukonList();
    sub_ = OpenSubMenu(row);
    if (!sub_) return nullptr;
    ChooseEntry(*sub_, youkon_sub_menu_t::kDistribute);
    grid_ = Newest<distribute_menu_t>();
    sounds_.effects.clear();
    return grid_;
  }
  // Runs the grid's queued events in one input pass.
  void RunEvents() {
    state_ = InputState();
    grid_->input(state_);
  }
  // Queues the cell's event as a decide on it would and runs it.
  void Press(const std::int32_t column, const std::int32_t row) {
    grid_->widget->control().SetCursorPos({column, row}, true);
    grid_->filter_input(menu2::Decide, false, false);
    if (row > 2) grid_->widget->control().on_select(grid_->widget->control(), true, &grid_->widget->control().GetCursor(), false);
    RunEvents();
  }
  std::int32_t State(const std::int32_t column, const std::int32_t row) const {
    const distribute_menu_t::datum_t* const datum = grid_->cell(column, row);
    return datum ? datum->state : -100;
  }
  std::uint32_t Colour(const std::int32_t column, const std::int32_t row) const {
    return grid_->widget->control().GetItemAt(column, row)->color_active;
  }
  std::u16string Totals() const { return grid_->widget->control().groups[8].caption.text; }
  std::u16string CellText(const std::int32_t column, const std::int32_t row) const {
    return grid_->widget->control().GetItemAt(column, row)->text;
  }
  // Answers the newest question.
  void Answer(const bool yes) {
    const auto queries = Boxes<tovrane::Interface::query_msgbox_t>();
    ASSERT_FALSE(queries.empty());
    queries.back()->close_callback(yes);
  }
  std::vector<std::u16string> NewNotices(const std::size_t before) const {
    std::vector<std::u16string> all = Notices();
    return std::vector<std::u16string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
  }

  std::shared_ptr<tovrane::camp::command_menu_t> commands_;
  std::shared_ptr<youkon_sub_menu_t> sub_;
  std::shared_ptr<distribute_menu_t> grid_;
};

}  // namespace barn_test
