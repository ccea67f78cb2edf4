// System helpers: DPI, program paths, CRC-32, libraries, window-less timers.
#include "tlib/sys/system_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/window.h"

namespace {
TEST(SystemHelpers, HeadlessDpiIsUnscaled) {
  const dpi_t dpi = GetDpi(nullptr, nullptr);
  EXPECT_EQ(dpi.x, 96);
  EXPECT_EQ(dpi.y, 96);
  EXPECT_EQ(tovrane::sys::GetWindowDpiScale(nullptr).x, 1.0f);
}

// The DPI the platform reports, through the monitor or through a device context.
TEST(SystemHelpers, DpiIsTheDisplaysOwn) {
  platform::test::SetHeadlessScreen({1920, 1080, 144});
  const HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY);
  const dpi_t by_monitor = GetDpi(monitor, nullptr);
  const dpi_t by_screen = GetDpi(nullptr, nullptr);
  const dpi_scale_t scale = tovrane::sys::GetWindowDpiScale(nullptr);
  platform::test::SetHeadlessScreen({});
  EXPECT_EQ(by_monitor.x, 144);
  EXPECT_EQ(by_monitor.y, 144);
  EXPECT_EQ(by_screen.x, 144);
  EXPECT_EQ(scale.y, 1.5f);
  EXPECT_EQ(GetDpi(nullptr, nullptr).x, 96);
}

TEST(SystemHelpers, ProgramPathFolderAndName) {
  const std::u16string path = GetModulePath();
  const std::u16string folder = GetProgramFolder();
  EXPECT_EQ(std::u16string(GetProgramName()), u"test_tlib");  // no extension: the whole name
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(path.substr(0, folder.size() - 1), folder.substr(0, folder.size() - 1));
}

TEST(SystemHelpers, CrcOfZeroBlock) {
  const unsigned char zeros[128] = {};
  EXPECT_EQ(crc32_block128(zeros), 0xC2A8FA9Du);
}

TEST(SystemHelpers, SystemLibrariesOfWindowsAreAbsent) {
  EXPECT_EQ(load_system_library(u""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(load_system_library(u"d3d9.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(GetKernel32(), nullptr);
  EXPECT_EQ(SetDllDirectoryDynamic(""), 0);
  const HMODULE icu = load_icu_library();
  EXPECT_NE(icu, nullptr);
}

int calls = 0;
void count_and_remove(UINT_PTR id, void* context) {
  ++calls;
  *static_cast<UINT_PTR*>(context) = id;
  RemoveTimerCallback(id);  // allowed: the lock is not held during the call
}

TEST(SystemHelpers, TimerDispatchCallsTheRegisteredCallbackOnce) {
  UINT_PTR seen = 0;
  AddTimerCallback(77, &count_and_remove, &seen);
  DispatchTimerProc(nullptr, 0, 5, 0);
  EXPECT_EQ(calls, 0);
  DispatchTimerProc(nullptr, 0, 77, 0);
  DispatchTimerProc(nullptr, 0, 77, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 77u);
}
}  // namespace
