// The part factory: which codes make which parts, each class's defaults and arguments, the
// argument rule (end, unconvertible elements, text numbers, 4-byte precision) and the units a
// step, fade or scale selects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/motion_documents.h"
#include "battle/act/motion/parts.h"

namespace parts_test {

namespace act = tovrane::battle::act;
using motion_documents::FirstPart;
using motion_documents::FirstPartOf;
using motion_documents::Flag;
using motion_documents::Int;
using motion_documents::OneMotion;
using motion_documents::PartCount;
using motion_documents::Real;
using motion_documents::Text;

// Writes small one-motion documents, reads them back through the motion reader and checks the
// parts that come out. The low bits of a code choose the class, the higher bits set selection and
// other flags or move the part to the missed or effective list, and the arguments fill the fields
// in order. The last tests pass the selection fields of such parts to selected_units, with an
// action whose four subjects cover the cases it tells apart.
template <class Part>
std::shared_ptr<Part> Made(std::uint32_t code, std::vector<motion_documents::arg_writer> args = {}) {
  // The motion is a temporary, but the returned shared pointer keeps the part alive after it is
  // gone.
  return FirstPart<Part>(OneMotion({{code, std::move(args)}}));
}

TEST(MotionParts, EveryCodeOfTheTableMakesAPartAndNoOtherDoes) {
  // These are 25 codes. The loop runs to 39, so it also covers the gaps at 0, 6 to 8, 10, 11 and
  // 13 and the codes past the end of the table.
  const std::set<std::uint32_t> made{1, 2, 3, 4, 5, 9, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                     27, 28, 29, 30, 31};
  for (std::uint32_t code = 0; code < 40; ++code)
    EXPECT_EQ(PartCount(OneMotion({{code, {}}}).parts), made.contains(code) ? 1u : 0u) << code;
  EXPECT_TRUE(Made<act::step_t>(1));
  EXPECT_TRUE(Made<act::damage_t>(2));
  EXPECT_TRUE(Made<act::effect_t>(5));
  EXPECT_TRUE(Made<act::blow_t>(16));
  EXPECT_TRUE(Made<act::valets_flash_t>(19));
  EXPECT_TRUE(Made<act::preload_t>(31));
}

TEST(MotionParts, AShakeWithoutArgumentsShakesHalfAUnitForHalfASecond) {
  const auto shake = Made<act::shake_t>(9);
  ASSERT_TRUE(shake);
  EXPECT_EQ(shake->amplitude, 0.5f);
  EXPECT_EQ(shake->duration, 0.5);
}

TEST(MotionParts, AnEffectWhoseThirdArgumentIsFalseNeedsNoPreparation) {
  // The shake is there as a second part that needs no preparation either, so the motion's own flag
  // must stay false over both.
  const act::motion_t untimed = OneMotion({{5, {Int(40), Int(3), Flag(false)}}, {9, {}}});
  EXPECT_FALSE(untimed.needs_prepare);
  const auto effect = FirstPart<act::effect_t>(untimed);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->effect, 40);
  EXPECT_EQ(effect->aim, 3);
  EXPECT_FALSE(effect->needs_prepare());
  // The low bits are still 5, the effect. The two higher bits set from_area and attach, and
  // without arguments the effect is timed, which is why it needs preparation.
  const auto timed = Made<act::effect_t>(0x1040005);
  ASSERT_TRUE(timed);
  EXPECT_EQ(timed->aim, 0x220000F1);
  EXPECT_TRUE(timed->timed && timed->needs_prepare());
  EXPECT_TRUE(timed->from_area && timed->attach);
}

TEST(MotionParts, DefaultsOfTheClassesAreTheTablesOwn) {
  const auto step = Made<act::step_t>(1);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->distance, 0.0f);
  // NaN compares unequal even to itself, so this default can be tested only with isnan.
  EXPECT_TRUE(std::isnan(step->lift));
  EXPECT_EQ(step->out_time, 0.1);
  EXPECT_TRUE(std::isnan(step->back_time));
  EXPECT_EQ(step->offset, 0.25);
  EXPECT_EQ(step->anchor, 1);
  // The suffix matters in these exact comparisons: height is a 4-byte real and equals 0.45f but
  // not 0.45, while out_time above is an 8-byte real and equals 0.1.
  EXPECT_EQ(step->height, 0.45f);
  const auto damage = Made<act::damage_t>(2);
  EXPECT_EQ(damage->mode, 3);
  EXPECT_EQ(damage->extra, 0);
  const auto se = Made<act::se_t>(3);
  EXPECT_EQ(se->sound.length(), 0);
  EXPECT_EQ(se->volume, 1.0f);
  const auto blow = Made<act::blow_t>(16);
  EXPECT_EQ(blow->knock, 0.9f);
  EXPECT_EQ(blow->recover, 0.15);
  EXPECT_EQ(Made<act::dark_t>(24)->level, 0.5);
  // For a floating type, min() is the smallest positive normal value, not the most negative one.
  // The default is thus a tiny time above zero, and a test for exactly zero would not match it.
  EXPECT_EQ(Made<act::pause_bogey_t>(27)->time, std::numeric_limits<double>::min());
  EXPECT_EQ(Made<act::pause_bogey_t>(27)->time, 2.2250738585072014e-308);
  EXPECT_EQ(Made<act::rise_t>(28)->time, 1.0);
  const auto fall = Made<act::fall_t>(29);
  EXPECT_EQ(fall->settle, 0.5);
  EXPECT_EQ(fall->bounce, 1.0f);
  const auto toss = Made<act::toss_t>(30);
  EXPECT_EQ(toss->scale, 1.0f);
  EXPECT_EQ(toss->hold, 1.0);
  const auto move = Made<act::user_move_t>(14);
  EXPECT_EQ(move->style, 1);
  EXPECT_FALSE(move->move_flag);
}

TEST(MotionParts, ArgumentsComeInTableOrder) {
  const auto se = Made<act::se_t>(3, {Text("se021"), Real(0.5), Int(1)});
  ASSERT_TRUE(se);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(se->sound.c_str())), "se021");
  EXPECT_EQ(se->volume, 0.5f);
  EXPECT_TRUE(se->critical) << "a number converts to a boolean";
  // Six different values, so two fields read in the wrong order cannot go unnoticed.
  const auto recipro = Made<act::recipro_t>(20, {Int(2), Real(0.1), Real(0.2), Real(0.3), Real(1.5), Real(0.25)});
  EXPECT_EQ(recipro->kind, 2);
  EXPECT_EQ(recipro->go_time, 0.1);
  EXPECT_EQ(recipro->stay_time, 0.2);
  EXPECT_EQ(recipro->back_time, 0.3);
  EXPECT_EQ(recipro->distance, 1.5f);
  EXPECT_EQ(recipro->height, 0.25f);
  const auto fall = Made<act::fall_t>(29, {Int(2), Int(1)});
  EXPECT_EQ(fall->time, 2.0) << "reals come from integers too";
  EXPECT_EQ(fall->delay, 1.0);
  // The arguments end after two, so the third field keeps its default of 0.5.
  EXPECT_EQ(fall->settle, 0.5);
}

TEST(MotionParts, TextHoldingANumberConvertsAndAnyOtherElementGivesTheDefaultButStillCounts) {
  EXPECT_EQ(Made<act::damage_t>(2, {Text("2")})->mode, 2);
  // Spaces around the number are accepted, but in "2x" below the text left after the number makes
  // the whole element unconvertible, and the default 3 stands.
  EXPECT_EQ(Made<act::damage_t>(2, {Text(" 7 ")})->mode, 7);
  EXPECT_EQ(Made<act::damage_t>(2, {Text("x")})->mode, 3);
  EXPECT_EQ(Made<act::damage_t>(2, {Text("2x")})->mode, 3);
  const auto skipped = Made<act::damage_t>(2, {Text("x"), Int(5)});
  EXPECT_EQ(skipped->mode, 3);
  EXPECT_EQ(skipped->extra, 5) << "the cursor moved past the unconvertible element";
  // An empty array is one element to the cursor, whatever it holds, so the 6 behind it still lands
  // in extra.
  const auto list = Made<act::damage_t>(2, {[](test_support::TaggedDocument& doc) { doc.OpenArray().Close(); }, Int(6)});
  EXPECT_EQ(list->mode, 3);
  EXPECT_EQ(list->extra, 6);
  EXPECT_EQ(Made<act::damage_t>(2, {[](test_support::TaggedDocument& doc) { doc.Null(); }})->mode, 3);
  EXPECT_EQ(Made<act::fall_t>(29, {Text("0.25")})->time, 0.25);
  // The same text "1" would convert for a number field; a boolean takes numbers but no text.
  EXPECT_FALSE(Made<act::se_t>(3, {Text("a"), Real(1.0), Text("1")})->critical) << "booleans come from no text";
}

TEST(MotionParts, FieldsReadAsFourByteRealsKeepThatPrecision) {
  const auto blow = Made<act::blow_t>(16, {Real(0.1)});
  // The value passes through a float before it is widened: 0.1 becomes about 0.10000000149, which
  // differs from the double 0.1. Reading the field directly as a double would change the result.
  EXPECT_EQ(blow->cell_time, static_cast<double>(0.1f));
  EXPECT_NE(blow->cell_time, 0.1);
  const auto alpha = Made<act::alpha_t>(18, {Real(0.3), Real(0.7)});
  EXPECT_EQ(alpha->alpha, static_cast<double>(0.3f));
  EXPECT_EQ(alpha->duration, static_cast<double>(0.7f));
  EXPECT_EQ(Made<act::step_t>(1, {Real(0.1)})->distance, 0.1f);
  EXPECT_EQ(Made<act::shake_t>(9, {Real(1e300)})->amplitude, std::numeric_limits<float>::infinity())
      << "beyond the 4-byte range: an infinity, not undefined";
}

// An action with one subject of each class: effective, plain, missed, and excluded-effective
// (which is no effective subject: plain when not missed).
class MotionSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size is fixed before any test takes a pointer to a subject; the expected lists hold
    // addresses inside this vector.
    action.subjects.resize(4);
    action.subjects[0].result = 2;
    action.subjects[1].result = 1;
    action.subjects[2].missed_flag = 3;
    action.subjects[3].result = 3;
    // A result of 3 would make this subject effective; the exclusion moves it to the plain ones,
    // so it is expected together with subject 1.
    action.subjects[3].excluded = true;
  }
  std::vector<act::unit_t*> Units(const act::unit_selection_t& selection) {
    // The selection is given in the order self, plain, missed, effective, which is how the brace
    // lists in the tests must be read.
    return act::selected_units(selection, action);
  }
  act::unit_t* Subject(int index) { return &action.subjects[static_cast<std::size_t>(index)]; }

  act::action_t action;
};

TEST_F(MotionSelection, AStepWithoutBitsSelectsTheUserAndWithTheOthersBitOnlyThePlainSubjects) {
  const auto user = Made<act::step_t>(1);
  const act::unit_selection_t by_user{user->self, user->others, user->others_alt, user->others_multi};
  EXPECT_EQ(Units(by_user), (std::vector<act::unit_t*>{&action.user}));
  // Code 1 with the others bit. Setting it also drops the user, who is chosen only when no
  // selection bit is given.
  const auto others = Made<act::step_t>(0x400001);
  const act::unit_selection_t by_others{others->self, others->others, others->others_alt, others->others_multi};
  EXPECT_EQ(Units(by_others), (std::vector<act::unit_t*>{Subject(1), Subject(3)}));
  // A further bit sends the step to the missed list. There it selects the missed subjects through
  // others_alt, in addition to the plain ones.
  const auto missed = FirstPartOf<act::step_t>(OneMotion({{0x4400001, {}}}).parts_missed);
  ASSERT_TRUE(missed);
  EXPECT_TRUE(missed->others_alt && missed->others);
  EXPECT_FALSE(missed->self || missed->others_multi);
  // This bit moves the step to the effective list and turns on others_multi; the user is not
  // selected there either.
  const auto effective = FirstPartOf<act::step_t>(OneMotion({{0x410001, {}}}).parts_effective);
  ASSERT_TRUE(effective);
  EXPECT_TRUE(effective->others_multi);
  EXPECT_FALSE(effective->self);
}

TEST_F(MotionSelection, AFadeWithoutSelectionBitsAppliesToEveryone) {
  const auto alpha = Made<act::alpha_t>(18);
  EXPECT_TRUE(alpha->self && alpha->others && alpha->others_alt && alpha->others_multi);
  const act::unit_selection_t all{alpha->self, alpha->others, alpha->others_alt, alpha->others_multi};
  // The user comes first and the subjects follow in their own order. Grouped by class they would
  // come as 1, 3, 2, 0.
  EXPECT_EQ(Units(all), (std::vector<act::unit_t*>{&action.user, Subject(0), Subject(1), Subject(2), Subject(3)}));
  // The low bits 0x15 are code 21, the scale. Its single selection bit names the user and so
  // replaces the default of everyone.
  const auto scale = Made<act::scale_t>(0x200015);
  EXPECT_TRUE(scale->self);
  EXPECT_FALSE(scale->others || scale->others_alt || scale->others_multi);
}

TEST_F(MotionSelection, TheEffectiveAndMissedSubjectsAreSelectedByTheirOwnFlags) {
  EXPECT_EQ(Units({false, false, false, true}), (std::vector<act::unit_t*>{Subject(0)}));
  EXPECT_EQ(Units({false, false, true, false}), (std::vector<act::unit_t*>{Subject(2)}));
}

}  // namespace parts_test
