// The standard metrics record: 64 little-endian bytes; any other size is refused with a log line
// and gives zeros.
#include <fstream>

#include "gui/menu2/resources/standard_metrics.h"
#include "gui/menu2_fixture.h"
#include "support/test_names.h"

namespace {

using menu2_test::Menu2Test;

class StandardMetricsTest : public Menu2Test {
 protected:
  // Gives each whole four-byte field its own number, counted from 1, in its low byte: byte 0 is 1,
  // byte 24 is 7 and byte 60 is 16. A field read from the wrong offset then shows up as the wrong
  // number.
  void WriteRecord(const std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 4 <= size; i += 4) bytes[i] = static_cast<char>(i / 4 + 1);
    WriteLoose("data/mainFrame.dat", bytes);
  }
};

// The file rewritten after the first read changes nothing until the kept record is reset. Then the
// first, seventh and sixteenth fields read 1, 7 and 16, as WriteRecord numbered them.
TEST_F(StandardMetricsTest, TheProjectsRecordIsReadOnce) {
  const menu2::standard_metrics_t& m = menu2::GetStandardMetrics();
  EXPECT_EQ(m.corner_width, 8);
  EXPECT_EQ(m.corner_height, 8);
  EXPECT_EQ(m.left, 3);
  WriteRecord(64);
  EXPECT_EQ(menu2::GetStandardMetrics().corner_width, 8);
  menu2::test::ResetStandardMetrics();
  const menu2::standard_metrics_t& again = menu2::GetStandardMetrics();
  EXPECT_EQ(again.corner_width, 1);
  EXPECT_EQ(again.bar_across, 7);
  EXPECT_EQ(again.right_y, 16);
}

class StandardMetricsSizeTest : public StandardMetricsTest, public testing::WithParamInterface<int> {};

// The written fields are not zero, so zeros here mean that the record was refused as a whole and
// not read in part.
TEST_P(StandardMetricsSizeTest, AWrongSizeIsLoggedAndGivesZeros) {
  WriteRecord(static_cast<std::size_t>(GetParam()));
  const menu2::standard_metrics_t& m = menu2::GetStandardMetrics();
  EXPECT_EQ(m.corner_width, 0);
  EXPECT_EQ(m.right_y, 0);
  const std::string line = "error: mainFrame size error. 64 != " + std::to_string(GetParam());
  EXPECT_NE(Log().find(std::u16string(line.begin(), line.end())), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StandardMetricsSizeTest, testing::Values(63, 65),
                         [](const testing::TestParamInfo<int>& info) { return test_support::TestName(info.param); });

// Unlike a wrong size, a missing file is quiet: the metrics are zero and the size error is not
// logged.
TEST_F(StandardMetricsTest, AMissingFileGivesZerosWithoutALogLine) {
  std::filesystem::remove(program() / "data" / "mainFrame.dat");
  EXPECT_EQ(menu2::GetStandardMetrics().corner_height, 0);
  EXPECT_EQ(Log().find(u"mainFrame size error"), std::u16string::npos);
}

}  // namespace
