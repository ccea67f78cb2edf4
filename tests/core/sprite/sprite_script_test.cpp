// The animation-script compiler: one table of scripts with the words and counts they compile to,
// and the limits that refuse a file.
#include "core/sprite/sprite_script.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using tovrane::CompileSpriteScript;
using Words = std::vector<std::uint16_t>;

// Compiles short animation scripts and compares the 16-bit words, frame count and total time with
// a table, then checks the limits separately. Float and Join put together the expected words,
// LoadSound stands in for the sound loader, and the short names here keep the rows readable. The
// compiler appends to a word list the caller owns, so each limit test that compiles again for a
// size check clears the list first.
constexpr std::uint16_t S = tovrane::kSpriteFrameTime, PAT = tovrane::kSpritePattern, M = tovrane::kSpriteMove,
                        PEND = tovrane::kSpritePatternEnd, EV = tovrane::kSpriteEventItem, SND = tovrane::kSpriteSoundItem;

// A 3D move stores each float as two words, low half first: -10.0f has the bits 0xC1200000 and
// becomes 0x0000, 0xC120.
Words Float(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(bits >> 16)};
}
Words Join(std::initializer_list<Words> parts) {
  Words out;
  for (const Words& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct CompileCase {
  const char* name;
  std::string script;
  bool is_3d;
  Words words;
  std::uint32_t frames;
  std::uint32_t total_ms;
};

class CompileTest : public ::testing::TestWithParam<CompileCase> {};

// "click" loads into slot 0; any other sound is missing.
int LoadSound(const std::string& name) { return name == "click" ? 0 : -1; }

// The list starts with one foreign word because blocks are appended to a shared list; even a
// script whose own words are discarded must leave that word in place.
TEST_P(CompileTest, CompilesToItsWordsAndCounts) {
  const CompileCase& c = GetParam();
  Words out = {0x1234};  // an earlier block stays as it is
  tovrane::SpriteAnimation counts;
  ASSERT_TRUE(CompileSpriteScript(c.script, c.is_3d, out, 1000, counts, LoadSound));
  EXPECT_EQ(out, Join({{0x1234}, c.words}));
  EXPECT_EQ(counts.frame_count, c.frames);
  EXPECT_EQ(counts.total_ms, c.total_ms);
}

// A frame lasts 20 ms until an s command changes it, so p1-4 gives 4 x 20 = 80 ms and s50p3,7-9
// gives 4 x 50 = 200 ms. Event letters count from a = 0, so x is 23 and z is 25. A discarded
// script loses its words but not its counts: s10p1,2!p3 stops at the exclamation mark with 2
// frames and 20 ms.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CompileTest,
    ::testing::Values(
        CompileCase{"PatternRange", "p1-4", false, {PAT, 1, 2, 3, 4, PEND}, 4, 80},
        CompileCase{"FrameTimeAndRangeFromPreviousCell", "s50p3,7-9", false, {S, 50, PAT, 3, 7, 8, 9, PEND}, 4, 200},
        CompileCase{"RangeFromTwo", "p2-5", false, {PAT, 2, 3, 4, 5, PEND}, 4, 80},
        CompileCase{"RangeFromPatternStart", "p-5", false, {PAT, 1, 2, 3, 4, 5, PEND}, 5, 100},
        CompileCase{"RangeDownwardsIsEmpty", "p6-3", false, {PAT, 6, PEND}, 1, 20},
        CompileCase{"DoubleMinusGivesNoFrames", "p2--3", false, {PAT, 2, PEND}, 1, 20},
        CompileCase{"TabEndsPatternAndNumberDiscards", "p1\t2", false, {}, 1, 20},
        CompileCase{"EventLetterInPattern", "p1a2", false, {PAT, 1, EV, 0, 2, PEND}, 2, 40},
        CompileCase{"LetterSEndsPattern", "p1s2", false, {PAT, 1, PEND, S, 2}, 1, 20},
        CompileCase{"UpperCaseCommands", "S30P1Z", false, {S, 30, PAT, 1, EV, 25, PEND}, 1, 30},
        CompileCase{"MoveIn2D", "m-10,4", false, {M, 0xFFF6, 4}, 0, 0},
        CompileCase{"MoveIn3DWithoutZ", "m-10,4", true, Join({{M}, Float(-10.0f), Float(4.0f), Float(0.0f)}), 0, 0},
        CompileCase{"MoveIn3DWithZ", "m1.5 2 -0.25", true, Join({{M}, Float(1.5f), Float(2.0f), Float(-0.25f)}), 0, 0},
        CompileCase{"EventXAfterCells", "p1,2x", false, {PAT, 1, 2, EV, 23, PEND}, 2, 40},
        CompileCase{"UnknownLetterDiscardsButKeepsCounts", "p1,2n", false, {}, 2, 40},
        CompileCase{"UnknownCharacterDiscardsButKeepsCounts", "s10p1,2!p3", false, {}, 2, 20},
        CompileCase{"FractionTruncates", "s12.5p1.9", false, {S, 12, PAT, 1, PEND}, 1, 12},
        CompileCase{"NegativeFrameTimeWraps", "s-1", false, {S, 0xFFFF}, 0, 0},
        CompileCase{"LoadedSoundWritesItsSlot", "p1(click)2", false, {PAT, 1, SND, 0, 2, PEND}, 2, 40},
        CompileCase{"MissingSoundWritesNothing", "p1(gone)2", false, {PAT, 1, 2, PEND}, 2, 40},
        CompileCase{"SoundWithoutCloseRunsToEnd", "p1(click", false, {PAT, 1, SND, 0, PEND}, 1, 20},
        CompileCase{"EmptyScript", "", false, {}, 0, 0}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.name); });

// 65279 is 0xFEFF, the last value a cell may have; 0xFF00 and up would read as control words. The
// range starts with valid cells, so the check has to hold inside a range too.
TEST(CompileLimits, ACellAmongTheControlWordsRefusesTheFile) {
  Words out;
  tovrane::SpriteAnimation counts;
  EXPECT_TRUE(CompileSpriteScript("p65279", false, out, 100, counts, nullptr));
  EXPECT_FALSE(CompileSpriteScript("p65280", false, out, 100, counts, nullptr));
  EXPECT_FALSE(CompileSpriteScript("p65270-65290", false, out, 100, counts, nullptr));
}

// The pattern word and its end word count towards the limit, so 62 cells fill 64 words. The 65000
// cells of the first script must be stopped before they are stored, not measured afterwards.
TEST(CompileLimits, OutputPastTheWordLimitRefusesTheFileWithoutGrowing) {
  Words out;
  tovrane::SpriteAnimation counts;
  EXPECT_FALSE(CompileSpriteScript("p-65000", false, out, 64, counts, nullptr));
  EXPECT_LE(out.size(), 64u);
  out.clear();
  EXPECT_TRUE(CompileSpriteScript("p1-62", false, out, 64, counts, nullptr));  // 64 words exactly
  EXPECT_EQ(out.size(), 64u);
}

// 400 digits are beyond the range of float and double, and converting such a value to an integer
// unchecked is undefined in C++. The 3D move still gives its full 7 words: the command and three
// floats of two words.
TEST(CompileLimits, HugeNumbersAreCutNotUndefined) {
  Words out;
  tovrane::SpriteAnimation counts;
  const std::string digits(400, '9');
  EXPECT_TRUE(CompileSpriteScript("s" + digits + "m" + digits + ",-" + digits, false, out, 100, counts, nullptr));
  out.clear();
  EXPECT_TRUE(CompileSpriteScript("m" + digits + "." + digits + ",1", true, out, 100, counts, nullptr));
  EXPECT_EQ(out.size(), 7u);
}

}  // namespace
