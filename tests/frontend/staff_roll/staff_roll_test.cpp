// A staff roll's file and timing: whole records only, the log lines of bad records, the times at
// which lines and pictures rise through the screen, a start before the music time, fixed
// pictures' fades and ends, and a roll without height.
#include "frontend/staff_roll/staff_roll.h"

#include <gtest/gtest.h>

#include <limits>

#include "frontend/staff_roll/staff_roll_fixture.h"
#include "support/golden_picture.h"

namespace staff_roll_test {
namespace {

using tovrane::frontend::CStaffRoll;
// The end time of a fixed picture that has no closing record.
constexpr double kLargest = std::numeric_limits<double>::max();

// The topmost row of the frame with a pixel brighter than `level` in every channel; -1 none.
int TopLitRow(const test_support::Picture& frame, const std::uint32_t level) {
  // Rows are searched from the top, so the first hit is the answer. A pixel counts only when its
  // three colours are all above the level, which passes over strongly coloured or dim ones.
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
      if (((p >> 16) & 0xFF) > level && ((p >> 8) & 0xFF) > level && (p & 0xFF) > level) return y;
    }
  return -1;
}

bool AllBlack(const test_support::Picture& frame) {
  for (const std::uint32_t p : frame.pixels)
    if ((p & 0xFFFFFF) != 0) return false;
  return true;
}

using StaffRollFile = StaffRollTest;

TEST_F(StaffRollFile, ReadsWholeRecordsOnly) {
  WriteRoll("two", {Value(srw::kStart, 0), Value(srw::kLastSpace, 0)});
  EXPECT_NE(ReadRoll("two"), nullptr) << "530 bytes";
  // Two records of 265 bytes and one byte more: the whole file is refused, not just the tail.
  WriteBytes("odd", 531);
  EXPECT_EQ(ReadRoll("odd"), nullptr);
  EXPECT_NE(LogText().find("SSRData load error(size:531 265)"), std::string::npos);
  // Zero is a multiple of 265 as well, so an empty file needs its own refusal.
  WriteBytes("empty", 0);
  EXPECT_EQ(ReadRoll("empty"), nullptr);
  EXPECT_EQ(ReadRoll("missing"), nullptr);
  EXPECT_NE(LogText().find("SSRData load error(size:0 265)"), std::string::npos);
  // The size is a whole number of records, so the record limit alone makes this one fail.
  WriteBytes("huge", (tovrane::frontend::kStaffRecordLimit + 1) * srw::kRecordSize);
  EXPECT_EQ(ReadRoll("huge"), nullptr);
}

TEST_F(StaffRollFile, ReadsTheTextUpToItsTerminatorWithinItsField) {
  // A text of 256 characters fills its field and leaves no room for a terminator, so reading must
  // stop at the field's end.
  std::vector<std::uint8_t> bytes = srw::WriteRecords({Line(3, std::string(256, 'w'))});
  const tovrane::frontend::StaffRecord whole = tovrane::frontend::read_staff_record(bytes.data());
  EXPECT_EQ(whole.type, 13);
  EXPECT_EQ(whole.align, 'C');
  EXPECT_EQ(whole.text, std::string(256, 'w'));
  // The negative value shows that the field is read as signed, and the short text that reading
  // stops at the terminator.
  bytes = srw::WriteRecords({{101, -7, 'L', "ab"}});
  const tovrane::frontend::StaffRecord short_text = tovrane::frontend::read_staff_record(bytes.data());
  EXPECT_EQ(short_text.value, -7);
  EXPECT_EQ(short_text.text, "ab");
}

TEST_F(StaffRollFile, LogsBadRecordsAndKeepsTheRest) {
  WritePicture("here", 8, 8, 0xFFFFFFFFu);
  // The roll mixes good records with a bad alignment letter, a picture without a file, type 7 and
  // a second closing record. Reading must still succeed and keep what is usable.
  WriteRoll("bad", {Value(srw::kStart, 0), Value(srw::kDuration, 1000), Line(3, "odd", 'Q'), Line(3, "left", 'L'),
                    Picture(srw::kScrollingCentre, "nothing"), Picture(srw::kScrollingLeft, "here"), Value(7, 0),
                    Value(srw::kLastSpace, 0), Value(srw::kLastSpace, 10)});
  const std::unique_ptr<CStaffRoll> roll = ReadRoll("bad");
  ASSERT_NE(roll, nullptr);
  const std::string log = LogText();
  EXPECT_NE(log.find("font pos err(Q)"), std::string::npos) << log;
  EXPECT_NE(log.find("staffroll visual load error(nothing)"), std::string::npos) << log;
  EXPECT_NE(log.find("EndingData Error!"), std::string::npos) << log;
  EXPECT_NE(log.find("font time error("), std::string::npos) << "the second closing record does not add up";
  ASSERT_EQ(roll->pending_texts.size(), 2u);
  EXPECT_EQ(roll->pending_texts[0].x, 0) << "a bad letter leaves the line at 0";
  EXPECT_EQ(roll->pending_texts[1].x, 10) << "left + margin";
  ASSERT_EQ(roll->pending_pictures.size(), 1u) << "the missing picture is skipped";
  EXPECT_EQ(roll->pending_pictures[0].x, 10);
  // Start 0 plus duration 1000; the second closing record, with its 10 pixels, does not move the
  // end.
  EXPECT_EQ(roll->end_time, 1000.0) << "the first closing record ended the roll";
}

TEST_F(StaffRollFile, PlacesLinesAndPicturesByTheirAlignment) {
  WritePicture("wide", 100, 20, 0xFFFFFFFFu);
  WriteRoll("places", {Line(2, "centre", 'C'), Line(2, "right", 'R'), Picture(20, "wide"), Picture(22, "wide"),
                       Picture(23, "wide"), Picture(24, "wide"), Picture(25, "wide"), Value(srw::kLastSpace, 0)});
  const std::unique_ptr<CStaffRoll> roll = ReadRoll("places");
  ASSERT_NE(roll, nullptr);
  ASSERT_EQ(roll->pending_texts.size(), 2u);
  const int centre = roll->pending_texts[0].x, right = roll->pending_texts[1].x;
  // Text widths depend on the font, so these are ranges. A centred line must begin left of the
  // middle at 640, and a right-aligned one before the margin at 1270.
  EXPECT_GT(centre, 500);
  EXPECT_LT(centre, 640);
  EXPECT_GT(right, 1000);
  EXPECT_LT(right, 1270);
  std::vector<int> xs;
  for (const auto& picture : roll->pending_pictures) xs.push_back(picture.x);
  // The picture is 100 wide on a screen of 1280. Centred gives (1280 - 100) / 2 = 590, and type 22
  // keeps the 10-pixel margin: 1280 - 100 - 10 = 1170. Types 24 and 25 sit right at the edges, at
  // 0 and 1180.
  EXPECT_EQ(xs, (std::vector<int>{590, 1170, 590, 0, 1180}));
}

TEST_F(StaffRollFile, LinesRiseTwoScreenHeightsOverTheirTime) {
  WritePicture("block", 40, 40, 0xFFFFFFFFu);
  // A roll that is never read gives the line height, so the closing space can fill the total up to
  // 1440 pixels whatever the font measures.
  auto probe = std::make_unique<CStaffRoll>();
  const double line = probe->line_heights[3];
  ASSERT_GT(line, 0.0);
  probe.reset();
  // Start 0, 60 seconds, 1440 pixels in all.
  WriteRoll("timing", {Value(srw::kStart, 0), Value(srw::kDuration, 60000), Picture(srw::kScrollingCentre, "block"),
                       Line(3, "first"), Value(srw::kLastSpace, 1440 - static_cast<int>(line))});
  std::unique_ptr<CStaffRoll> roll = ReadRoll("timing");
  ASSERT_NE(roll, nullptr);
  ASSERT_EQ(roll->pending_texts.size(), 1u);
  // The scrolling picture before the line takes up no height, so both start at 0.
  EXPECT_EQ(roll->pending_texts[0].start_time, 0.0);
  // The line travels 1440 pixels, two screen heights, and this roll moves 1440 pixels in its 60000
  // ms, so the line is under way for the whole roll.
  EXPECT_EQ(roll->pending_texts[0].end_time, 60000.0);
  EXPECT_EQ(roll->end_time, 60000.0);
  // The picture's top row: the bottom edge at the start, a quarter of the way up 1440 pixels at
  // a quarter of the time, the top at half time, gone by the end.
  for (const auto& [ms, row] : std::vector<std::pair<std::uint32_t, int>>{{0, -1}, {15000, 360}, {30000, 0}}) {
    music_ms_ = ms;
    EXPECT_FALSE(DrawRoll(*roll));
    EXPECT_EQ(TopLitRow(Frame(), 200), row) << ms;
  }
  music_ms_ = 60000;
  // The two ends differ by design of the checks: at exactly 60000 the line and picture are already
  // gone, while the roll is finished only after that time.
  EXPECT_FALSE(DrawRoll(*roll)) << "not past its end yet";
  EXPECT_TRUE(roll->active_texts.empty()) << "the line left at its end time";
  EXPECT_TRUE(roll->active_pictures.empty());
  music_ms_ = 60001;
  EXPECT_TRUE(DrawRoll(*roll));
}

TEST_F(StaffRollFile, AStartBeforeTheMusicTimeStartsAtOnceAndShortensTheRoll) {
  // The music time must be set before reading, because the roll fixes its start while it is read.
  music_ms_ = 3000;
  WriteRoll("late", {Value(srw::kStart, 0), Value(srw::kDuration, 60000), Value(srw::kSpace, 100), Line(3, "late"),
                     Value(srw::kLastSpace, 100)});
  const std::unique_ptr<CStaffRoll> roll = ReadRoll("late");
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->music_start, 3000u);
  // The total is the 100 pixels before the line, the line itself and the 100 after it. With a line
  // of 40 pixels it would be 240, and the line would start at 57000 * 100 / 240 = 23750 ms.
  const double total = 200.0 + roll->line_heights[3];
  EXPECT_DOUBLE_EQ(roll->pending_texts[0].start_time, 57000.0 * 100.0 / total);
  // The 3000 ms already played come off the duration of 60000, so the remaining records are
  // squeezed into 57000.
  EXPECT_EQ(roll->end_time, 57000.0);
}

TEST_F(StaffRollFile, FixedPicturesFadeInAndOutUntilTheirClosingRecord) {
  WritePicture("sign", 64, 32, 0xFFFFFFFFu);
  WritePicture("other", 8, 8, 0xFFFFFFFFu);
  WriteRoll("fixed",
            {Value(srw::kStart, 0), Value(srw::kDuration, 10000), Picture(srw::kFixedCentre, "sign", 1000),
             Picture(srw::kFixedLeft, "other", 0), Value(srw::kSpace, 500), Picture(srw::kFixedEnd, "nobody", 9),
             Picture(srw::kFixedEnd, "sign", 2000), Value(srw::kLastSpace, 500)});
  std::unique_ptr<CStaffRoll> roll = ReadRoll("fixed");
  ASSERT_NE(roll, nullptr);
  ASSERT_EQ(roll->pending_pictures.size(), 2u);
  const auto& sign = roll->pending_pictures[0];
  // The roll is 1000 pixels high and lasts 10000 ms. The closing record comes after 500 of them,
  // so the sign ends at 5000 ms.
  EXPECT_EQ(sign.end_time, 5000.0);
  // A closing record finds its picture by name and brings the fade-out time: 2000 ms, so the
  // fading begins at 3000.
  EXPECT_EQ(sign.fade_out, 2000.0);
  const auto& other = roll->pending_pictures[1];
  EXPECT_EQ(other.end_time, kLargest) << "no closing record: it stays";
  EXPECT_EQ(other.fade_out, 0.0) << "the unmatched closing record changed nothing";

  // The sign is drawn at the top, inside its edge pixel: half faded in, whole, fading out.
  const auto sign_pixel = [this] { return Frame().pixels[static_cast<std::size_t>(10 * 1280 + 640)] & 0xFF; };
  // At 500 the sign is halfway through its 1000 ms fade-in. At 4000 it has 1000 of the 2000 ms
  // fade-out left, which is half again.
  for (const auto& [ms, level] :
       std::vector<std::pair<std::uint32_t, std::uint32_t>>{{500, 127}, {2000, 255}, {4000, 127}}) {
    music_ms_ = ms;
    DrawRoll(*roll);
    EXPECT_NEAR(sign_pixel(), level, 1) << ms;
  }
  const test_support::Picture frame = Frame();
  EXPECT_EQ(frame.pixels[640] & 0xFF, 0u) << "the picture's edge row is left out";
  // The end time itself no longer shows the picture.
  music_ms_ = 5000;
  DrawRoll(*roll);
  EXPECT_EQ(sign_pixel(), 0u) << "ended";
  ASSERT_EQ(roll->active_pictures.size(), 1u);
  music_ms_ = 10001;
  EXPECT_TRUE(DrawRoll(*roll));
  EXPECT_EQ(roll->active_pictures.size(), 1u) << "the unclosed picture stays to the end";
}

TEST_F(StaffRollFile, ARollWithoutHeightEndsAfterItsDurationWithoutScrolling) {
  WritePicture("block", 40, 40, 0xFFFFFFFFu);
  // The picture adds no height and the closing space is 0, so the total is 0 and there is no
  // distance to divide the duration by.
  WriteRoll("flat", {Value(srw::kStart, 1000), Value(srw::kDuration, 5000), Picture(srw::kScrollingCentre, "block"),
                     Value(srw::kLastSpace, 0)});
  std::unique_ptr<CStaffRoll> roll = ReadRoll("flat");
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->end_time, 6000.0);
  // Before the start, at the start, midway and exactly at the end at 6000: the picture must not
  // appear and the roll must not finish early.
  for (const std::uint32_t ms : {0u, 1000u, 3000u, 6000u}) {
    music_ms_ = ms;
    EXPECT_FALSE(DrawRoll(*roll)) << ms;
    EXPECT_TRUE(AllBlack(Frame())) << ms;
  }
  music_ms_ = 6001;
  EXPECT_TRUE(DrawRoll(*roll));
}

}  // namespace
}  // namespace staff_roll_test
