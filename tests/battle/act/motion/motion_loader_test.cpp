// The "btMotion" reader: keys, variants and their fallback, the leading option and name, timing
// marks and the header, the lists an entry goes to, dropped entries, refused marks, and the
// process-wide motions read once from the data file.
#include <gtest/gtest.h>

#include <string>

#include "battle/act/motion/motion.h"
#include "battle/act/motion/motion_documents.h"
#include "platform/kernel/strings.h"
#include "support/program_folder.h"
#include "tlib/sys/log.h"

namespace motion_loader_test {

namespace act = tovrane::battle::act;
using motion_documents::Int;
using motion_documents::MotionBytes;
using motion_documents::OneMotion;
using motion_documents::PartCount;
using motion_documents::Read;
using motion_documents::Real;
using motion_documents::Text;

// These tests hand documents built in memory, or written to the data file, to the motion reader
// and inspect the map it returns, keyed by action and variant. Read and OneMotion return their own
// motions, while find_motion and load_motions answer from process-wide ones, which set_motions
// replaces and reset_motions drops; both fixtures therefore reset after each test. This code
// serves as the plain entry: it builds one part even without arguments, so counting parts shows
// where an entry went.
constexpr std::uint32_t kShake = 9;

// Keeps a missing motion, "(none)", apart from one without a name, "". The name's c_str() may be
// null, and building a std::string from null is undefined, hence the inner check.
std::string NameOf(const act::motion_t* motion) {
  return motion != nullptr ? std::string(motion->name.c_str() ? motion->name.c_str() : "") : "(none)";
}

class MotionLoader : public ::testing::Test {
 protected:
  // Motions installed by set_motions would otherwise still answer find_motion in later tests of
  // the same process.
  void TearDown() override { act::test::reset_motions(); }
};

// The fallback picks a whole variant and merges nothing. Kind 3 of action 7 has no variant and
// gets 0, while kind 5 gets its own although it holds no entries. Action 8 has no variant 0, so
// kind 4 finds nothing.
TEST_F(MotionLoader, VariantZeroServesEveryKindWithoutItsOwnAndAnOwnVariantHidesIt) {
  act::test::set_motions(Read(MotionBytes({{"7",
                                            {{"0", {{kShake, {}}}, "ALL"},
                                             {"5", {}, "OWN"}}},
                                           {"8", {{"3", {}, "ONLY3"}}}})));
  EXPECT_EQ(NameOf(act::find_motion(7, 0)), "ALL");
  EXPECT_EQ(NameOf(act::find_motion(7, 3)), "ALL");
  EXPECT_EQ(NameOf(act::find_motion(7, 5)), "OWN");
  EXPECT_EQ(PartCount(act::find_motion(7, 5)->parts), 0u) << "nothing of variant 0 shows through";
  EXPECT_EQ(NameOf(act::find_motion(8, 3)), "ONLY3");
  EXPECT_EQ(NameOf(act::find_motion(8, 4)), "(none)");
  EXPECT_EQ(NameOf(act::find_motion(9, 0)), "(none)");
}

// Leading space and a plus sign are accepted, so " +12" reads 12, and "4z" stops at the z and
// reads 4. A key without digits, such as "x", reads 0. Both "x" and "-0x9" thus name action 0, and
// their variants 4 and 0 must both survive there.
TEST_F(MotionLoader, KeysReadAsSignedDecimalsUpToTheFirstOtherCharacter) {
  const act::motion_map_t motions =
      Read(MotionBytes({{" +12", {{"-3", {}, "A"}}}, {"x", {{"4z", {}, "B"}}}, {"-0x9", {{"", {}, "C"}}}}));
  EXPECT_EQ(NameOf(motions.contains({12, -3}) ? &motions.at({12, -3}) : nullptr), "A");
  EXPECT_EQ(NameOf(motions.contains({0, 4}) ? &motions.at({0, 4}) : nullptr), "B");
  EXPECT_EQ(NameOf(motions.contains({0, 0}) ? &motions.at({0, 0}) : nullptr), "C") << "\"-0x9\" and \"\" read 0";
  EXPECT_EQ(motions.size(), 3u);
}

TEST_F(MotionLoader, TheLeadingNumberIsTheOptionsAndTheNextNonArrayTheName) {
  act::motion_map_t motions = Read(MotionBytes({{"1",
                                                 {{"0", {{kShake, {}}}, "SWING", true, 3},
                                                  {"1", {{kShake, {}}}, "", true, 5},
                                                  {"2", {{kShake, {}}}, "", false, 0}}}}));
  EXPECT_EQ(motions.at({1, 0}).options, 3);
  EXPECT_EQ(NameOf(&motions.at({1, 0})), "SWING");
  EXPECT_EQ(motions.at({1, 1}).options, 5);
  // MotionBytes writes no name here, so an array directly follows the number; it has to be read as
  // an entry and not be taken for the name.
  EXPECT_EQ(motions.at({1, 1}).name.length(), 0);
  EXPECT_EQ(PartCount(motions.at({1, 1}).parts), 1u);
  EXPECT_EQ(motions.at({1, 2}).options, 0);
  EXPECT_EQ(PartCount(motions.at({1, 2}).parts), 1u);
}

// Parts are grouped by mark and then by time. The 0.5 given with 0x200 holds for the two entries
// after it and is not carried over to 0x400, whose group lies at 0.0.
TEST_F(MotionLoader, AMarkSetsTheGroupOfTheEntriesAfterItAndAMarkWithoutTimeResetsItToZero) {
  const act::motion_t motion = OneMotion({{kShake, {}},
                                          {0x200, {Real(0.5)}},
                                          {kShake, {}},
                                          {kShake, {}},
                                          {0x400, {}},
                                          {kShake, {}},
                                          {0x800, {Text("x")}},
                                          {kShake, {}}});
  ASSERT_EQ(motion.parts.size(), 4u);
  EXPECT_EQ(motion.parts.at(0x100).at(0.0).size(), 1u) << "before any mark: the start at 0.0";
  EXPECT_EQ(motion.parts.at(0x200).at(0.5).size(), 2u);
  EXPECT_EQ(motion.parts.at(0x400).at(0.0).size(), 1u);
  EXPECT_EQ(motion.parts.at(0x800).at(0.0).size(), 1u) << "a time that is no number reads 0.0";
}

// The 0x80 entry is the header. It takes the mark and time in force where it stands, so in the
// first motion the later 0x200 does not move the end from 0x100 at 0.0. The flags keep the outcome
// bits without the header's own code: 0x30080 leaves 0x30000.
TEST_F(MotionLoader, TheHeaderRecordsTheCurrentMarkTimeAndOptionBits) {
  const act::motion_t early = OneMotion({{0x30080, {}}, {0x200, {Real(0.25)}}});
  EXPECT_EQ(early.end_mark, 0x100u);
  EXPECT_EQ(early.end_time, 0.0);
  EXPECT_EQ(early.end_flags, 0x30000u);
  const act::motion_t late = OneMotion({{0x1000, {Real(0.75)}}, {0x4000080, {}}});
  EXPECT_EQ(late.end_mark, 0x1000u);
  EXPECT_EQ(late.end_time, 0.75);
  EXPECT_EQ(late.end_flags, 0x4000000u);
}

// 0x30000 is 0x10000 with 0x20000, so that entry builds one part for the effective list and one
// for the untargeted list. 0x180000 holds both move bits and goes to the moved list, 0x100000
// alone to the unmoved one. 0x4080000 has an outcome bit beside its move bit, so it counts as
// missed and not as moved. Only the bare code reaches the main list.
TEST_F(MotionLoader, OutcomeBitsBuildOnePartPerListAndOnlyEntriesWithoutThemGoElsewhere) {
  const act::motion_t motion = OneMotion({{0x30000 | kShake, {Real(0.25)}},
                                          {0x180000 | kShake, {}},
                                          {0x100000 | kShake, {}},
                                          {0x4000000 | kShake, {}},
                                          {0x4080000 | kShake, {}},
                                          {kShake, {}}});
  EXPECT_EQ(PartCount(motion.parts_effective), 1u);
  EXPECT_EQ(PartCount(motion.parts_untargeted), 1u);
  EXPECT_EQ(PartCount(motion.parts_missed), 2u);
  EXPECT_EQ(PartCount(motion.parts_moved), 1u) << "0x80000 with 0x100000: moved only";
  EXPECT_EQ(PartCount(motion.parts_unmoved), 1u);
  EXPECT_EQ(PartCount(motion.parts), 1u);
  const act::part_ptr effective = motion.parts_effective.at(0x100).at(0.0).front();
  const act::part_ptr untargeted = motion.parts_untargeted.at(0x100).at(0.0).front();
  EXPECT_NE(effective, untargeted) << "two objects";
  // Both parts read the same single argument. If the second continued where the first stopped
  // reading, it would not find the 0.25.
  EXPECT_EQ(dynamic_cast<const act::shake_t&>(*effective).amplitude, 0.25f);
  EXPECT_EQ(dynamic_cast<const act::shake_t&>(*untargeted).amplitude, 0.25f) << "each from a fresh cursor";
}

TEST_F(MotionLoader, CodesWithoutPartClassBuildNothingAndLeaveTheReport) {
  const act::motion_t motion = OneMotion({{0, {}}, {6, {}}, {32, {}}, {0x10007, {}}, {0xFF, {}}});
  // 0x10007 carries the effective bit, so a part built from it would show up in that list and not
  // in the main one.
  EXPECT_EQ(PartCount(motion.parts) + PartCount(motion.parts_effective), 0u);
  EXPECT_FALSE(motion.needs_prepare || motion.has_valets_flash || motion.shows_damage);
}

TEST_F(MotionLoader, TheReportFollowsThePartsThatAskForIt) {
  EXPECT_TRUE(OneMotion({{1, {}}}).needs_prepare);
  EXPECT_TRUE(OneMotion({{14, {}}}).needs_prepare);
  EXPECT_TRUE(OneMotion({{2, {}}}).shows_damage);
  EXPECT_TRUE(OneMotion({{19, {}}}).has_valets_flash);
  // The same code asks for preparation with these arguments and does not without them, so the flag
  // has to gather over all parts and not follow the last one.
  const act::motion_t both = OneMotion({{5, {Int(1), Int(2), Int(0)}}, {5, {}}});
  EXPECT_TRUE(both.needs_prepare) << "a later part that answers false never clears the flag";
}

TEST_F(MotionLoader, MalformedMembersAndEntriesAreSkipped) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("1").Signed(4);                                     // an action that is no object
  doc.Key("2").OpenObject();
  doc.Key("0").Signed(1);                                     // a variant that is no array
  doc.Key("1").OpenArray().Close();                           // an empty variant
  // The 9 stands after the name, so it is neither the options nor an entry. The empty array builds
  // nothing, and the reader still goes on to the last array, which gives the one part.
  doc.Key("2").OpenArray().String("A").Signed(9).OpenArray().Close().OpenArray().Unsigned(kShake).Close().Close();
  doc.Close();
  const act::motion_map_t motions = Read(doc.Bytes());
  // An empty array leaves no motion at all, unlike a variant that has a name but no entries, which
  // is kept and hides variant 0.
  ASSERT_EQ(motions.size(), 1u);
  const act::motion_t& motion = motions.at({2, 2});
  EXPECT_EQ(NameOf(&motion), "A");
  EXPECT_EQ(motion.options, 0) << "a number after the name is an element like any other";
  EXPECT_EQ(PartCount(motion.parts), 1u);
}

TEST_F(MotionLoader, AnEntryWhoseCodeIsNoNumberIsAnEntryOfCodeZero) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("1").OpenObject().Key("0").OpenArray();
  // The text code reads as 0, which builds no part, and the entry after it must still be read.
  doc.OpenArray().String("x").Close();
  doc.OpenArray().Unsigned(kShake).Close();
  doc.Close().Close();
  const act::motion_map_t motions = Read(doc.Bytes());
  EXPECT_EQ(PartCount(motions.at({1, 0}).parts), 1u);
}

TEST_F(MotionLoader, AnythingButATaggedObjectGivesNoMotions) {
  EXPECT_TRUE(Read("").empty());
  EXPECT_TRUE(Read("not a tagged document at all").empty());
  // A well-formed document is refused as well when its root is an array.
  test_support::TaggedDocument array = test_support::TaggedDocument::Array();
  array.OpenArray().Unsigned(kShake).Close();
  EXPECT_TRUE(Read(array.Bytes()).empty());
  const std::string whole = MotionBytes({{"1", {{"0", {{kShake, {}}}, "A"}}}});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) Read(whole.substr(0, cut));  // cut short anywhere: no crash
}

// For the tests that need a program folder, either to read the log or to place a data file in it.
class MotionMarks : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The switch outlives the test, so its old value is kept for TearDown to put back.
    saved_switch_ = GetLogSwitch();
    SetLogSwitch(1);
  }
  void TearDown() override {
    SetLogSwitch(saved_switch_);
    // Drops motions read from this test's folder, so that no later test is answered from them.
    act::test::reset_motions();
    ProgramFolderTest::TearDown();
  }
  int saved_switch_ = 0;
};

// 0x600 is 0x200 and 0x400 together, which names no single moment. Everything after it is dropped
// until the next good mark, here 0x800, which starts again at its own time 0.0. The first shake
// under 0x200 and the last one remain.
TEST_F(MotionMarks, AMarkOfTwoMomentsIsLoggedAndSkippedWithItsEntries) {
  const act::motion_map_t motions = Read(MotionBytes({{"4",
                                                       {{"2",
                                                         {{0x200, {Real(0.5)}},
                                                          {kShake, {}},
                                                          {0x600, {Real(0.1)}},
                                                          {kShake, {}},
                                                          {0x20080, {}},
                                                          {0x800, {}},
                                                          {kShake, {}}},
                                                         ""}}}}));
  const act::motion_t& motion = motions.at({4, 2});
  ASSERT_EQ(motion.parts.size(), 2u);
  EXPECT_EQ(motion.parts.at(0x200).at(0.5).size(), 1u);
  EXPECT_EQ(motion.parts.at(0x800).at(0.0).size(), 1u);
  EXPECT_EQ(motion.end_mark, 0u) << "the header under the refused mark is dropped too";
  const std::string log = platform::Utf16ToUtf8(Log());
  EXPECT_NE(log.find("btMotion: motion 4 variant 2"), std::string::npos) << log;
}

TEST_F(MotionMarks, TheDataFileIsReadOnceAndKept) {
  WriteLoose("data/btMotion.dat", MotionBytes({{"3", {{"0", {{kShake, {}}}, "FIRST"}}}}));
  // Forgets any earlier read, so the find_motion below reads the file just written; the lookup
  // itself triggers the loading.
  act::test::reset_motions();
  EXPECT_EQ(NameOf(act::find_motion(3, 6)), "FIRST");
  WriteLoose("data/btMotion.dat", MotionBytes({{"3", {{"0", {}, "SECOND"}}}}));
  // The file now says SECOND, so a second read would show here.
  EXPECT_EQ(NameOf(act::find_motion(3, 0)), "FIRST");
  EXPECT_EQ(act::load_motions().size(), 1u);
}

TEST_F(MotionMarks, AMissingOrForeignDataFileLeavesNoMotions) {
  act::test::reset_motions();
  EXPECT_TRUE(act::load_motions().empty());
  WriteLoose("data/btMotion.dat", "plain text");
  // Without this the next call could answer from the first load and never look at the text file.
  act::test::reset_motions();
  EXPECT_TRUE(act::load_motions().empty());
}

}  // namespace motion_loader_test
