// The battle's key texts over the guide's battle texts and the key configuration: the modifier
// prefix of 323-325, the direction modifier, the short form, joins, the XInput renaming and the
// script's ids.
#include "battle/hud/key_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/hud/guide_texts_fixture.h"

namespace key_texts_test {

namespace ui = tovrane::Interface;
using KeyTexts = guide_texts_fixture::GuideTextTest;

// The join keeps the order of its arguments and drops an empty text or one that repeats an earlier
// one. Parentheses depend on how many texts are left, not on the flag alone: A, A, B leaves two
// and gives (A / B), while A with two empty texts stays a bare A.
TEST(KeyTextJoin, SkipsEmptyAndRepeatedTextsAndParenthesisesOnlyTwoOrMore) {
  EXPECT_EQ(ui::join_key_texts(u"A", u"A", u"B", false), u"A / B");
  EXPECT_EQ(ui::join_key_texts(u"A", u"A", u"B", true), u"(A / B)");
  EXPECT_EQ(ui::join_key_texts(u"A", u"", u"", true), u"A");
  EXPECT_EQ(ui::join_key_texts(u"", u"B", u"A", false), u"B / A");
  EXPECT_EQ(ui::join_key_texts(u"", u"", u"", true), u"");
}

// The renaming is one pass from left to right. At each position the first pair of the list that
// fits wins, and the search goes on after the inserted text.
TEST(PadRenaming, NamesAreReplacedAsPlainTextEveryTime) {
  const ui::pad_renaming_t pairs{{u"L+(1)", u"LB"}, {u"R.", u"RB"}};
  EXPECT_EQ(ui::rename_pad_buttons(u"L+(1) / L+(1) + R.", pairs), u"LB / LB + RB");
  EXPECT_EQ(ui::rename_pad_buttons(u"LL(1) / Rx", pairs), u"LL(1) / Rx") << "no pattern meaning";
  EXPECT_EQ(ui::rename_pad_buttons(u"[(", {{u"[(", u"ok"}}), u"ok");
  // These pairs overlap on purpose. In "10" the pair for "1" comes first and leaves the 0 behind,
  // so the later "10" pair gets no turn; the 6 inside the inserted colour tag is not turned into
  // LB.
  const ui::pad_renaming_t numbered{{u"1", u"[67ff00]A[]"}, {u"6", u"LB"}, {u"10", u"RS"}};
  EXPECT_EQ(ui::rename_pad_buttons(u"1 / 6 / 10", numbered), u"[67ff00]A[] / LB / [67ff00]A[]0")
      << "a replacement is not renamed again; earlier pairs come first";
}

// The third argument chooses the prefix put before the command's own text: 2 takes the text of
// command 322, 1 takes its label, 0 leaves the prefix out. The keyboard column ignores it.
TEST_F(KeyTexts, TheModifiedCommandOnTheDirectInputPadFollowsItsChordMode) {
  EXPECT_EQ(ui::input_key_text(323, ui::dinput_column, 2, false), u"D322 + 1") << "the arrows: the variant";
  EXPECT_EQ(ui::input_key_text(323, ui::dinput_column, 0, false), u"1");
  EXPECT_EQ(ui::input_key_text(323, ui::dinput_column, 1, false), u"L322 + 1") << "the label as the modifier";
  EXPECT_EQ(ui::input_key_text(324, ui::dinput_column, 2, false), u"D322 + 5");
  EXPECT_EQ(ui::input_key_text(323, ui::keyboard_column, 2, false), u"A / B / C") << "no prefix off the pads";
}

// The keys are given as left, up, right, down, but the text reads up, left, down, right, hence
// WASD. One name longer than a letter, here Left from 0x25, switches the whole text to the " / "
// join, and then the last argument decides on parentheses.
TEST_F(KeyTexts, OtherDirectionKeysNameTheModifier) {
  Directions('A', 'W', 'D', 'S');
  EXPECT_EQ(ui::guide_key_text(322, ui::dinput_column, true), u"WASD") << "one letter each: run together";
  EXPECT_EQ(ui::input_key_text(323, ui::dinput_column, 2, false), u"WASD + 1");
  Directions(0x25, 'W', 'D', 'S');
  EXPECT_EQ(ui::guide_key_text(322, ui::dinput_column, true), u"(W / Left / S / D)");
  EXPECT_EQ(ui::guide_key_text(322, ui::dinput_column, false), u"W / Left / S / D");
  EXPECT_EQ(ui::input_key_text(323, ui::dinput_column, 2, false), u"(W / Left / S / D) + 1");
  EXPECT_EQ(ui::guide_key_text(322, ui::xinput_column, true), u"X322") << "the XInput pad keeps its variant";
}

// The full text of 323 in this column is "A / B / C"; the short form cuts it at the first
// separator. A text without alternatives stays whole, and an id without a text gives a dash.
TEST_F(KeyTexts, TheShortFormKeepsTheFirstAlternative) {
  EXPECT_EQ(ui::input_key_text(323, ui::keyboard_column, 0, true), u"A");
  EXPECT_EQ(ui::input_key_text(324, ui::keyboard_column, 0, true), u"K324");
  EXPECT_EQ(ui::input_key_text(999, ui::keyboard_column, 0, true), u"-") << "nothing to show";
}

TEST_F(KeyTexts, PadRowsAreComposedFromTheKeyConfiguration) {
  EXPECT_EQ(ui::guide_key_text(318, ui::dinput_column, false), u"2");
  EXPECT_EQ(ui::guide_key_text(320, ui::dinput_column, false), u"3 + Move");
  EXPECT_EQ(ui::guide_key_text(321, ui::dinput_column, false), u"1 + Move");
  EXPECT_EQ(ui::guide_key_text(319, ui::dinput_column, false), u"D319");
  // The flag moves three rows at once: 319 stops using its variant text, 320 becomes a single
  // button and 321 changes its second half. A change to one of these rows has to be checked
  // against the other two.
  Config().pad_flags[0] = 1;
  EXPECT_EQ(ui::guide_key_text(319, ui::dinput_column, false), u"1 + Move");
  EXPECT_EQ(ui::guide_key_text(320, ui::dinput_column, false), u"4");
  EXPECT_EQ(ui::guide_key_text(321, ui::dinput_column, false), u"1 + Turn");
  EXPECT_EQ(ui::guide_key_text(320, ui::xinput_column, false), u"3 + Move") << "each pad has its own flag";
  EXPECT_EQ(ui::guide_key_text(326, ui::dinput_column, false), u"D326");
}

TEST_F(KeyTexts, TheXInputColumnShowsXInputNamesOnlyWithAnXInputPad) {
  EXPECT_EQ(ui::input_key_text(318, ui::xinput_column, 0, false), u"2");
  // A record alone does not turn the renaming on; its user number must not be negative. The test
  // therefore tries no record, user 0 and user -1 in turn.
  In().xinput = std::make_unique<tovrane::DIXInputRecord>();
  In().xinput->user = 0;
  EXPECT_EQ(ui::input_key_text(318, ui::xinput_column, 0, false),
            tovrane::DIApplication::GetButtonName(1, 2));
  EXPECT_EQ(ui::input_key_text(318, ui::dinput_column, 0, false), u"2") << "the DirectInput column keeps its names";
  In().xinput->user = -1;
  EXPECT_EQ(ui::input_key_text(318, ui::xinput_column, 0, false), u"2") << "a DirectInput pad record";
  In().xinput.reset();
}

// Ids from 1000 and from 2000 both count up from command 317, so 1006 and 2006 mean 323. The 1000
// range obeys the two flags for plain and short; the 2000 range gives the full text whatever they
// are.
TEST_F(KeyTexts, TheScriptIdsReachTheKeyConfigurationAndTheGuideCommands) {
  EXPECT_EQ(ui::script_input_key_text(1000, 0, false, false), u"L317");
  EXPECT_EQ(ui::script_input_key_text(2000, 0, false, false), u"L317");
  EXPECT_EQ(ui::script_input_key_text(1006, ui::dinput_column, false, false), u"D322 + 1") << "with the modifier";
  EXPECT_EQ(ui::script_input_key_text(1006, ui::dinput_column, true, false), u"1") << "plain";
  EXPECT_EQ(ui::script_input_key_text(1006, ui::keyboard_column, false, true), u"A") << "short";
  EXPECT_EQ(ui::script_input_key_text(2006, ui::keyboard_column, true, true), u"A / B / C") << "a and b ignored";
  EXPECT_EQ(ui::script_input_key_text(1, ui::dinput_column, false, false), u"1");
  EXPECT_EQ(ui::script_input_key_text(14, ui::dinput_column, false, false), std::nullopt) << "nothing bound";
  EXPECT_EQ(ui::script_input_key_text(-5, 0, false, false), std::nullopt);
  // The largest id and a column number far outside the named ones must still give a dash. Adding
  // 317 before taking off 2000 would overflow here.
  EXPECT_EQ(ui::script_input_key_text(2147483647, 7, true, true), u"-");
}

}  // namespace key_texts_test
