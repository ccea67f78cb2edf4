// The record menu: its entries, the unit list in race-table order, the race list with one row
// per race sorted by name (and by UTF-16 units when the collation fails), the figures and the
// centred "not recorded" text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "camp/allies/barn_fixture.h"
#include "camp/allies/record.h"
#include "data/progress/build_table.h"
#include "data/state/tables/lazy.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/compare_string.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/text/trans_code.h"

namespace barn_test {
namespace {

using tovrane::camp::record_menu_t;

// Serves entry 75, which opens the record menu, and 43 for the way back.
class record_commands_t : public command_test::fake_commands_t {
 public:
  record_commands_t() { commands = {{75, true}, {43, true}}; }
};

// Builds one row of the race table, 12 bytes long: two 16-bit fields at 0 and 2, then the unit at
// 4 and the race at 8, 32 bits each.
test_support::FldRecord RaceRow(const std::uint16_t code, const std::uint16_t version, const std::int32_t unit,
                                const std::int32_t race) {
  return test_support::FldRecord(12).Set<std::uint16_t>(0, code).Set<std::uint16_t>(2, version).Set(4, unit).Set(
      8, race);
}

// The fox and the bear are of race 100 (the fox's id is the lower), the crow of race 200; race
// 300 has a stored record only.
class RecordTest : public BarnTest {
 protected:
  void SetUp() override {
    BarnTest::SetUp();
    WriteConfig({{6, 100}, {187, 999}, {188, 50}, {189, 10}});  // the level cap
    general_texts_.insert(general_texts_.end(), {{75, {"Record"}}, {76, {"Units"}}, {77, {"Races"}},
                                                 {163, {"Youriki"}}, {192, {"None"}}});
    // Has to follow the added general texts, because it writes the whole text file from the list
    // as it stands at that moment.
    WriteRaceNames({{100, "Beasts"}, {200, "Birds"}, {300, "ash"}});
    // The fox stands before the bear and the crow, which is not the order of the names, so a
    // sorted unit list would show up as wrong. The last row has another version and race 0, and
    // the lists must leave it out.
    WriteTable("btRaceNo", {RaceRow(0x40, 1, kFox, 100), RaceRow(0x40, 1, kBear, 100),
                            RaceRow(0x40, 1, skill_test::kCrow, 200), RaceRow(0x40, 2, 0x10000099, 0)},
               12);
    tovrane::master_table<tovrane::info::racenoinf_t>().reset();
    // The race list shows this record as level 1, as no experience is gained, then 7, then 1 + 2 +
    // 3 = 6 points.
    tovrane::data::build_entry_t stored;
    stored.best_exp = 0;
    stored.youriki = 7;
    stored.youkon1 = 1;
    stored.youkon2 = 2;
    stored.youkon3 = 3;
    tovrane::data::lazy_change(tovrane::data::build_table_holder())[300] = stored;
  }
  // TearDown also runs after a failed ASSERT, so a comparison that was made to fail is put right
  // again for the tests that follow.
  void TearDown() override {
    tovrane::data::clear_build_table();
    platform::test::FailCompareString(false);
    BarnTest::TearDown();
  }
  // The command texts with the race names as category 9.
  void WriteRaceNames(const std::vector<std::pair<std::int32_t, std::string>>& races) const {
    // The file is replaced as a whole, so the command texts, the general texts and the item names
    // have to be written again beside the races. The last call drops the loaded texts; without it
    // the old names could still be served.
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const std::int32_t id : command_test::kCommandTexts) {
      const std::string number = std::to_string(id);
      doc.Key(number).OpenArray().String("L" + number).String("H" + number).String("").String("R" + number).Close();
    }
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{{199, "%d/%d"}, {200, "%d/%d"}}) {
      doc.Key(std::to_string(id)).String(text);
    }
    for (const auto& [id, lines] : general_texts_) {
      doc.Key(std::to_string(id)).OpenArray();
      for (const std::string& line : lines) doc.String(line);
      doc.Close();
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : items_) doc.Key(std::to_string(id)).String(name);
    doc.Close();
    doc.Key("9").OpenObject();
    for (const auto& [id, name] : races) doc.Key(std::to_string(id)).String(name);
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }
  // Gives null if the commands did not start, so that a test stops at its own ASSERT and does not
  // use a missing menu.
  std::shared_ptr<record_menu_t> OpenRecord() {
    commands_ = StartCommands(std::make_shared<record_commands_t>());
    if (!commands_) return nullptr;
    Choose(*commands_, 75);
    return Newest<record_menu_t>();
  }
  // Opens the list of the entry; the rows' names, shades and lines.
  struct shown_t {
    std::u16string name;
    std::int32_t shade;
    std::u16string line;
  };
  std::vector<shown_t> OpenList(record_menu_t& menu, const std::int64_t entry) {
    Choose(menu, entry);
    list_ = Newest<tovrane::camp::itemlike_menu_t>();
    std::vector<shown_t> shown;
    if (!list_) return shown;
    // The number of rows is not asked for. The loop ends at the first row that is not a record
    // row, so an entry of another kind below the records is not counted.
    for (std::int32_t row = 0;; ++row) {
      const auto* data = RowAt<record_menu_t::data_t>(row);
      if (!data) break;
      shown.push_back({list_test::Text(data->name()), data->shade, list_test::Text(data->line)});
    }
    return shown;
  }
};

TEST_F(RecordTest, TheMenuOffersTheTwoListsAndBack) {
  const auto menu = OpenRecord();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_EQ(RowTexts(*menu), (std::vector<std::u16string>{u"Units", u"Races", u"L43"}));
  sounds_.effects.clear();
  Choose(*menu, 43);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se002"}));
}

TEST_F(RecordTest, TheUnitListKeepsRaceTableOrderAndLightsHeldUnits) {
  // The bear keeps its place in the race table but is no longer held, which gives one lit row and
  // two grey ones. The unit list shows units by the table, not by the valets.
  tovrane::data::valet_table_mut().erase(kBear);
  const auto menu = OpenRecord();
  ASSERT_NE(menu, nullptr);
  const std::vector<shown_t> rows = OpenList(*menu, 76);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, u"Fox");
  EXPECT_EQ(rows[0].shade, 1);
  EXPECT_EQ(rows[1].name, u"Bear");
  EXPECT_EQ(rows[1].shade, 0);
  EXPECT_EQ(rows[2].name, u"Crow");
  EXPECT_EQ(rows[2].shade, 0);
  EXPECT_EQ(rows[2].line, u"             None       ") << "text 192 centred in 24 columns";
  EXPECT_EQ(list_test::Text(list_->widget->title()), u"Units");
}

TEST_F(RecordTest, TheRaceListHasOneRowPerRaceSortedByTheCollation) {
  const auto menu = OpenRecord();
  ASSERT_NE(menu, nullptr);
  const std::vector<shown_t> rows = OpenList(*menu, 77);
  ASSERT_EQ(rows.size(), 3u);
  // The collation puts "ash" before "Birds" although its first letter is small. Race 300 has no
  // row in the race table and is listed for its stored record.
  EXPECT_EQ(rows[0].name, u"ash");
  EXPECT_EQ(rows[0].shade, 1);
  EXPECT_EQ(rows[0].line, u"       1       7       6");
  EXPECT_EQ(rows[1].name, u"Birds");
  EXPECT_EQ(rows[1].shade, 0);
  // A race with a held ally goes by the name of that unit, so "Beasts" does not appear and the row
  // is sorted under F. Birds, with neither an ally nor a record, keeps the race name and shade 0.
  EXPECT_EQ(rows[2].name, u"Fox") << "the fox and the bear share race 100; the lower id stays";
  EXPECT_EQ(rows[2].shade, 2);
  // The fox stands at level 4 and holds 5 + 10 + 5 = 20 points. Three columns of eight make up the
  // line, and the header above uses the same widths.
  EXPECT_EQ(rows[2].line, u"       4       0      20");
  EXPECT_EQ(list_test::Text(list_->widget->title_caption()), u"         Youriki  Points");
  const auto* grey = RowAt<record_menu_t::data_t>(1);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->text_colour(true), 0xff808080u);
}

TEST_F(RecordTest, WithoutTheCollationTheRaceListSortsByCodeUnits) {
  // Set before the list opens, since the rows are sorted while it is built.
  platform::test::FailCompareString(true);
  const auto menu = OpenRecord();
  ASSERT_NE(menu, nullptr);
  const std::vector<shown_t> rows = OpenList(*menu, 77);
  ASSERT_EQ(rows.size(), 3u);
  // By code units the capitals come first: B is 0x42, F is 0x46 and a is 0x61, so "ash" moves from
  // the first place to the last.
  EXPECT_EQ(rows[0].name, u"Birds");
  EXPECT_EQ(rows[1].name, u"Fox");
  EXPECT_EQ(rows[2].name, u"ash");
  EXPECT_TRUE(tovrane::camp::record_text_less(tovrane::camp::to_text(u"Fo"), tovrane::camp::to_text(u"Fox")))
      << "the shorter text first over a common start";
}

// Japanese served as the interface language, its narrow texts in code page 932, while it lives.
class JapaneseLanguage {
 public:
  // The present code page is saved before anything changes. The override gets the address of the
  // member, so the settings are in force just as long as this object lives.
  JapaneseLanguage() : saved_(GetACP()) {
    INTERNATIONAL::ApplyLanguageSettings(
        info_, nlohmann::json{{"tag", "ja-JP"}, {"codepage", 932}, {"langid", 0x411}, {"clocale", "JPN_JPN"}});
    INTERNATIONAL::test::OverrideLocalizeInfo(&info_);
    platform::SetAnsiCodePage(932);
    TRANS_CODE::ClearThreadCodePage();
  }
  // The override is taken back first, while the member it points to still exists; then the saved
  // code page returns. The thread's code page is cleared as well, as after the change in the
  // constructor.
  ~JapaneseLanguage() {
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    platform::SetAnsiCodePage(saved_);
    TRANS_CODE::ClearThreadCodePage();
  }
  // A copy would end the override and restore the code page a second time, perhaps while the first
  // object is still in use.
  JapaneseLanguage(const JapaneseLanguage&) = delete;
  JapaneseLanguage& operator=(const JapaneseLanguage&) = delete;

 private:
  INTERNATIONAL::LocalizeInfoEx info_;
  UINT saved_;
};

TEST_F(RecordTest, InJapaneseTheHeaderCountsATwoByteCharacterAsTwoColumns) {
  for (auto& [id, lines] : general_texts_) {
    if (id == 163) lines = {"\u5996\u529B"};  // two characters, four bytes in code page 932
  }
  // The changed text reaches the file through this call, so it comes after the loop and before the
  // menu opens.
  WriteRaceNames({{100, "Beasts"}});
  const JapaneseLanguage japanese;
  // Without the override in force the widths would be measured in another code page, and the
  // failure below would mislead.
  ASSERT_EQ(get_localize_info().codepage, 932u);
  const auto menu = OpenRecord();
  ASSERT_NE(menu, nullptr);
  OpenList(*menu, 77);
  // The first column is eight blanks. The second needs 8 - 4 = 4 more before the two characters,
  // which makes 12; counting characters instead of bytes would give 14.
  EXPECT_EQ(list_test::Text(list_->widget->title_caption()), u"            \u5996\u529B  Points");
}

TEST(RecordHeader, RightAlignsEachTextInEightBytes) {
  // "Lv" gets six blanks and "Youriki" one. The last text has 15 bytes, more than its column, and
  // is neither padded nor cut.
  const tovrane::string_t first("Lv", 2), second("Youriki", 7), third("LongerThanEight", 15);
  EXPECT_EQ(list_test::Text(tovrane::camp::record_header(first, second, third)),
            u"      Lv YourikiLongerThanEight");
}

}  // namespace
}  // namespace barn_test
