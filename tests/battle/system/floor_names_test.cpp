// Floor names from a fixture floor table and battle texts: the stage's name, the last floor's
// format, the extended name with the current floor's type and number, and formats that do not
// fit their arguments.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "battle/system/floor_keys.h"
#include "battle/system/floor_names.h"
#include "battle/unit/unit_fixture.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace floor_names_test {

namespace battle = tovrane::battle;
using test_support::FldRecord;

constexpr std::int32_t kNamedStage = 0x25100001, kNamelessStage = 0x25100002;

std::u16string Text(const tovrane::wstring_t& text) {
  return text.empty() ? std::u16string(u"(none)") : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

class FloorNames : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    tovrane::invalidate_bt_text();
    const auto floor = [](std::int32_t serial, std::int32_t stage, std::uint16_t type_word) {
      return FldRecord(160).Set(0, serial).Set(8, stage).Set<std::uint16_t>(12, 4).Set(14, type_word);
    };
    WriteTable("btFloorZerin", test_support::Fld1(160, {floor(1, kNamedStage, 0),
                                                         floor(2, kNamedStage, battle::type_last),
                                                         floor(3, kNamedStage, battle::type_last | battle::type_plain_name),
                                                         floor(4, kNamelessStage, battle::type_last)}));
    WriteTexts({{127, "%s, the depths"}, {123, "%s %dF"}, {126, "%s (boss) %dF"}});
  }
  void TearDown() override {
    tovrane::invalidate_bt_text();
    tovrane::data::set_ivalue(battle::layout_key_variable, 0);
    UnitTest::TearDown();
  }
  // Category 0 holds the formats, category 1 the named stage's name.
  void WriteTexts(const std::map<int, std::string>& formats) const {
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    for (const auto& [id, format] : formats) text.Key(std::to_string(id)).String(format);
    text.Close();
    text.Key("1").OpenObject().Key(std::to_string(kNamedStage)).String("Grotto").Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();
  }
  static void SetLayoutKey(std::uint32_t number, std::uint32_t type) {
    tovrane::data::set_ivalue(battle::layout_key_variable, static_cast<std::int32_t>(number | (type << 16)));
  }
};

TEST_F(FloorNames, ALastFloorTakesTheLastFloorFormatUnlessItKeepsItsPlainName) {
  EXPECT_EQ(Text(battle::floor_name(1)), u"Grotto");
  EXPECT_EQ(Text(battle::floor_name(2)), u"Grotto, the depths");
  EXPECT_EQ(Text(battle::floor_name(3)), u"Grotto");
  EXPECT_EQ(Text(battle::floor_name(4)), u"(none)");   // the stage has no name
  EXPECT_EQ(Text(battle::floor_name(99)), u"(none)");  // no floor record

  WriteTexts({});  // without text 127 the plain name
  EXPECT_EQ(Text(battle::floor_name(2)), u"Grotto");
}

TEST_F(FloorNames, TheExtendedNameTakesTheCurrentFloorsTypeAndNumber) {
  SetLayoutKey(7, battle::floor_normal);
  EXPECT_EQ(Text(battle::floor_name_ex(1)), u"Grotto 7F");
  SetLayoutKey(12, battle::floor_boss);
  EXPECT_EQ(Text(battle::floor_name_ex(2)), u"Grotto (boss) 12F");  // the record's own flags do not count
  SetLayoutKey(3, battle::floor_rest);  // no text 125: the plain name
  EXPECT_EQ(Text(battle::floor_name_ex(1)), u"Grotto");
  EXPECT_EQ(Text(battle::floor_name_ex(4)), u"(none)");
  EXPECT_EQ(Text(battle::floor_name_ex(99)), u"(none)");
}

// Text 128 (123 + 5) is the camp's cost caption of the skill lists: a rescue floor has its own.
TEST_F(FloorNames, ARescueFloorTakesItsOwnFormatNotTheCostCaption) {
  WriteTexts({{123, "%s %dF"}, {128, "Cost"}, {battle::rescue_floor_name_text, "%s, rescue %d"}});
  SetLayoutKey(4, battle::floor_rescue);
  EXPECT_EQ(Text(battle::floor_name_ex(1)), u"Grotto, rescue 4");
}

TEST_F(FloorNames, FormatsThatDoNotFitTheirArgumentsArePrintedLiterally) {
  WriteTexts({{127, "%s%n"}, {123, "%d %s"}});
  EXPECT_NE(Text(battle::floor_name(2)).find(u"%n"), std::u16string::npos);
  SetLayoutKey(7, battle::floor_normal);
  EXPECT_EQ(Text(battle::floor_name_ex(1)), u"%d %s");
}

}  // namespace floor_names_test
