// Battle messages: presentation tags, placeholder fills with coloured names, and key names.
#include "data/text/bt_text_markup.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/text/bt_text_fixture.h"
#include "platform/input/keyboard.h"
#include "support/test_names.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"

namespace {

using test_support::TaggedDocument;
using tovrane::bt_message_t;

// Table keys are decimal text, so the hexadecimal game id 0x02000001 has to be written as
// "33554433".
std::string Decimal(std::int64_t id) { return std::to_string(id); }

class BtTextMarkup : public test_support::BtTextTest {
 protected:
  void SetUp() override {
    // The base comes first: it empties the text store, so the table written below is the one the
    // first lookup loads.
    BtTextTest::SetUp();
    TaggedDocument names = TaggedDocument::Object();
    // Group 1 holds the names, keyed by game id. The id's top byte selects the tag to fill: 0 for
    // units, 1 for traps, 2 for items, 0x10 and 0x12 for skills.
    names.Key("1").OpenObject();
    names.Key("10").String("Ten").Key("20").String("Twenty").Key("21").String("Twenty-one");
    names.Key(Decimal(0x01000001)).String("Snare").Key(Decimal(0x02000001)).String("Potion");
    names.Key(Decimal(0x02000002)).String("Sword").Key(Decimal(0x10000001)).String("Fire");
    // The name "Nine" exists so that the case for top byte 9 fails to fill because of that byte
    // and not for want of a name.
    names.Key(Decimal(0x12000001)).String("Ice").Key(Decimal(0x09000001)).String("Nine");
    names.Close();
    // Group 2 holds the messages that expand_bt_text_tags reads by id. In message 3, element 0 is
    // the main text and element 1 its variant.
    names.Key("2").OpenObject();
    names.Key("1").String("<wHello> <d>world<s1>").Key("2").String("<w>a<wX>");
    names.Key("3").OpenArray().String("<item> and <item2>").String("<i>alt<w>").Close();
    names.Close();
    WriteTable("btText", names.Bytes());
  }
};

// A w tag loses only its "<w" and its ">", so "<wHello>" leaves "Hello". Tags of d, i and s vanish
// whole when at most one character follows the letter, as in "<s1>". Placeholders such as
// "<skill>" and "<item>" start with the same letters but are longer, and so they stay.
TEST(BtTextTags, PresentationTagsAreStrippedAndPlaceholdersKept) {
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<wHello> <d>world<s1>"), u"Hello world");
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<w>a<wX>"), u"aX");
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<unit><skill><item><item2><trap><num><str><col>"),
            u"<unit><skill><item><item2><trap><num><str><col>");
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<w\U0001F600>"), u"\U0001F600");
}

TEST(BtTextTags, ShortTagsAreOnlyThoseClosedAfterOneCharacter) {
  // The emoji takes two UTF-16 units but counts as one character, so its tag is still a short one.
  EXPECT_EQ(tovrane::strip_presentation_tags(u"a<d\U0001F600>b<ix>c<s>"), u"abc");
  // Two characters after the letter, or a missing ">", leave the text as it is.
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<s12> <d\U0001F600\U0001F600> <i"), u"<s12> <d\U0001F600\U0001F600> <i");
  // The text is not scanned again after a removal: taking out the inner "<d>" leaves "<>", which
  // stays.
  EXPECT_EQ(tovrane::strip_presentation_tags(u"<<d>>"), u"<>");
  EXPECT_EQ(tovrane::strip_presentation_tags(u"x<"), u"x<");
}

TEST_F(BtTextMarkup, ExpandReadsTheMessageAndStripsItsTags) {
  EXPECT_EQ(tovrane::expand_bt_text_tags(1, 0).text, u"Hello world");
  EXPECT_EQ(tovrane::expand_bt_text_tags(2, 0).text, u"aX");
  EXPECT_EQ(tovrane::expand_bt_text_tags(3, 1).text, u"alt");
  // Message 3 has no element 2, and the result is an empty text, not the main one.
  EXPECT_EQ(tovrane::expand_bt_text_tags(3, 2).text, u"");
  // The count starts at 0 although this message holds two item tags: fills raise it, not the tags
  // in the text.
  EXPECT_EQ(tovrane::expand_bt_text_tags(3, 0).item_count, 0);
}

struct FillCase {
  std::string name;
  std::u16string text;
  std::function<void(bt_message_t&)> fill;
  std::u16string expected;
  std::int32_t item_count;
};
// GoogleTest finds this function by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

// Building on the markup fixture gives each case the names table before its fill runs.
class BtTextFill : public BtTextMarkup, public testing::WithParamInterface<FillCase> {};

TEST_P(BtTextFill, FillsTheTags) {
  const FillCase& c = GetParam();
  bt_message_t message{c.text, 0};
  c.fill(message);
  EXPECT_EQ(message.text, c.expected);
  EXPECT_EQ(message.item_count, c.item_count);
}

const std::u16string kLongName(5000, u'n');

// The first item fill goes to <item> and the second to <item2>; each raises the count even when
// its tag is absent, so with "<item2>!" alone A is lost and B shows. Kind 3 fills <item2> directly
// and counts nothing. Names looked up by id come wrapped in a colour and "[]", which remain around
// an empty name. Inserted text is literal: "$&" is no pattern, and a "<str>" inside the new text
// is not filled again.
INSTANTIATE_TEST_SUITE_P(
    Cases, BtTextFill,
    testing::Values(
        FillCase{"item then item2", u"<item> and <item2>",
                 [](bt_message_t& m) { m.replace_name_by_game_id(0x02000001).replace_name_by_game_id(0x02000002); },
                 u"[ffff40]Potion[] and [ffff40]Sword[]", 2},
        FillCase{"a fill without item still counts", u"<item2>!",
                 [](bt_message_t& m) { m.format_bt_text_name(2, u"A").format_bt_text_name(2, u"B"); }, u"B!", 2},
        FillCase{"kind 3 does not count", u"<item2>", [](bt_message_t& m) { m.format_bt_text_name(3, u"C"); }, u"C", 0},
        FillCase{"every occurrence", u"<num>+<num>", [](bt_message_t& m) { m.replace_num_tag(-5); }, u"-5+-5", 0},
        FillCase{"party unit colour", u"<unit>", [](bt_message_t& m) { m.replace_name_by_game_id(20); },
                 u"[80ffff]Twenty[]", 0},
        FillCase{"other unit colour", u"<unit>", [](bt_message_t& m) { m.replace_name_by_game_id(21); },
                 u"[ff8000]Twenty-one[]", 0},
        FillCase{"trap colour", u"<trap>", [](bt_message_t& m) { m.replace_name_by_game_id(0x01000001); },
                 u"[40ff40]Snare[]", 0},
        FillCase{"skill colour", u"<skill>/<skill>", [](bt_message_t& m) { m.replace_name_by_game_id(0x12000001); },
                 u"[ff80ff]Ice[]/[ff80ff]Ice[]", 0},
        FillCase{"skill tag", u"<skill>", [](bt_message_t& m) { m.replace_skill_tag(0x10000001); }, u"[ff80ff]Fire[]",
                 0},
        FillCase{"top byte 9 fills nothing", u"<unit><item><trap><skill>",
                 [](bt_message_t& m) { m.replace_name_by_game_id(0x09000001); }, u"<unit><item><trap><skill>", 0},
        FillCase{"unit in a given colour", u"<unit>", [](bt_message_t& m) { m.colored_categorized_text(10, u"[123456]"); },
                 u"[123456]Ten[]", 0},
        FillCase{"absent name is empty", u"<unit>", [](bt_message_t& m) { m.categorized_name_colored(99); },
                 u"[ff8000][]", 0},
        FillCase{"kind outside 0 to 7", u"<unit>", [](bt_message_t& m) { m.format_bt_text_name(8, u"x"); }, u"<unit>",
                 0},
        FillCase{"col", u"<col>", [](bt_message_t& m) { m.format_bt_text_name7(u"[ff0000]"); }, u"[ff0000]", 0},
        FillCase{"str", u"<str>", [](bt_message_t& m) { m.replace_str_tag(u"text"); }, u"text", 0},
        FillCase{"holder", u"<unit>", [](bt_message_t& m) { m.bttext_expand(0, nullptr, u"[]"); }, u"[][]", 0},
        FillCase{"dollar sequences go in literally", u"<str>", [](bt_message_t& m) { m.replace_str_tag(u"a$&b$1c$$d"); },
                 u"a$&b$1c$$d", 0},
        FillCase{"a name holding its own tag", u"<str>.", [](bt_message_t& m) { m.replace_str_tag(u"<str>"); },
                 u"<str>.", 0},
        FillCase{"a long name goes in whole", u"<str>", [](bt_message_t& m) { m.replace_str_tag(kLongName); }, kLongName,
                 0}),
    test_support::ByName());

class KeyDisplayName : public testing::Test {
 protected:
  void SetUp() override {
    INTERNATIONAL::test::OverrideUIDocument(nullptr);
    INTERNATIONAL::test::ResetTextTables();
    // Starting from the current settings means that only the word divider differs between the two
    // calls.
    settings_ = get_localize_info();
  }
  void TearDown() override {
    // The override was given the address of a member of this fixture, so it is taken back while
    // that member still exists.
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
  }
  std::u16string NameWithWordDivider(bool on) {
    settings_.worddivider = on ? 1 : 0;
    INTERNATIONAL::test::OverrideLocalizeInfo(&settings_);
    return tovrane::key_display_name(VK_CAPITAL);
  }
  INTERNATIONAL::LocalizeInfoEx settings_;
};

// Both settings are tried in one test, so the name has to follow the setting at each call; a name
// kept from the first call would still have its blank.
TEST_F(KeyDisplayName, LosesItsBlanksWithoutWordDivision) {
  EXPECT_EQ(NameWithWordDivider(true), u"Caps Lock");
  EXPECT_EQ(NameWithWordDivider(false), u"CapsLock");
}

}  // namespace
