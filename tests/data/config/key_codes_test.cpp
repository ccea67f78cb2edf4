// Key codes as the key configuration keeps and shows them: the left-hand form of the modifier
// keys and pad button names as engine strings.
#include "data/config/key_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "tlib/language/text_table.h"

namespace {

using tovrane::data::left_hand_key;

TEST(LeftHandKey, OnlyTheRightHandModifiersChange) {
  struct KeyCase {
    std::int32_t code;
    std::int32_t stored;
  };
  for (const KeyCase c : {KeyCase{91, 91}, KeyCase{92, 91}, KeyCase{160, 160}, KeyCase{161, 160}, KeyCase{162, 162},
                          KeyCase{163, 162}, KeyCase{164, 164}, KeyCase{165, 164}, KeyCase{20, 20}, KeyCase{93, 93},
                          KeyCase{166, 166}, KeyCase{0, 0}, KeyCase{0x15C, 0x15C}}) {
    EXPECT_EQ(left_hand_key(c.code), c.stored) << c.code;
  }
}

TEST(ButtonNameString, IsTheInputObjectsNameAsAnEngineString) {
  INTERNATIONAL::test::OverrideUIDocument(nullptr);
  INTERNATIONAL::test::ResetTextTables();
  const tovrane::wstring_t first = tovrane::data::button_name_string(0);
  EXPECT_EQ(std::u16string(first.c_str()), u"[67ff00]A[]");
  EXPECT_EQ(std::u16string(tovrane::data::button_name_string(40).c_str()), u"40") << "past the table: the number";
  EXPECT_TRUE(tovrane::data::button_name_string(-1).empty());
  INTERNATIONAL::test::RestoreUIDocument();
  INTERNATIONAL::test::ResetTextTables();
}

}  // namespace
