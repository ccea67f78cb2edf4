// The summon and sweets lists: which valets and belongings they offer, their colours and texts,
// the radar they hold while open, and their acts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/lists/itemlike_menu.h"
#include "camp/skills/skill_fixture.h"

namespace skill_test {
namespace {

using list_test::Text;
using tovrane::camp::food2sweets_menu_t;
using tovrane::camp::summon2_menu_t;

using SummonList = SkillListTest;

TEST_F(SummonList, ListsTheShownValetsWithTheirLevels) {
  AddValets({kFox, kBear, kHidden}, 7);
  // A row can be chosen when its skill is in usable and its valet in summonable. Fox meets both
  // here; Bear lacks the second, and the next test leaves out the first.
  skill_io_->usable = {kSummon};
  skill_io_->summonable = {kFox};
  skill_io_->on_floor = {kBear};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 93);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(Text(list_->plugin->title()), u"Summon");
  EXPECT_EQ(Text(list_->plugin->caption()), u"Level");
  EXPECT_FALSE(list_->plugin->is_paged());
  const std::vector<list_test::shown_row_t> rows = Rows();
  // An ASSERT, because rows[0] and rows[1] are read below and a shorter list would be read past
  // its end.
  ASSERT_EQ(rows.size(), 2u);  // the hidden valet has no row
  EXPECT_EQ(rows[0].text, u"Fox");
  EXPECT_EQ(rows[0].count, u"Lv7");
  EXPECT_TRUE(rows[0].choosable);
  EXPECT_EQ(rows[0].colour, 0xffffffffu);
  // Already on the floor: yellow, though it cannot be summoned again.
  EXPECT_EQ(rows[1].text, u"Bear");
  EXPECT_FALSE(rows[1].choosable);
  EXPECT_EQ(rows[1].colour, 0xffffff00u);
  using key_t = tovrane::camp::itemlike_data_t::key_t;
  EXPECT_EQ(RowAt<summon2_menu_t::data_t>(0)->key(), key_t(kSummon, kFox));
}

TEST_F(SummonList, ASkillTheBattleRefusesDimsEveryValet) {
  AddValets({kFox});
  skill_io_->summonable = {kFox};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 93);
  ASSERT_NE(list_, nullptr);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_FALSE(Rows()[0].choosable);
  using key_t = tovrane::camp::itemlike_data_t::key_t;
  // The refused row carries the key (0, 0), where the choosable row of the first test carries the
  // skill and the valet.
  EXPECT_EQ(RowAt<summon2_menu_t::data_t>(0)->key(), key_t(0, 0));
  // decide is called on the row itself, so the refusal is seen as its return value, and the empty
  // acts show that nothing was summoned on the way.
  EXPECT_EQ(RowAt<summon2_menu_t::data_t>(0)->decide(*list_, *list_->widget->control().GetItemAt(0, 0), state_, false),
            io_t::refused);
  EXPECT_TRUE(skill_io_->acts.empty());
}

TEST_F(SummonList, WithoutTheSkillInTheTableTheListStillOpens) {
  WriteSkills({SkillRecord(kFire, 5)});
  // The table held in memory is dropped once the new records are written, so that the list looks
  // its skill up among them and finds no kSummon.
  tovrane::master_table<skillinf_t>().reset();
  AddValets({kFox});
  skill_io_->summonable = {kFox};
  auto menu = StartSkills();
  OpenFromCommands(*menu, 93);
  ASSERT_NE(list_, nullptr);
  const auto* plugin = dynamic_cast<summon2_menu_t::plugin_t*>(list_->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->skill, nullptr);
  EXPECT_FALSE(Rows()[0].choosable);
}

TEST_F(SummonList, SummoningClosesTheChainAndTheRadarGoesWithTheList) {
  AddValets({kFox, kBear});
  skill_io_->usable = {kSummon};
  skill_io_->summonable = {kFox, kBear};
  auto menu = StartSkills();
  // The counter is read before the list opens and compared only for inequality, so the test does
  // not depend on how many changes one opening makes.
  const std::uint32_t changes = tovrane::data::valet_table_changes();
  OpenFromCommands(*menu, 93);
  ASSERT_NE(list_, nullptr);
  EXPECT_NE(tovrane::data::valet_table_changes(), changes);  // in the dungeon the table is read afresh
  EXPECT_FALSE(skill_io_->radar.expired());
  // Both valets can be summoned, so the act has to name Bear, the second row, and not merely some
  // valet.
  Decide(1);
  EXPECT_EQ(skill_io_->acts, std::vector<std::string>{"summon " + std::to_string(kSummon) + " " + std::to_string(kBear)});
  EXPECT_TRUE(ChainClosed(menu));
  EXPECT_TRUE(skill_io_->radar.expired());
}

TEST_F(SummonList, TheRowDescribesItsValet) {
  AddValets({kFox});
  auto menu = StartSkills(false);
  OpenFromCommands(*menu, 93);
  ASSERT_NE(list_, nullptr);
  tovrane::camp::panel_list_t requests;
  RowAt<summon2_menu_t::data_t>(0)->describe_detail(requests);
  EXPECT_EQ(requests.size(), 1u);
}

using SweetsList = SkillListTest;

TEST_F(SweetsList, OnlyFoodsOfTheSweetsClassCanBeChosen) {
  Carry({Item(kCake), Item(list_test::kHerb), Item(kGem), Item(kOddCake)});
  auto menu = StartSkills();
  // The plugin's settings are read before Open takes it, since the unique_ptr is empty after the
  // move; later checks go through list_->plugin.
  auto plugin = std::make_unique<food2sweets_menu_t::plugin_t>(*camp_, Skill(kSweets));
  EXPECT_FALSE(plugin->digit_keys_register());
  EXPECT_TRUE(plugin->empty_label());
  EXPECT_EQ(plugin->organize_mode(), 2);
  Open(std::move(plugin));
  std::vector<bool> choosable;
  for (const list_test::shown_row_t& row : Rows()) {
    // Entries without a row are skipped, which leaves one flag for each of the four carried items.
    if (row.row) choosable.push_back(row.choosable);
  }
  EXPECT_EQ(choosable, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(Text(list_->plugin->title()), u"Sweets");
}

TEST_F(SweetsList, DecidingAFoodAppliesTheSkill) {
  Carry({Item(list_test::kHerb), Item(kCake)});
  auto menu = StartSkills();
  Open(std::make_unique<food2sweets_menu_t::plugin_t>(*camp_, Skill(kSweets)));
  // Sounds recorded while the list opened are dropped, so that the effect compared below comes
  // from the decision alone.
  sounds_.effects.clear();
  Decide(1);
  EXPECT_EQ(skill_io_->acts, std::vector<std::string>{"sweets " + std::to_string(kSweets) + " 1"});
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
}

TEST_F(SweetsList, WithoutTheSkillOrTheItemNothingIsApplied) {
  Carry({Item(kCake)});
  auto menu = StartSkills();
  // With a null skill, deciding a carried cake leaves acts empty and plays se003, where an applied
  // sweet plays se001.
  Open(std::make_unique<food2sweets_menu_t::plugin_t>(*camp_, nullptr));
  sounds_.effects.clear();
  Decide(0);
  EXPECT_TRUE(skill_io_->acts.empty());
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  // A row whose item has gone from the belongings.
  const food2sweets_menu_t::data_t gone(*camp_, Carried()[0], 3, kSweets, Skill(kSweets));
  // This row does have its skill, so the missing item alone must refuse it: it is built for place
  // 3 while a single item is carried.
  EXPECT_FALSE(gone.is_choosable());
  EXPECT_EQ(gone.decide(*list_, *list_->widget->control().GetItemAt(0, 0), state_, false), io_t::refused);
  EXPECT_TRUE(skill_io_->acts.empty());
}

}  // namespace
}  // namespace skill_test
