// The skill list as a player sees it in the dungeon, drawn by the software device through the
// camp core's draw list at 1280 x 720: names with their costs, a skill the battle refuses
// dimmed, and the close button in place of the close row.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/lists/list_screen_fixture.h"
#include "camp/skills/skill_fixture.h"

namespace skill_test {
namespace {


class SkillPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    // The close button's pictures, which the shipped image table names.
    for (int state = 0; state < 3; ++state) {
      const std::string name = "hud_close_" + std::to_string(state) + ".png";
      std::filesystem::copy_file(list_test::ListPictureData() / "bmp" / "battle" / name,
                                 program() / "bmp" / "battle" / name);
    }
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {37, "Skills"}, {43, "Close"}, {128, "MP"}, {131, "Nothing here"}, {169, "All"}}) {
      doc.Key(std::to_string(id)).String(text);
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {kFire, "Flare"}, {kHeal, "Mend"}, {kSurge, "Surge"}, {kSummon, "Call"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
    WriteSkills({SkillRecord(kSummon), SkillRecord(kFire, 5), SkillRecord(kHeal, 12), SkillRecord(kSurge, -3)});
    tovrane::master_table<skillinf_t>().reset();
  }
};

TEST_F(SkillPictures, TheDungeonSkillList) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  auto io = std::make_shared<skill_io_t>();
  io->dungeon = true;
  io->skills[list_test::kHero] = {kFire, kHeal, kSurge, kSummon};
  io->usable = {kFire, kSurge};
  ASSERT_EQ(tovrane::camp::start_camp_process(io, std::make_shared<camp_test::balloon_facility_t>()), 1);
  camp_ = tovrane::camp::current_camp_system();
  ASSERT_NE(camp_, nullptr);
  balloon_ = camp_->balloon_panel.get();
  Open(std::make_unique<tovrane::camp::skill_menu_t::plugin_t>(*camp_));
  ASSERT_NE(list_->widget->close_button, nullptr);
  DrawScreen();  // the first frame lays the list out
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_skill_list.png", 8, 0.002));
}

}  // namespace
}  // namespace skill_test
