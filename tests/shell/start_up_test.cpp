// Start-up: the header's time line, the Direct3D 9 on 12 probe, and a whole start.
#include "shell/win_main.h"

#include <gtest/gtest.h>

#include "platform/debug_output.h"
#include "platform/library.h"
#include "shell/start_up/log_header.h"
#include "tlib/sys/system_helpers.h"

namespace {
const SYSTEMTIME kTime{2026, 12, 0, 13, 9, 5, 7, 0};

TEST(StartUp, TimeLineCarriesTheOffsetInHoursThenMinutes) {
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, true, 330), u"Time:            2026-12-13T09:05:07+05:30");
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, true, -210), u"Time:            2026-12-13T09:05:07-03:30");
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, true, 0), u"Time:            2026-12-13T09:05:07+00:00");
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, false, 0), u"Time:            2026-12-13T09:05:07Z");
}

void* create_on_12() { return nullptr; }

TEST(StartUp, Direct3D9On12IsAvailableOnlyWhenTheLibraryHasTheEntry) {
  EXPECT_FALSE(tovrane::shell::ProbeDirect3D9On12());
  platform::RegisterStandInModule(u"d3d9.dll", {{"Direct3DCreate9On12Ex", reinterpret_cast<FARPROC>(&create_on_12)}});
  EXPECT_TRUE(tovrane::shell::ProbeDirect3D9On12());
  platform::RegisterStandInModule(u"d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&create_on_12)}});
  EXPECT_FALSE(tovrane::shell::ProbeDirect3D9On12());
  platform::UnregisterStandInModule(u"d3d9.dll");
}

TEST(StartUp, WinMainWritesTheHeaderToTheDebuggerAndReturnsZero) {
  platform::test::DebugOutputCapture capture;
  char command_line[] = "";
  EXPECT_EQ(WinMain(reinterpret_cast<HINSTANCE>(1), nullptr, command_line, 1), 0);
  const std::u16string text = capture.Text();
  EXPECT_EQ(text.find(u"Time:            "), 0u);
  EXPECT_NE(text.find(u"ExecutePath:     " + std::u16string(GetProgramFolder()) + u"\r\n"), std::u16string::npos);
  EXPECT_EQ(ModuleInstance, reinterpret_cast<HINSTANCE>(1));
}
}  // namespace
