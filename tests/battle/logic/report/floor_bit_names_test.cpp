// The names of detection bits joined by the language's list patterns: one to four names, both
// choices of the two-name pattern, the trap bit hiding its look-alike, missing texts, and
// patterns whose other "%" sequences are copied as written.
#include "battle/logic/report/floor_bit_names.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "data/text/bt_text.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"

namespace floor_bit_names_test {

namespace logic = tovrane::battle::logic;

namespace {

using text_map = std::map<int, std::string>;

const text_map kNames = {{300, "items"}, {301, "stairs"}, {302, "traps"}, {303, "snares"}, {304, "foes"}, {305, "gold"}};

class FloorBitNames : public test_support::ProgramFolderTest {
 protected:
  void TearDown() override {
    tovrane::invalidate_bt_text();
    ProgramFolderTest::TearDown();
  }
  // The names above with the three patterns (a missing pattern when empty).
  void Texts(const std::string& pair, const std::string& middle, const std::string& last, text_map names = kNames) {
    if (!pair.empty()) names[297] = pair;
    if (!middle.empty()) names[298] = middle;
    if (!last.empty()) names[299] = last;
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : names) doc.Key(std::to_string(id)).String(text);
    doc.Close();
    WriteLoose("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }
  static std::optional<std::string> Names(std::uint32_t mask) {
    const std::optional<std::u16string> names = logic::floor_bit_names(mask);
    if (!names) return std::nullopt;
    std::string out;
    for (const char16_t unit : *names) out += static_cast<char>(unit);  // the fixture's texts are ASCII
    return out;
  }
};

TEST_F(FloorBitNames, JoinsOneToFourNamesInTheListOrder) {
  Texts("%s and %s", "%s, %s", "%s, and %s");
  const struct {
    std::uint32_t mask;
    std::optional<std::string> names;
  } cases[] = {
      {0x00, std::nullopt},
      {0x01, std::nullopt},
      {0x80, std::nullopt},
      {0x04, "stairs"},
      {0x0C, "stairs and traps"},  // ", " sorts before ", and" (a prefix): the pair pattern
      {0x16, "items and stairs, and snares"},
      {0x66, "items and stairs, foes, and gold"},
      {0x7E, "items and stairs, traps, foes, and gold"},  // 0x10 dropped beside 0x08
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.mask), c.names) << std::hex << c.mask;
}

TEST_F(FloorBitNames, TwoNamesTakeTheLastPatternWhenTheMiddleOneDoesNotSortFirst) {
  Texts("%s and %s", "%s; %s", "%s & %s");  // ';' (0x3B) sorts after ' ' (0x20)
  EXPECT_EQ(Names(0x06), "items & stairs");
  Texts("%s and %s", "%s & %s", "%s & %s");  // equal texts do not sort first either
  EXPECT_EQ(Names(0x06), "items & stairs");
  Texts("%s and %s", "", "%s & %s");  // a missing middle text counts as empty and sorts first
  EXPECT_EQ(Names(0x06), "items and stairs");
}

TEST_F(FloorBitNames, TheTrapBitHidesItsLookAlikeOnly) {
  Texts("%s and %s", "%s, %s", "%s, and %s");
  EXPECT_EQ(Names(0x18), "traps");
  EXPECT_EQ(Names(0x10), "snares");
}

TEST_F(FloorBitNames, MissingOrEmptyNamesAreSkipped) {
  text_map names = kNames;
  names.erase(301);
  names[302] = "";
  Texts("%s and %s", "%s, %s", "%s, and %s", names);
  EXPECT_EQ(Names(0x0E), "items");
  EXPECT_EQ(Names(0x0C), std::nullopt);
}

TEST_F(FloorBitNames, OtherConversionsInAPatternAreCopiedAsWritten) {
  Texts("%d%n", "%s, %s", "%s, and %s");
  EXPECT_EQ(Names(0x0C), "%d%n");
  Texts("%d %s/%s %s %%", "%s, %s", "%s, and %s");
  EXPECT_EQ(Names(0x0C), "%d stairs/traps %s %%");
}

TEST_F(FloorBitNames, LongNamesGrowTheTextWithoutALimit) {
  text_map names = kNames;
  names[300] = std::string(20000, 'x');
  names[301] = std::string(20000, 'y');
  names[302] = std::string(20000, 'z');
  Texts("%s+%s", "%s+%s", "%s+%s", names);
  const std::optional<std::string> joined = Names(0x0E);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->size(), 60002u);
  EXPECT_EQ(joined->substr(19998, 4), "xx+y");
}

}  // namespace

}  // namespace floor_bit_names_test
