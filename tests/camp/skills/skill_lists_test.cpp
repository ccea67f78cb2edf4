// The skill, devil and repositioning lists: their right-hand texts and keys, the rows each list
// shows and which can be chosen, the skill list's copy per character, the lists a skill opens,
// and what deciding answers in the dungeon and in the camp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/lists/itemlike_menu.h"
#include "camp/skills/skill_fixture.h"
#include "data/info/floor_records.h"
#include "data/script_variable_reader.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"

namespace skill_test {
namespace {

using list_test::Text;
using tovrane::camp::devil_rate_text;
using tovrane::camp::skill_cost_text;

// Runs the lists over a recording bridge that supplies the skills, says which are accepted and
// logs the acts. Most tests fill the bridge, start the command menu, open a list by its command
// number and then compare its rows or decide one; others build a plugin or a row directly to check
// a single answer. The bridge has to be filled before a list opens, because the skill list copies
// what it fetches. Opening a list plays a sound and may describe its first row, so tests that
// check what a later step does clear those records first.
class SkillLists : public SkillListTest {
 protected:
  // The difficulty test installs a reader that refers to one of its local variables. It has to go
  // before anything asks for the difficulty again, and the cached difficulty and its table go with
  // it so that no later test sees them.
  void TearDown() override {
    tovrane::data::set_script_int_reader({});
    tovrane::info::reset_current_difficulty();
    tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
    SkillListTest::TearDown();
  }
  // The rows of the open list: "name|count" and whether each can be chosen.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> shown;
    for (const list_test::shown_row_t& row : Rows()) {
      // An entry without a row is never marked off, so a missing row is not mistaken for a
      // disabled one. The expected counts carry no padding here, unlike the raw texts in the test
      // below.
      shown.push_back(row.text + u"|" + row.count + (row.row && !row.choosable ? u"|off" : u""));
    }
    return shown;
  }
};

TEST_F(SkillLists, RightHandTexts) {
  struct text_case_t {
    const char* name;
    std::u16string text, expected;
  };
  // Costs are padded by three spaces and rates by four, whatever the number of digits. A negative
  // cost gives the word for everything, and a missing record reads as cost 0 but as an empty rate.
  // The free art also has a rate of 50, so its flag must win over the number.
  const std::vector<text_case_t> cases = {
      {"cost 5", Text(skill_cost_text(Skill(kFire), false)), u"   5"},
      {"cost 12", Text(skill_cost_text(Skill(kHeal), false)), u"   12"},
      {"cost -3", Text(skill_cost_text(Skill(kSurge), false)), u"All"},
      {"costs waived", Text(skill_cost_text(Skill(kHeal), true)), u"   0"},
      {"no skill record", Text(skill_cost_text(nullptr, false)), u"   0"},
      {"rate 50", Text(devil_rate_text(Skill(kArt))), u"    50%"},
      {"rate 0", Text(devil_rate_text(Skill(kQuietArt))), u""},
      {"free art", Text(devil_rate_text(Skill(kFreeArt))), u"Free%"},
      {"no art record", Text(devil_rate_text(nullptr)), u""},
  };
  for (const text_case_t& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST_F(SkillLists, ADifficultyThatWaivesCostsShowsEverySkillAtZero) {
  // Both records carry the waiving bit in byte 192. If record 0 were used at difficulty 0, Heal
  // would show 0 at the end of the test instead of 12.
  WriteTable("btDifficulty", {test_support::FldRecord(196).Set(0, 0).Set<std::uint8_t>(192, 0x02),
                              test_support::FldRecord(196).Set(0, 3).Set<std::uint8_t>(192, 0x02)},
             196);
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
  std::int32_t difficulty = 3;
  // Captures by reference, so the assignment further down changes the difficulty without
  // installing another reader.
  tovrane::data::set_script_int_reader([&](std::string_view name) { return name == "Difficulty" ? difficulty : 0; });
  ASSERT_NE(StartSkills(), nullptr);
  tovrane::camp::system_t& camp = *camp_;
  EXPECT_EQ(Text(tovrane::camp::skill_menu_t::data_t(camp, kHeal).count_text()), u"   0");
  // Surge costs -3 and would normally show the word for everything, so the waiver is applied
  // before the sign of the cost is looked at.
  EXPECT_EQ(Text(tovrane::camp::skill_menu_t::data_t(camp, kSurge).count_text()), u"   0");
  difficulty = 0;  // the record of difficulty 0 is never read for it
  EXPECT_EQ(Text(tovrane::camp::skill_menu_t::data_t(camp, kHeal).count_text()), u"   12");
}

TEST_F(SkillLists, AGroupedSkillRegistersUnderTheGroupKey) {
  ASSERT_NE(StartSkills(), nullptr);
  tovrane::camp::system_t& camp = *camp_;
  using key_t = tovrane::camp::itemlike_data_t::key_t;
  // Bit 7 of byte 84 swaps the skill's own id for the shared key. Fire lacks the bit and the
  // unknown skill has no record to read it from, so both keep their ids.
  EXPECT_EQ(tovrane::camp::skill_menu_t::data_t(camp, kGrouped).key(), key_t(0x10000001, 0));
  EXPECT_EQ(tovrane::camp::skill_menu_t::data_t(camp, kFire).key(), key_t(kFire, 0));
  EXPECT_EQ(tovrane::camp::skill_menu_t::data_t(camp, kUnknown).key(), key_t(kUnknown, 0));
  EXPECT_TRUE(tovrane::camp::skill_menu_t::data_t(camp, kFire).is_marked());
}

TEST_F(SkillLists, TheCursorAListWasMadeWithIsTakenOnce) {
  ASSERT_NE(StartSkills(), nullptr);
  tovrane::camp::devil_menu_t::plugin_t plugin(*camp_, 2);
  EXPECT_EQ(plugin.initial_cursor(), 2);
  // The first call uses the cursor up, and -1 then stands for no stored position, so a rebuilt
  // list is not thrown back to row 2.
  EXPECT_EQ(plugin.initial_cursor(), -1);
  EXPECT_EQ(plugin.visible_rows(), -1);
  EXPECT_EQ(plugin.window_width(), -1);
}

TEST_F(SkillLists, VisibleRowsFollowTheSkillsAndThePlace) {
  struct rows_case_t {
    std::size_t skills;
    bool dungeon;
    std::int32_t rows;
  };
  ASSERT_NE(StartSkills(), nullptr);
  // The count is held between 1 and 15, and outside the dungeon one row is added for closing: 3
  // skills give 3 rows in the dungeon and 4 in the camp, 14 in the camp give 15, and none in the
  // dungeon still gives 1.
  for (const rows_case_t c : {rows_case_t{20, true, 15}, rows_case_t{20, false, 15}, rows_case_t{3, false, 4},
                              rows_case_t{3, true, 3}, rows_case_t{14, false, 15}, rows_case_t{0, true, 1}}) {
    skill_io_->skills[kHero].assign(c.skills, kFire);
    skill_io_->dungeon = c.dungeon;
    // A new plugin for each case, as the skill list keeps a copy of a character's skills and a
    // reused one could go on counting the first case's 20.
    tovrane::camp::skill_menu_t::plugin_t plugin(*camp_);
    // No list opens this plugin, so the test hands it the bridge itself. The pointer does not own
    // the bridge, which the fixture keeps alive.
    plugin.io = skill_io_.get();
    EXPECT_EQ(plugin.visible_rows(), c.rows) << c.skills << " skills, dungeon " << c.dungeon;
  }
}

TEST_F(SkillLists, TheSkillListShowsCostsAndWhatTheBattleAccepts) {
  // Each entry takes a different path: accepted, refused, without a record (empty name and cost
  // 0), and the summoning skill.
  skill_io_->skills[kHero] = {kFire, kSurge, kUnknown, kSummon};
  skill_io_->usable = {kFire};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // The summoning skill is offered even though the battle would refuse it.
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Fire|5", u"Surge|All|off", u"|0|off", u"Summon|0"}));
  EXPECT_TRUE(list_->plugin->digit_keys_register());
}

TEST_F(SkillLists, TheListFollowsTheActiveCharacterWithACopyPerCharacter) {
  skill_io_->skills[kHero] = {kFire};
  skill_io_->skills[kOther] = {kHeal, kSurge};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Fire"});
  // The value is changed before the notice goes out because the bridge looks up the active
  // character when it is asked for skills; the other way round it would return the hero's list
  // again.
  tovrane::data::set_ivalue(0, kOther);
  camp_->notify_switch_player(kOther);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Heal", u"Surge"}));
  // The battle's list changes, but the first character's copy is shown again.
  skill_io_->skills[kHero] = {kHeal};
  tovrane::data::set_ivalue(0, kHero);
  camp_->notify_switch_player(kHero);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Fire"});
  // Three builds but one fetch per character: returning to the hero used the copy and never asked
  // the bridge.
  EXPECT_EQ(skill_io_->fetches[kHero], 1);
  EXPECT_EQ(skill_io_->fetches[kOther], 1);
}

TEST_F(SkillLists, AnAcceptedSkillClosesTheWholeChain) {
  skill_io_->skills[kHero] = {kFire, kHeal};
  skill_io_->usable = {kFire, kHeal};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  // Row 1 is Heal, so the recorded id also proves that the decided row, not the first, reached the
  // bridge. The trailing 0 is the value the bridge logs for acts that carry no valet or item.
  Decide(1);
  EXPECT_EQ(skill_io_->acts, std::vector<std::string>{"skill " + std::to_string(kHeal) + " 0"});
  // `ChainClosed` drops the test's own pointers before it counts, so a node still alive would be
  // one that the camp itself keeps open.
  EXPECT_TRUE(ChainClosed(menu));
}

TEST_F(SkillLists, ARefusedSkillLeavesEverythingOpen) {
  skill_io_->skills[kHero] = {kFire};
  skill_io_->usable = {kFire};
  // The bridge answers `started` unless told otherwise, and that answer is what closes the chain
  // in the test above.
  skill_io_->skill_answer = io_t::refused;
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  sounds_.effects.clear();
  Decide(0);
  EXPECT_EQ(skill_io_->acts.size(), 1u);
  EXPECT_EQ(Newest<itemlike_menu_t>(), list_);
  EXPECT_NE(Newest<tovrane::camp::command_menu_t>(), nullptr);
  // A refusal by the dungeon is silent in this list, whereas the refusals in the camp at the end
  // of this file sound se003.
  EXPECT_TRUE(Effects().empty());
}

TEST_F(SkillLists, TheSummoningSkillOpensTheSummonList) {
  skill_io_->skills[kHero] = {kSummon};
  AddValets({kFox});
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  sounds_.effects.clear();
  Decide(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // Choosing the skill only opens the next list. The act needs a valet as well, so nothing may
  // reach the bridge yet.
  EXPECT_TRUE(skill_io_->acts.empty());
  const std::shared_ptr<itemlike_menu_t> summon = Newest<itemlike_menu_t>();
  ASSERT_NE(summon, list_);
  const auto* plugin = dynamic_cast<tovrane::camp::summon2_menu_t::plugin_t*>(summon->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->skill_id, kSummon);
  // Compares pointers: the summon list works on the table's own record, not on a copy.
  EXPECT_EQ(plugin->skill, Skill(kSummon));
}

TEST_F(SkillLists, TheSweetsSkillOpensTheSweetsList) {
  skill_io_->skills[kHero] = {kSweets};
  skill_io_->usable = {kSweets};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  sounds_.effects.clear();
  Decide(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  const std::shared_ptr<itemlike_menu_t> sweets = Newest<itemlike_menu_t>();
  auto* plugin = dynamic_cast<tovrane::camp::food2sweets_menu_t::plugin_t*>(sweets->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->skill_id, kSweets);
  // The list is titled with the name of the skill that opened it, not with a command text.
  EXPECT_EQ(Text(plugin->title()), u"Sweets");
}

TEST_F(SkillLists, TheSkillRowDescribesTheSkillAndItsRange) {
  skill_io_->skills[kHero] = {kFire, kUnknown};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 37);
  ASSERT_NE(list_, nullptr);
  skill_io_->overlays.clear();  // the list described its first row on opening
  tovrane::camp::panel_list_t requests;
  RowAt<tovrane::camp::skill_menu_t::data_t>(0)->describe_detail(requests);
  EXPECT_EQ(requests.size(), 2u);  // the balloon text and the range
  ASSERT_EQ(skill_io_->overlays.size(), 1u);
  EXPECT_EQ(skill_io_->overlays[0].id(), kFire);
  // Emptied so that the next count covers the second row alone and not the two requests of the
  // first.
  requests.clear();
  RowAt<tovrane::camp::skill_menu_t::data_t>(1)->describe_detail(requests);
  EXPECT_EQ(requests.size(), 1u);  // no record: no range
}

TEST_F(SkillLists, TheDevilListAsksTheBattleOnEveryBuild) {
  skill_io_->devils = {{kArt, true}, {kFreeArt, false}, {kQuietArt, true}};
  // With the rows above, this separates the two conditions: Free art is accepted but its row is
  // not enabled, Quiet art is enabled but not accepted, and both end up off. Only Art meets both.
  skill_io_->usable = {kArt, kFreeArt};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 38);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Art|50%", u"Free art|Free%|off", u"Quiet art||off"}));
  EXPECT_EQ(Text(list_->plugin->title()), u"L38");
  list_->show();
  // One fetch on opening and one for `show`. Unlike the skill list, this one keeps no copy, so a
  // change in the battle appears at the next build.
  EXPECT_EQ(skill_io_->devil_fetches, 2);
  Decide(0);
  EXPECT_EQ(skill_io_->acts, std::vector<std::string>{"devil " + std::to_string(kArt) + " 0"});
  EXPECT_TRUE(ChainClosed(menu));
}

TEST_F(SkillLists, TheRepositioningListWalksTheSkillTable) {
  // Both skills are accepted from the start, so the missing valet alone disables the rows. The
  // rows come from the skill table, where just these two records have bit 0x20 in byte 82.
  skill_io_->usable = {kPlace, kShift};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 60);
  ASSERT_NE(list_, nullptr);
  // Without an active valet nothing can be chosen.
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Place||off", u"Shift||off"}));
  tovrane::camp::panel_list_t requests;
  RowAt<tovrane::camp::repos_menu_t::data_t>(0)->describe_detail(requests);
  EXPECT_EQ(requests.size(), 1u);  // the balloon text only
  EXPECT_TRUE(skill_io_->overlays.empty());

  tovrane::data::set_valet_active(kFox, true);
  // The rows were built while no valet was active, so they have to be built again to become
  // choosable.
  list_->show();
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Place|", u"Shift|"}));
  skill_io_->overlays.clear();
  RowAt<tovrane::camp::repos_menu_t::data_t>(0)->describe_detail(requests);
  RowAt<tovrane::camp::repos_menu_t::data_t>(1)->describe_detail(requests);
  ASSERT_EQ(skill_io_->overlays.size(), 2u);
  // The placement's range is shown with the ally's attack and reach.
  EXPECT_EQ(skill_io_->overlays[0].field<std::int32_t>(16), 0x220000f0);
  // The attack comes from word 32 of the placement's record and is written into a copy before the
  // range is asked for. Shift has another effect type, so its record is passed on unchanged, with
  // 0 in the same place.
  EXPECT_EQ(skill_io_->overlays[0].field<std::int32_t>(12), kPlaceAttack);
  EXPECT_EQ(skill_io_->overlays[1].field<std::int32_t>(16), 0);
  EXPECT_EQ(Skill(kPlace)->field<std::int32_t>(16), 0);  // the table's record is left as it is
  Decide(1);
  // Repositioning has no act of its own: it goes through the same call as an ordinary skill.
  EXPECT_EQ(skill_io_->acts, std::vector<std::string>{"skill " + std::to_string(kShift) + " 0"});
}

TEST_F(SkillLists, InTheCampEveryActIsRefused) {
  OpenListCamp();
  // A fatal assertion inside a helper only leaves the helper, so the test has to stop here itself
  // or it would go on without a camp.
  if (HasFatalFailure()) return;
  tovrane::camp::system_t& camp = *camp_;
  tovrane::inputter::state_t state = InputState();
  // One skill list serves as the opener for all five row types, which are built by hand and
  // decided directly, so the answer depends on the row and the place and not on which list is
  // open.
  itemlike_menu_t& opener = Open(std::make_unique<tovrane::camp::skill_menu_t::plugin_t>(camp));
  menu2::CMenu2Item item;
  EXPECT_EQ(tovrane::camp::skill_menu_t::data_t(camp, kFire).decide(opener, item, state, false), io_t::refused);
  EXPECT_EQ(tovrane::camp::devil_menu_t::data_t(camp, kArt, true).decide(opener, item, state, false), io_t::refused);
  EXPECT_EQ(tovrane::camp::repos_menu_t::data_t(camp, kPlace, Skill(kPlace)).decide(opener, item, state, false),
            io_t::refused);
  EXPECT_EQ(tovrane::camp::summon2_menu_t::data_t(camp, kFox, Skill(kSummon)).decide(opener, item, state, false),
            io_t::refused);
  // The sweets row is built from a carried item, so there has to be one before `Carried()[0]` is
  // read.
  Carry({Item(kCake)});
  EXPECT_EQ(tovrane::camp::food2sweets_menu_t::data_t(camp, Carried()[0], 0, kSweets, Skill(kSweets))
                .decide(opener, item, state, false),
            io_t::refused);
  EXPECT_EQ(Effects().back(), u"se003");
}

}  // namespace
}  // namespace skill_test
