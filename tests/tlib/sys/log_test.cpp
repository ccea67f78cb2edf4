// The log file's bytes, the switch, and lines from several threads.
#include "tlib/sys/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"

namespace {
class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = platform::Utf8ToUtf16((dir_.path() / "zerin_1.log").string());
    SetLogPath(path_.c_str());
  }
  void TearDown() override {
    SetLogPath(nullptr);
    SetLogSwitch(1);
  }
  std::string Bytes() const {
    std::ifstream in(dir_.path() / "zerin_1.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The file as text, without its byte-order mark.
  std::u16string Text() const {
    const std::string bytes = Bytes();
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  test_support::TempDir dir_;
  std::u16string path_;
  platform::test::DebugOutputCapture debugger_;
};

TEST_F(Log, FileStartsWithByteOrderMarkAndLinesEndInCrLf) {
  WriteLog(u"ab", true);
  WriteLog(u"c", true);
  EXPECT_EQ(Bytes(), std::string("\xFF\xFE" "a\0b\0\r\0\n\0" "c\0\r\0\n\0", 16));
  EXPECT_EQ(debugger_.Text(), u"ab\r\nc\r\n");
}

TEST_F(Log, PartialLinesContinueAndLineEndAlone) {
  WriteLog(u"part", false);
  WriteLog(u"-rest", true);
  WriteLog(nullptr, true);
  EXPECT_EQ(Text(), u"part-rest\r\n\r\n");
}

TEST_F(Log, PrintfEntriesFormatAndEndTheirLine) {
  EXPECT_EQ(LogPrintfW(u"%s=%d", u"volume", 80), 0);
  LogPrintfA("%s: %s", "D3DTexture::Create", "E_FAIL");
  LogPrintfW(u"");
  DebugPrint("%S caf\xC3\xA9", u"\u65E5");
  EXPECT_EQ(Text(), u"volume=80\r\nD3DTexture::Create: E_FAIL\r\n\r\n\u65E5 caf\u00E9\r\n");
}

// The narrow entries read their line in the ANSI code page: wide arguments are converted into
// that code page, so they come back as they were.
TEST_F(Log, WideArgumentsOfAnsiEntriesKeepTheirCharacters) {
  const UINT saved = GetACP();
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  LogPrintfA("%S and %C", u"caf\u00E9", u'\u00FC');
  platform::SetAnsiCodePage(saved);
  EXPECT_EQ(Text(), u"caf\u00E9 and \u00FC\r\n");
}

TEST_F(Log, EmptyTextRules) {
  LogTextA("");
  LogLineA("");
  LogTextA("t");
  LogLineA("l");
  EXPECT_EQ(Text(), u"\r\ntl\r\n");
}

TEST_F(Log, SwitchGatesOnlyThePrintfEntriesAndTextLines) {
  SetLogSwitch(0);
  EXPECT_EQ(LogPrintfW(u"no %d", 1), 0);
  LogPrintfA("no");
  DebugPrint("no");
  LogTextA("no");
  LogLineA("no");
  EXPECT_TRUE(Bytes().empty());
  WriteLog(u"direct", true);
  WriteLogA(CP_THREAD_ACP, "narrow", true);
  EXPECT_EQ(Text(), u"direct\r\nnarrow\r\n");
  SetLogSwitch(1);
  {
    ScopedLogSilence quiet;
    EXPECT_EQ(GetLogSwitch(), 0);
  }
  EXPECT_EQ(GetLogSwitch(), 1);
}

TEST_F(Log, WithoutPathOnlyTheDebuggerHearsIt) {
  SetLogPath(nullptr);
  WriteLog(u"only debugger", true);
  EXPECT_TRUE(Bytes().empty());
  EXPECT_EQ(debugger_.Text(), u"only debugger\r\n");
}

TEST_F(Log, OverlongNarrowTextBecomesAnEmptyLine) {
  const std::string huge(300000, 'x');
  WriteLogA(CP_UTF8, huge.c_str(), true);
  WriteLogA(CP_UTF8, huge.c_str(), false);
  EXPECT_EQ(Text(), u"\r\n");
}

TEST_F(Log, TwoThreadsLoggingAtOnceLoseNoLine) {
  constexpr int kLines = 200;
  auto writer = [](const char16_t* tag) {
    for (int i = 0; i < kLines; ++i) LogPrintfW(u"%s line %03d", tag, i);
  };
  std::thread a(writer, u"A"), b(writer, u"B");
  a.join();
  b.join();
  const std::u16string text = Text();
  int lines = 0;
  for (std::size_t at = 0; (at = text.find(u"\r\n", at)) != std::u16string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 2 * kLines);
  EXPECT_NE(text.find(u"A line 199\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"B line 199\r\n"), std::u16string::npos);
  EXPECT_EQ(Bytes().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Bytes().find("\xFF\xFE", 2), std::string::npos);
}
}  // namespace
