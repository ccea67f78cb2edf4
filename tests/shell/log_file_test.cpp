// Start-up leaves the log in the per-user folder: emptied, UTF-16LE with its byte-order
// mark, and the header lines in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/shell_fixture.h"
#include "support/temp_home.h"
#include "tlib/sys/log.h"

namespace {

// Runs WinMain up to its first frame in a temporary home folder and examines the log file it
// leaves. An old log is planted first, so that the emptying can be seen. The file is then read as
// raw bytes, decoded by hand and searched for the header lines. The log path buffer outlives a
// run, so it is cleared before the start and again after the file is read.
TEST(StartUpLog, WinMainLeavesTheEmptiedLogWithItsHeaderInTheUserFolder) {
  const test_support::TempHome home;
  const std::filesystem::path log = home.documents() / "HalvicorWorks" / "zerin_1" / "zerin_1.log";
  std::filesystem::create_directories(log.parent_path());
  std::ofstream(log, std::ios::binary) << "last run's lines";
  LogPathBuffer()[0] = 0;

  ASSERT_EQ(shell_test::RunWinMainUntilFirstFrame(), 0);

  std::ifstream in(log, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LogPathBuffer()[0] = 0;
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
  std::u16string text;
  // Starts behind the byte-order mark and joins two bytes, low one first: 0x54 0x00 becomes T. A
  // lone last byte is left out.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  EXPECT_EQ(text.find(u"last run"), std::u16string::npos);
  std::size_t previous = 0;
  for (const char16_t* line : {u"\r\nTime:            ", u"\r\nExecutePath:     ", u"\r\nWritePath:       ",
                               u"\r\nLogPath:         ", u"\r\nLocale           "}) {
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::u16string::npos) << std::string(line, line + 12);
    // previous starts at 0, so even the first header line must have text before it.
    EXPECT_GT(at, previous);
    previous = at;
  }
  // The paths a person reads are written with the host's separator.
  const std::string shown_log = log.string();
  const std::u16string log_line = u"\r\nLogPath:         " + std::u16string(shown_log.begin(), shown_log.end()) + u"\r\n";
  EXPECT_NE(text.find(log_line), std::u16string::npos);
  const std::size_t write_path = text.find(u"\r\nWritePath:       ");
  // The + 2 steps over the line break that opens the line, so the search finds the one that ends
  // it.
  const std::size_t write_end = text.find(u"\r\n", write_path + 2);
  EXPECT_EQ(text.substr(write_path, write_end - write_path).find(u'\\'), std::u16string::npos);
}

}  // namespace
