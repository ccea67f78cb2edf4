// The shortcut list: its rows by what each slot holds (labels, names, right-hand texts, which
// can be chosen), the item rows' states and what deciding them does, the rows of another active
// character, and the slot the list opens on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/visit/system_services.h"
#include "camp/facilities/opening.h"
#include "camp/items/tool_targets.h"
#include "camp/skills/shortcut_fixture.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"

namespace shortcut_test {
namespace {

using list_test::Text;
using menu = tovrane::camp::shortcuts_menu_t;

// Each test sets up shortcut slots, carried items and the recording bridge's answers, then
// compares the rows, the acts asked for and the sounds with what is expected. The setup comes
// before the rows that depend on it are built, because their text and state are worked out from
// it. Slots and rows count from 0 while the labels start at 1, and the bridge's item answers and
// recorded acts go by the index in the carried items, not by slot. `list_` is the list under test;
// where the camp or a command opens it, the test fetches it with `Newest` first.
class ShortcutList : public ShortcutTest {
 protected:
  // The rows of the open list: "name|count", with "|off" for a row that cannot be chosen.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> shown;
    for (std::int32_t row = 0; row < 10; ++row) {
      const tovrane::camp::itemlike_data_t* const data = RowAt<tovrane::camp::itemlike_data_t>(row);
      // The cast also fails for a payload of another kind, so a row of the wrong type shows up as
      // "?" in the comparison instead of ending the test on a null pointer.
      if (!data) {
        shown.push_back(u"?");
        continue;
      }
      shown.push_back(Text(data->name()) + u"|" + Text(data->count_text()) + (data->is_choosable() ? u"" : u"|off"));
    }
    return shown;
  }
};

TEST_F(ShortcutList, EverySlotShowsWhatItHoldsUnderItsLabel) {
  AddValets({skill_test::kGhost});
  shortcut_io_->skills[list_test::kHero] = {kFire, kGrouped, kSummon};
  // kSummon is left out on purpose: slots 6 and 7 must still be choosable, so the summoning skill
  // does not depend on this set.
  shortcut_io_->usable = {kFire, kGrouped};
  shortcut_io_->summonable = {skill_test::kGhost};
  shortcut_io_->usable_states = {{0, 1}};
  // Two stacks of the same item: slot 4 names only the tonic, so its row adds them up, 10 + 20
  // giving x30. The state set above for index 0 belongs to the first stack.
  Carry({Item(kTonic, 2, 10), Item(kTonic, 2, 20), Item(list_test::kHerb, 2, 1)});
  SetSlot(0, {kFire, 0});
  SetSlot(1, {kBlade, 3});  // no longer carried
  SetSlot(2, {kBlade, -1});
  SetSlot(3, {kBlade, 0});
  SetSlot(4, {kTonic, 0});
  SetSlot(5, {kMissing, 0});
  SetSlot(6, {kSummon, skill_test::kGhost});
  SetSlot(7, {kSummon, skill_test::kWisp});  // the valet left the table
  SetSlot(8, {tovrane::camp::kGroupedSkillKey, 0});
  StartCamp();
  OpenShortcuts();
  const std::u16string cost12(14, u' ');  // a space, the twelve of the prefix and a space
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{
                         u"1 {00}Fire|" + cost12 + u"5",
                         u"2 {00}Blade +3||off",
                         u"3 {00}Blade -1||off",
                         u"4 {00}Blade||off",
                         u"5 {00}{00}Tonic|x30     ",  // the full name brings its own icon mark
                         u"6 {00}(none)||off",
                         u"7 {00}Ghost|" + cost12 + u"0",
                         u"8 {00}Summon|" + cost12 + u"0",
                         u"9 {00}Grouped|" + cost12 + u"2",
                         u"0 {00}(none)||off",
                     }));
  // The same skill gives two row types. Slot 6 names a valet that is in the table and becomes a
  // summon row titled Ghost; slot 7 names one that is not and falls back to the row of the skill
  // itself, titled Summon.
  EXPECT_NE(RowAt<menu::skill_data_t<tovrane::camp::summon2_menu_t>>(6), nullptr);
  EXPECT_NE(RowAt<menu::skill_data_t<tovrane::camp::skill_menu_t>>(7), nullptr) << "a plain skill row";
  // The row shows the name and cost of kGrouped but keeps the group key it was stored under, not
  // the skill's own id 0x10000103. The blade likewise keeps its 3 although none is carried.
  EXPECT_EQ(RowAt<tovrane::camp::itemlike_data_t>(8)->key(), (std::pair<std::int32_t, std::int32_t>{0x10000001, 0}));
  EXPECT_EQ(RowAt<tovrane::camp::itemlike_data_t>(1)->key(), (std::pair<std::int32_t, std::int32_t>{kBlade, 3}));
}

TEST_F(ShortcutList, SkillsNotInTheListKeepTheirNamesDisabled) {
  shortcut_io_->skills[list_test::kHero] = {kFire};
  // Heal is accepted here yet missing from the character's skills, so only its absence from that
  // list can disable the row.
  shortcut_io_->usable = {kFire, skill_test::kHeal, kGrouped};
  SetSlot(0, {skill_test::kHeal, 0});
  SetSlot(1, {tovrane::camp::kGroupedSkillKey, 0});
  SetSlot(2, {skill_test::kArt, 0});
  StartCamp();
  OpenShortcuts();
  const std::vector<std::u16string> shown = Shown();
  const std::u16string prefix(14, u' ');
  EXPECT_EQ(shown[0], u"1 {00}Heal|" + prefix + u"12|off");
  EXPECT_EQ(shown[1], u"2 {00}||off") << "no grouped skill in the list: the group key's name, no cost";
  // An art shows its rate where a skill shows its cost, and the rate text is padded by one more
  // space, hence the extra one before 50%.
  EXPECT_EQ(shown[2], u"3 {00}Art|" + prefix + u" 50%|off");
}

TEST_F(ShortcutList, AnotherActiveCharacterSeesTenEmptyDisabledRows) {
  SetSlot(0, {kFire, 0});
  SetSlot(4, {kTonic, 0});
  Carry({Item(kTonic, 2, 3)});
  // Switches the active character before the camp starts. The slots were filled for the hero, so
  // even the tonic, which is carried, must not appear for the ally.
  tovrane::data::set_ivalue(0, list_test::kAlly);
  StartCamp();
  OpenShortcuts();
  const std::vector<std::u16string> shown = Shown();
  ASSERT_EQ(shown.size(), 10u);
  for (std::size_t slot = 0; slot < shown.size(); ++slot) {
    // The label digit wraps at the last slot: slot 0 gives (0 + 1) % 10 = 1, and slot 9 gives 10 %
    // 10 = 0.
    EXPECT_EQ(shown[slot], std::u16string(1, static_cast<char16_t>(u'0' + (slot + 1) % 10)) + u" {00}(none)||off");
  }
}

TEST_F(ShortcutList, ItemStatesDecideWhatTheRowDoes) {
  Carry({Item(kLens, 2), Worn(kBlade, list_test::kHero), Item(kTonic, 2, 4), Item(list_test::kHerb, 2, 1)});
  SetSlot(0, {kLens, 0});
  SetSlot(1, {kBlade, 0});
  SetSlot(2, {kTonic, 0});
  SetSlot(3, {list_test::kHerb, 0});
  // Keyed by carried index, which equals the slot number in this test. Index 1, the worn blade,
  // has no entry and gets its state from `unequippable`; the -1 for the herb ends in state 1,
  // which cannot be chosen.
  shortcut_io_->usable_states = {{0, 1}, {2, 1}, {3, -1}};
  shortcut_io_->unequippable = {1};
  StartCamp();
  OpenShortcuts();
  EXPECT_EQ(RowAt<menu::have_data_t>(0)->state(), 2) << "use kind 1: the appraise list";
  EXPECT_EQ(RowAt<menu::have_data_t>(1)->state(), 7) << "worn by the active character: take it off";
  EXPECT_EQ(RowAt<menu::have_data_t>(2)->state(), 5);
  EXPECT_EQ(RowAt<menu::have_data_t>(3)->state(), 1);
  EXPECT_FALSE(RowAt<menu::have_data_t>(3)->is_choosable());
  EXPECT_GT(shortcut_io_->guards, 0) << "the cells are held while a state is worked out";

  Decide(0);
  const auto appraise = Newest<itemlike_menu_t>();
  ASSERT_NE(appraise, list_);
  EXPECT_NE(dynamic_cast<tovrane::camp::appraise_menu_t::plugin_t*>(appraise->plugin.get()), nullptr);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // The appraise list lies on top of the shortcut list, so it is cancelled before the second row
  // is decided.
  appraise->cancel(state_, false);

  sounds_.effects.clear();
  Decide(1);
  EXPECT_EQ(shortcut_io_->item_acts, std::vector<std::string>{"unequip 1"});
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // `list_` still owns the node after the chain has closed, so the missing widget is what tells
  // that it was shut.
  EXPECT_EQ(list_->widget, nullptr) << "a done act closes the whole chain";
}

TEST_F(ShortcutList, ActsFollowTheChecksAndARefusedActStaysOpen) {
  Carry({Item(list_test::kSword, 2)});
  SetSlot(0, {list_test::kSword, 0});
  shortcut_io_->throwable = {0};
  StartCamp();
  struct act_case_t {
    std::set<std::int32_t> clear, target;
    std::int32_t state;
  };
  // Throw modes 0, 1 and 2 give states 8, 9 and 10. A mode found in either set selects its state,
  // as mode 2 does from both; with both sets empty the state is 9, the same as for mode 1.
  for (const act_case_t& c : {act_case_t{{0}, {}, 8}, {{}, {2}, 10}, {{1}, {}, 9}, {{2}, {}, 10}, {{}, {}, 9}}) {
    shortcut_io_->clear_modes = c.clear;
    shortcut_io_->target_modes = c.target;
    EXPECT_EQ(menu::have_data_t(*camp_, Carried()[0], 0, 1).state(), c.state) << c.state;
  }
  shortcut_io_->throwable.clear();
  EXPECT_EQ(menu::have_data_t(*camp_, Carried()[0], 0, 1).state(), 1) << "no act possible";
  shortcut_io_->throwable = {0};
  // Both mode sets are still empty from the last case, so the row opens in state 9 and deciding it
  // asks for "throw1" on carried item 0. The refusal must sound se003 alone and leave the widget
  // in place.
  shortcut_io_->item_answer = tovrane::camp::io_t::refused;
  OpenShortcuts();
  Decide(0);
  EXPECT_EQ(shortcut_io_->item_acts, std::vector<std::string>{"throw1 0"});
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  EXPECT_NE(list_->widget, nullptr);
}

TEST_F(ShortcutList, TheBoardsSlotPutsTheCursorOnItsRow) {
  StartCamp();
  OpenShortcuts(4);
  EXPECT_EQ(list_->widget->pending_row, 4);
  EXPECT_EQ(Text(RowAt<tovrane::camp::itemlike_data_t>(4)->name()).substr(0, 2), u"5 ");
  EXPECT_EQ(list_->position.x, 160);
  EXPECT_EQ(list_->position.y, 140);
  EXPECT_EQ(Text(list_->widget->title()), u"Shortcuts");
}

// A shortcut key on the floor reaches the camp through the opening the start-up installs: the
// list opens on that slot, and deciding it (a digit key, Enter or a click all decide the row)
// uses the herb and closes the camp.
TEST_F(ShortcutList, TheDungeonsShortcutKeyOpensTheListOnItsSlotAndUsesTheHerb) {
  Carry({Item(kTonic, 2, 1), Item(list_test::kHerb, 2, 3)});
  SetSlot(6, {list_test::kHerb, 0});
  shortcut_io_->usable_states = {{1, 1}};
  shortcut_io_->dungeon = true;
  tovrane::camp::install_dungeon_camp_opening();
  // The result is held weakly, so the test does not keep the camp alive by it; the comparison
  // below shows that it is the current camp.
  const std::weak_ptr<void const> opened = tovrane::battle::visit::open_dungeon_camp(10, 6, io_);
  // The opener is global, so it is removed as soon as it has served and cannot reach into later
  // tests.
  tovrane::battle::visit::set_dungeon_camp_opener({});
  camp_ = tovrane::camp::current_camp_system();
  ASSERT_NE(camp_, nullptr);
  EXPECT_EQ(opened.lock(), camp_);
  list_ = Newest<itemlike_menu_t>();
  ASSERT_NE(list_, nullptr);
  menu2::CWidgets::instance().Refresh();
  EXPECT_EQ(list_->widget->pending_row, 6);
  PressShortcut(6);
  // The recorded 1 is the herb's place among the carried items, not slot 6.
  EXPECT_EQ(shortcut_io_->item_acts, std::vector<std::string>{"use 1"});
  EXPECT_EQ(sounds_.effects.back(), u"se001");
  EXPECT_EQ(list_->widget, nullptr);
  // The test's own pointer would keep the list's node alive, so it is released before the nodes
  // are counted.
  list_.reset();
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0);
}

TEST_F(ShortcutList, TheCommandMenusEntryOpensTheListOnTheFirstSlot) {
  auto commands = std::make_shared<skill_test::skill_commands_t>();
  commands->commands = {{50, true}, {43, true}};
  const auto menu = StartCommands(commands);
  ASSERT_NE(menu, nullptr);
  Choose(*menu, 50);
  list_ = Newest<itemlike_menu_t>();
  ASSERT_NE(list_, nullptr);
  // `menu::` still means the type alias here although a local variable has the same name, because
  // a name before `::` is looked up only among namespaces, types and templates.
  EXPECT_NE(dynamic_cast<menu::plugin_t*>(list_->plugin.get()), nullptr);
  EXPECT_EQ(list_->widget->pending_row, 0);
}

}  // namespace
}  // namespace shortcut_test
