// The shortcuts as a player meets them in the dungeon's camp, in frames of the game's loop on
// the software device at 1280 x 720: a digit key on the skill list opens the registration menu
// beside the shortcut panel, and the shortcut list shows the slots; by keys alone and by the
// pointer alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/lists/list_screen_fixture.h"
#include "camp/skills/shortcut_fixture.h"

namespace shortcut_test {
namespace {

using skill_test::SkillRecord;

// Runs the menus through real frames, with tapped keys and clicks, and compares the drawn screen
// with stored pictures. It builds on the list screen fixture and not on ShortcutTest, so it writes
// its own texts, tables and key bindings and repeats the small slot helpers.
class ShortcutPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    // The settings outlive a single test and the pointer tests switch this one off, so the value
    // is kept here for TearDown to put back.
    auto_move_ = tovrane::Settings().CursorAutoMove;
    for (int state = 0; state < 3; ++state) {
      const std::string name = "hud_close_" + std::to_string(state) + ".png";
      std::filesystem::copy_file(list_test::ListPictureData() / "bmp" / "battle" / name,
                                 program() / "bmp" / "battle" / name);
    }
    // The balloon frame the panel's box is drawn with: light, with a dark rim.
    test_support::Picture frame{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) frame.pixels.push_back(x < 2 || y < 2 || x >= 62 || y >= 62 ? 0xff604830u : 0xf0f4ecd8u);
    ASSERT_TRUE(test_support::SavePicturePng((program() / "bmp" / "balloon.png").string(), frame));
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    // Object "0" maps general text ids to the menus' wording, and object "1" maps unit, skill and
    // item ids to names.
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {37, "Skills"}, {43, "Close"}, {50, "Shortcuts"}, {78, "Register for %s"}, {79, "Clear for %s"},
             {106, "---"}, {128, "MP"}, {131, "Nothing here"}, {169, "All"}, {196, "Shortcut keys"}}) {
      doc.Key(std::to_string(id)).String(text);
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {list_test::kHero, "Mirelle"}, {kFire, "Flare"}, {skill_test::kHeal, "Mend"}, {list_test::kHerb, "Herb"},
             {list_test::kSword, "Sword"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    // Must follow the write, so that texts loaded earlier are not used in place of the new file.
    tovrane::invalidate_bt_text();
    WriteSkills({SkillRecord(kFire, 5), SkillRecord(skill_test::kHeal, 12)});
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    // The learned skills sit 12 bytes apart, at offsets 8 and 20. With both in the player's
    // record, Flare and Mend may be registered.
    WriteTable("btMaster",
               {test_support::FldRecord(128)
                    .Set(0, list_test::kHero)
                    .Set(8, static_cast<std::int32_t>(kFire))
                    .Set(20, static_cast<std::int32_t>(skill_test::kHeal))},
               128);
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    constexpr std::uint8_t kKeys[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    for (int slot = 0; slot < 10; ++slot) tovrane::data::KEYCFG::instance().shortcuts[slot].binding.key = kKeys[slot];
  }
  void TearDown() override {
    tovrane::Settings().CursorAutoMove = auto_move_;
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    ListScreenTest::TearDown();
  }

  // The dungeon's camp on the screen over the shortcut bridge, past the camp's input hold.
  void StartOnScreen() {
    StartScreen();
    // The bridge is filled before the camp starts on it. Tests add item states afterwards through
    // io, which shares the same object.
    io = std::make_shared<shortcut_io_t>();
    io->dungeon = true;
    io->skills[list_test::kHero] = {kFire, skill_test::kHeal};
    io->usable = {kFire, skill_test::kHeal};
    ASSERT_EQ(tovrane::camp::start_camp_process(io, std::make_shared<camp_test::balloon_facility_t>()), 1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    balloon_ = camp_->balloon_panel.get();
  }
  void Frames(const int count) {
    for (int i = 0; i < count; ++i) RunListFrame();
  }
  static void SetSlot(const std::int32_t slot, const shortcut_pair_t value) {
    tovrane::data::store_shortcut(slot, tovrane::data::pack_shortcut(value));
  }
  static shortcut_pair_t Slot(const std::int32_t slot) { return tovrane::camp::shortcut_slot(slot); }
  // Gives the middle of a row's cell in column 0 as the point to click. It reads the live widget,
  // so the menu must still be open.
  static std::pair<float, float> RowCentre(tovrane::camp::menu_node_t& menu, const std::int32_t row) {
    const menu2::rect_f r = menu.widget->control().GetCellRect({0, row});
    return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
  }
  template <class Menu>
  static std::shared_ptr<Menu> Newest() {
    auto& stack = tovrane::camp::active_menu_stack();
    // Walks from the back, so the latest opened menu of the type wins. An entry whose menu is gone
    // locks to null, fails the cast and is passed over.
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
      if (auto menu = std::dynamic_pointer_cast<Menu>(entry->lock())) return menu;
    }
    return nullptr;
  }

  std::shared_ptr<shortcut_io_t> io;
  decltype(tovrane::Settings().CursorAutoMove) auto_move_{};
};

TEST_F(ShortcutPictures, ADigitKeyOnTheSkillListRegistersTheSkillByKeysAlone) {
  StartOnScreen();
  // A failed ASSERT inside StartOnScreen leaves only that helper, so the test has to stop itself
  // here before using camp_.
  if (HasFatalFailure()) return;
  SetSlot(0, {list_test::kHerb, 0});
  Carry({Item(list_test::kHerb, 2, 3)});
  Open(std::make_unique<tovrane::camp::skill_menu_t::plugin_t>(*camp_));
  Frames(30);
  // Sounds from opening the list are dropped, so the final check counts only what the keys cause.
  sounds_.effects.clear();
  TapKey(VK_DOWN);  // Mend
  TapKey('3');
  const auto menu = Newest<tovrane::camp::register_shortcut_menu_t>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->slot, 2);
  EXPECT_EQ(menu->candidate, (shortcut_pair_t{skill_test::kHeal, 0}));
  Frames(3);
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_shortcut_register.png", 8, 0.002));
  TapKey('5');  // moves the registration to slot 4
  const auto moved = Newest<tovrane::camp::register_shortcut_menu_t>();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->slot, 4);
  // Slot 4 is empty, so the cursor already stands on the register entry and Return alone writes
  // it.
  TapKey(VK_RETURN);
  EXPECT_EQ(Slot(4), (shortcut_pair_t{skill_test::kHeal, 0}));
  // Slot 2 was where the menu first opened; neither opening nor moving away stored anything there.
  EXPECT_EQ(Slot(2), (shortcut_pair_t{}));
  EXPECT_EQ(moved->widget, nullptr);
  EXPECT_NE(list_->widget, nullptr) << "back on the skill list";
  // Opened, moved, written.
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001", u"se001", u"se001"}));
}

TEST_F(ShortcutPictures, TheShortcutListShowsTheSlotsAndAClickUsesTheHerb) {
  tovrane::Settings().CursorAutoMove = 0;
  StartOnScreen();
  if (HasFatalFailure()) return;
  SetSlot(0, {kFire, 0});
  SetSlot(1, {list_test::kHerb, 0});
  SetSlot(2, {list_test::kSword, 2});
  SetSlot(4, {skill_test::kHeal, 0});
  SetSlot(9, {list_test::kSword, 0});
  // The order sets the belongings indices used below: the herbs are 0 and 1, the worn sword is 2.
  Carry({Item(list_test::kHerb, 2, 3), Item(list_test::kHerb, 2, 4), Worn(list_test::kSword, list_test::kHero)});
  // The bridge answers 0 for an index not in the map, so only the first herb reports state 1.
  io->usable_states = {{0, 1}};
  io->unequippable = {2};
  list_ = tovrane::camp::open_shortcut_list(*camp_, 1);
  ASSERT_NE(list_, nullptr);
  Frames(30);
  sounds_.effects.clear();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_shortcut_list.png", 8, 0.002));
  const auto [x, y] = RowCentre(*list_, 1);
  ClickAt(x, y);
  // The click lands on row 1, which is slot 1, but the act names belongings index 0: the slot
  // stores the herb's id, and the list finds the carried herb for it.
  EXPECT_EQ(io->item_acts, std::vector<std::string>{"use 0"});
  EXPECT_EQ(list_->widget, nullptr) << "the act closes the camp's menus";
}

TEST_F(ShortcutPictures, TheRegistrationMenuByThePointer) {
  tovrane::Settings().CursorAutoMove = 0;
  StartOnScreen();
  if (HasFatalFailure()) return;
  SetSlot(3, {kFire, 0});
  Open(std::make_unique<tovrane::camp::skill_menu_t::plugin_t>(*camp_));
  Frames(30);
  // The list's cursor has not been moved from its first row, Flare, so that is the candidate, and
  // '4' stands for slot 3.
  TapKey('4');  // Flare is in slot 3 already: the cursor starts on clear
  const auto menu = Newest<tovrane::camp::register_shortcut_menu_t>();
  ASSERT_NE(menu, nullptr);
  Frames(3);
  sounds_.effects.clear();
  const auto [grey_x, grey_y] = RowCentre(*menu, 0);
  ClickAt(grey_x, grey_y);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"}) << "register is grey";
  // The refused click must leave the menu open, since the next row's rectangle is read from its
  // widget.
  ASSERT_NE(menu->widget, nullptr);
  const auto [x, y] = RowCentre(*menu, 1);
  ClickAt(x, y);
  EXPECT_EQ(Slot(3), (shortcut_pair_t{}));
  EXPECT_EQ(menu->widget, nullptr);
  EXPECT_NE(list_->widget, nullptr) << "back on the skill list";
}

}  // namespace
}  // namespace shortcut_test
