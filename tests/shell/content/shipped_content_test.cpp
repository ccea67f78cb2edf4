// The content the build ships beside the program, as the code asks for it: every battle text of
// the lists the camp, the battle and the game data keep beside their callers is there with the
// lines and the arguments its use reads, no text is read by two uses that mean different things,
// every shipped unit, item, skill and stage has its name, every table the game reads loads whole,
// every picture the tables and the code name is shipped, the icon sheets leave icon 0 clear, and
// every figure's shadow fits its cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/asked_texts.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "camp/asked_texts.h"
#include "core/sound/voice_table.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/state/reset/game_data_reset.h"
#include "data/stratum/room_records.h"
#include "data/text/asked_texts.h"
#include "data/text/bt_text.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/widget/widget_records.h"
#include "support/golden_picture.h"
#include "support/temp_home.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_context.h"
#include "tlib/tagged/fld_table.h"

namespace shipped_content_test {
namespace {

using tovrane::asked_picture_t;
using tovrane::asked_text_t;

// The build's program folder, where the shipped data lies.
std::u16string BuiltFolder() {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  return platform::Utf8ToUtf16(built.string()) + u"/";
}

class ShippedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::files::test::SetProgramFolder(BuiltFolder());
    tovrane::files::test::SetLanguageFolder(u"lang_en-US");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    Forget();
  }
  void TearDown() override {
    Forget();
    tovrane::files::test::ResetArchives();
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
  }
  // Everything read from another folder before is read again from this one.
  static void Forget() {
    tovrane::data::discard_game_data();
    tovrane::master_table<tovrane::Interface::actorinf_t>().reset();
  }

  test_support::TempHome home_;
};

struct ListedText {
  const char* list;
  asked_text_t text;
};

std::vector<ListedText> EveryAskedText() {
  std::vector<ListedText> texts;
  for (const asked_text_t& text : tovrane::camp::asked_texts()) texts.push_back({"camp", text});
  for (const asked_text_t& text : tovrane::battle::asked_texts()) texts.push_back({"battle", text});
  for (const asked_text_t& text : tovrane::data::asked_texts()) texts.push_back({"data", text});
  return texts;
}

std::string Where(const ListedText& listed, const std::int32_t id) {
  std::ostringstream out;
  out << listed.list << " (" << listed.text.category << ", " << id << ") \"" << listed.text.meaning << "\"";
  return out.str();
}

std::u16string MainText(const std::int32_t category, const std::int32_t id) {
  const tovrane::wstring_t& text = tovrane::bt_text_wide(tovrane::find_bt_text(category, id));
  return std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

TEST_F(ShippedContent, EveryTextTheCodeAsksForIsShippedWithTheLinesAndArgumentsItsUseReads) {
  const std::vector<ListedText> texts = EveryAskedText();
  ASSERT_FALSE(texts.empty());
  for (const ListedText& listed : texts) {
    const asked_text_t& asked = listed.text;
    ASSERT_LE(asked.first, asked.last) << listed.list << " " << asked.meaning;
    for (std::int32_t id = asked.first; id <= asked.last; ++id) {
      const std::u16string main = MainText(asked.category, id);
      EXPECT_FALSE(main.empty()) << Where(listed, id) << " is not shipped";
      EXPECT_GE(tovrane::bt_text_line_count(asked.category, id), asked.lines)
          << Where(listed, id) << " lacks the lines its use reads";
      if (asked.kinds == nullptr) continue;
      // What the text reads must be a leading part of what its use gives it.
      const std::string reads = platform::FormatArgumentKinds(main.c_str());
      EXPECT_EQ(std::string(asked.kinds).substr(0, reads.size()), reads)
          << Where(listed, id) << " reads \"" << reads << "\" of \"" << asked.kinds << "\": "
          << platform::Utf16ToUtf8(main);
    }
  }
}

TEST_F(ShippedContent, NoTextIsReadByTwoUsesThatMeanDifferentThings) {
  std::map<std::pair<std::int32_t, std::int32_t>, ListedText> first_use;
  for (const ListedText& listed : EveryAskedText()) {
    for (std::int32_t id = listed.text.first; id <= listed.text.last; ++id) {
      const auto [at, added] = first_use.emplace(std::make_pair(listed.text.category, id), listed);
      if (added) continue;
      EXPECT_EQ(at->second.text.meaning, listed.text.meaning)
          << Where(at->second, id) << " and " << Where(listed, id) << " read one text";
    }
  }
}

// The names by game id (category 1) of what the shipped tables hold: an item's entry also holds
// its description and its title (variants 1 and 2).
TEST_F(ShippedContent, EveryShippedUnitItemSkillAndStageHasItsName) {
  auto& units = tovrane::master_table<tovrane::info::unitinf_t>();
  ASSERT_GT(units.size(), 0u);
  for (const tovrane::info::unitinf_t& unit : units) {
    const std::int32_t type = unit.type();
    const std::int32_t lines = type >= 6 && type <= 11 ? 3 : 1;
    EXPECT_FALSE(MainText(1, unit.id()).empty()) << "unit 0x" << std::hex << unit.id() << " has no name";
    EXPECT_GE(tovrane::bt_text_line_count(1, unit.id()), lines) << "unit 0x" << std::hex << unit.id();
  }
  std::set<std::int32_t> skills;
  for (const tovrane::info::skillinf_t& skill : tovrane::master_table<tovrane::info::skillinf_t>()) {
    skills.insert(skill.id());
  }
  for (const std::int32_t skill : skills) {
    EXPECT_FALSE(MainText(1, skill).empty()) << "skill 0x" << std::hex << skill << " has no name";
  }
  for (const tovrane::info::floorinf_t& floor : tovrane::master_table<tovrane::info::floorinf_t>()) {
    if (floor.stage_id() == 0) continue;
    EXPECT_FALSE(MainText(1, floor.stage_id()).empty()) << "stage 0x" << std::hex << floor.stage_id();
  }
}

// A table's file is shipped; `records` asks for at least one record.
template <class Record>
void ExpectTable(const bool records) {
  const std::u16string name = Record::file_name;
  const WCHAR* const path = CreateFileName(ResourceFileNames, 4, name.c_str());
  ASSERT_NE(path, nullptr) << platform::Utf16ToUtf8(name);
  FileInfo info{};
  DWORD in_archive = 0;
  EXPECT_TRUE(FindFileInfo(path, &info, &in_archive)) << platform::Utf16ToUtf8(name) << " is not shipped";
  if (records) {
    EXPECT_GT(tovrane::master_table<Record>().size(), 0u) << platform::Utf16ToUtf8(name) << " holds nothing";
  }
}

TEST_F(ShippedContent, EveryTableTheGameReadsIsShippedWhole) {
  namespace info = tovrane::info;
  ExpectTable<info::unitinf_t>(true);
  ExpectTable<info::growinf_t>(true);
  ExpectTable<info::levelinf_t>(true);
  ExpectTable<info::racenoinf_t>(true);
  ExpectTable<info::expansioninf_t>(true);
  ExpectTable<info::skillinf_t>(true);
  ExpectTable<info::masterinf_t>(true);
  ExpectTable<info::shopinf_t>(true);
  ExpectTable<info::floorinf_t>(true);
  ExpectTable<info::difficultyinf_t>(true);
  ExpectTable<info::droppedinf_normal_t>(true);
  ExpectTable<info::droppedinf_nml_dungeon_t>(true);
  // Nothing the story reaches grants passives, carries a condition of its own, supersedes a
  // skill, offers a devil art or captures: these tables are shipped and may hold no record.
  ExpectTable<info::passiveinf_t>(false);
  ExpectTable<info::conditioninf_t>(false);
  ExpectTable<info::removerinf_t>(false);
  ExpectTable<info::deviltryinf_t>(false);
  ExpectTable<info::captureinf_t>(false);
  // The story speaks no voice line.
  ExpectTable<tovrane::sound::voiceinf_t>(false);
  ExpectTable<tovrane::Interface::actorinf_t>(true);
  ExpectTable<tovrane::Interface::singlyinf_t>(true);
  ExpectTable<tovrane::Interface::effectinf_t>(true);
  ExpectTable<tovrane::stratum::fieldinf_t>(true);
  ExpectTable<tovrane::stratum::roominf_t>(true);
  ExpectTable<tovrane::imageinf_t>(true);
  ExpectTable<tovrane::charcodeinf_t>(true);
  for (const WCHAR* const table : tovrane::bt_text_tables) {
    const WCHAR* const path = CreateFileName(ResourceFileNames, 4, table);
    FileInfo info{};
    DWORD in_archive = 0;
    EXPECT_TRUE(FindFileInfo(path, &info, &in_archive)) << platform::Utf16ToUtf8(table) << " is not shipped";
  }
}

TEST_F(ShippedContent, TheBattleConfigurationHoldsEverySectionWithItsChecker) {
  const std::int32_t last = tovrane::btconfig_checker_ids[std::size(tovrane::btconfig_checker_ids) - 1];
  ASSERT_NE(tovrane::btconfig_find(last), nullptr) << "the configuration ends before its last checker";
  for (const std::int32_t checker : tovrane::btconfig_checker_ids) {
    const tovrane::btconfig_entry* const entry = tovrane::btconfig_find(checker);
    ASSERT_NE(entry, nullptr) << checker;
    EXPECT_EQ(static_cast<std::uint32_t>(tovrane::btconfig_as_int(*entry, 0)), tovrane::btconfig_checker_value)
        << "checker " << checker;
  }
  for (std::int32_t id = 0; id <= last; ++id) {
    EXPECT_NE(tovrane::btconfig_type_of(*tovrane::btconfig_find(id)), tovrane::btconfig_type::empty) << "entry " << id;
  }
}

bool PictureShipped(const std::u16string& name) {
  const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, name.c_str());
  FileInfo info{};
  DWORD in_archive = 0;
  return path != nullptr && FindFileInfo(path, &info, &in_archive);
}

TEST_F(ShippedContent, EveryPictureTheCodeAndTheTablesNameIsShipped) {
  for (const auto& pictures : {tovrane::camp::asked_pictures(), tovrane::battle::asked_pictures()}) {
    for (const asked_picture_t& picture : pictures) {
      EXPECT_TRUE(PictureShipped(std::u16string(picture.name)))
          << platform::Utf16ToUtf8(std::u16string(picture.name)) << " (" << picture.use << ")";
    }
  }
  for (const auto& images : {tovrane::camp::asked_images(), tovrane::battle::asked_images()}) {
    for (const tovrane::asked_image_t& asked : images) {
      for (std::int32_t id = asked.first; id <= asked.last; ++id) {
        EXPECT_NE(tovrane::find_image_inf(id), nullptr) << "image " << id << " (" << asked.use << ")";
      }
    }
  }
  for (const tovrane::imageinf_t& image : tovrane::master_table<tovrane::imageinf_t>()) {
    const std::u16string name = platform::Utf8ToUtf16(image.picture_name());
    EXPECT_TRUE(PictureShipped(name)) << "image " << image.image_id() << ": " << image.picture_name();
  }
  // Every presentation record's face, which the party's panels show ("battle\chNNN"), but for the
  // records only the floor's objects (traps, stairs and items, kinds 3 to 12) are drawn with: no
  // panel shows them.
  std::set<std::int32_t> object_only;
  std::set<std::int32_t> of_units;
  for (const tovrane::info::unitinf_t& unit : tovrane::master_table<tovrane::info::unitinf_t>()) {
    const bool object = unit.type() >= 3 && unit.type() <= 12;
    (object ? object_only : of_units).insert(unit.category());
  }
  for (const tovrane::Interface::actorinf_t& actor : tovrane::master_table<tovrane::Interface::actorinf_t>()) {
    if (actor.picture() <= 0) continue;
    if (object_only.count(actor.id()) != 0 && of_units.count(actor.id()) == 0) continue;
    const std::u16string face = platform::Format(u"battle\\ch%03d", actor.picture());
    EXPECT_TRUE(PictureShipped(face)) << "the face of presentation record " << actor.id();
  }
}

// The shipped picture `name` ("battle\\radar" is "bmp/battle/radar.png" beside the program), read whole.
test_support::Picture ShippedPicture(const std::u16string& name) {
  std::string relative = platform::Utf16ToUtf8(name);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  test_support::Picture picture;
  test_support::LoadPicturePng(platform::Utf16ToUtf8(BuiltFolder()) + "bmp/" + relative + ".png", picture);
  return picture;
}

// Icon 0 ("{00}") is no icon: the indent that lines up the rows of the camp's lists and of the
// option menus, and the icon of an item's name whose kind has none. The texts' icon sheet and the
// panels' icon sheet (image 1013) leave its 20-pixel cell clear.
TEST_F(ShippedContent, IconZeroOfTheIconSheetsIsClear) {
  const tovrane::imageinf_t* const panel_icons = tovrane::find_image_inf(1013);
  ASSERT_NE(panel_icons, nullptr);
  for (const std::u16string& name :
       {std::u16string(u"battle\\bt_icons16"), platform::Utf8ToUtf16(panel_icons->picture_name())}) {
    const test_support::Picture sheet = ShippedPicture(name);
    ASSERT_GE(sheet.width, 20) << platform::Utf16ToUtf8(name);
    ASSERT_GE(sheet.height, 20) << platform::Utf16ToUtf8(name);
    int drawn = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) drawn += (sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)] >> 24) != 0;
    }
    EXPECT_EQ(drawn, 0) << platform::Utf16ToUtf8(name);
  }
}

// A figure's shadow (its record's shadow size times its size, in field units) is no wider than the
// cell it stands on (5 units), so it never hides the cells around it.
TEST_F(ShippedContent, EveryShadowFitsItsCell) {
  constexpr float kCellUnits = 5.0f;
  for (const tovrane::Interface::actorinf_t& actor : tovrane::master_table<tovrane::Interface::actorinf_t>()) {
    EXPECT_LE(actor.shadow_size() * actor.size(), kCellUnits) << "presentation record " << actor.id();
  }
}

// The party member's panel shows its presentation record's face: Mirelle's record has one.
TEST_F(ShippedContent, ThePartyMembersPanelHasAFace) {
  const tovrane::Interface::actorinf_t* const mirelle = tovrane::master_table<tovrane::Interface::actorinf_t>().find(10);
  ASSERT_NE(mirelle, nullptr);
  EXPECT_GT(mirelle->picture(), 0);
}

}  // namespace
}  // namespace shipped_content_test
