/*
 * Checks the answers about the Windows version, memory, drives, processors and the operating
 * system text. Real machine values vary, so those tests check relations, such as free not
 * exceeding total, while the emulated version and drive letters are compared exactly. Tests that
 * narrow the thread's affinity or hide the system text put the state back themselves, as there is
 * no fixture to do it.
 */
#include "platform/kernel/system_info.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SystemInfo, VersionIsNt10Build22000) {
  OSVERSIONINFOEXA version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwMajorVersion, 10u);
  EXPECT_EQ(version.dwMinorVersion, 0u);
  EXPECT_EQ(version.dwBuildNumber, 22000u);
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Callers state the record size so that the call knows how much it may write; four bytes fit no
  // version record.
  version.dwOSVersionInfoSize = 4;
  EXPECT_FALSE(GetVersionExA(&version));
}

TEST(SystemInfo, MemoryNeedsTheRecordSize) {
  MEMORYSTATUSEX status{};
  // The braces set dwLength to 0, so the first call must fail until the size is filled in.
  EXPECT_FALSE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_GT(status.ullTotalPhys, 0u);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
}

TEST(SystemInfo, TheRootFileSystemIsDriveC) {
  // Bit 0 stands for A, so C is bit 2 and the mask is 4.
  EXPECT_EQ(GetLogicalDrives(), 1u << 2);
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_NO_ROOT_DIR);
  ULARGE_INTEGER total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", nullptr, &total, &free));
  EXPECT_GE(total.QuadPart, free.QuadPart);
  // Starts with a letter, so that the zero below proves the call wrote an empty string as well as
  // returning 0.
  char windows[8] = {'x'};
  EXPECT_EQ(GetSystemWindowsDirectoryA(windows, 8), 0u);
  EXPECT_EQ(windows[0], 0);
}

TEST(SystemInfo, ProcessorCoresAndAffinity) {
  DWORD length = 0;
  // The first call passes no buffer and learns the length in bytes; dividing by the entry size
  // gives the number of entries for the second.
  EXPECT_FALSE(GetLogicalProcessorInformation(nullptr, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_GE(length, sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  EXPECT_TRUE(GetLogicalProcessorInformation(entries.data(), &length));
  EXPECT_EQ(entries[0].Relationship, RelationProcessorCore);
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_NE(process, 0u);
  // No bit of the process mask may lie outside the system mask.
  EXPECT_EQ(process & ~system, 0u);
  // x & (~x + 1) keeps the lowest set bit, for example 1100 gives 0100, so the thread is tied to
  // one processor the process may use. The call returns the old mask, which is needed to undo
  // this.
  const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process & (~process + 1));
  EXPECT_EQ(previous, process);
  EXPECT_NE(SetThreadAffinityMask(GetCurrentThread(), previous), 0u);
}

TEST(SystemInfo, UsableProcessorsFollowTheAffinity) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_GE(platform::UsableProcessorCount(), 1);
  // The count may be lower than the number of bits in the mask, so only the upper bound is
  // checked.
  EXPECT_LE(platform::UsableProcessorCount(), __builtin_popcountll(process));
  const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process & (~process + 1));
  EXPECT_EQ(platform::UsableProcessorCount(), 1);
  // Without this, later tests on the same thread would stay on one processor.
  SetThreadAffinityMask(GetCurrentThread(), previous);
}

TEST(SystemInfo, QuotasRoundUpToWholeProcessors) {
  // Quota divided by period, rounded up: 150000 / 100000 is 1.5 and gives 2, while a half gives 1.
  // A result of 0 means no limit is known, as for a negative quota or a period of 0.
  EXPECT_EQ(platform::ProcessorsOfQuota(200000, 100000), 2);
  EXPECT_EQ(platform::ProcessorsOfQuota(150000, 100000), 2);
  EXPECT_EQ(platform::ProcessorsOfQuota(50000, 100000), 1);
  EXPECT_EQ(platform::ProcessorsOfQuota(-1, 100000), 0);  // no quota
  EXPECT_EQ(platform::ProcessorsOfQuota(100000, 0), 0);
}

TEST(SystemInfo, OperatingSystemTextCanBeAbsent) {
  platform::OperatingSystemText text;
  platform::test::SetOperatingSystemTextAbsent(true);
  EXPECT_FALSE(platform::ReadOperatingSystemText(&text));
  // The switch outlasts the call, so it is turned off before the text is read for real.
  platform::test::SetOperatingSystemTextAbsent(false);
  EXPECT_TRUE(platform::ReadOperatingSystemText(&text));
  EXPECT_FALSE(text.version.empty());
}
