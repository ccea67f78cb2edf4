// File mappings: views of a file's bytes, the refusals of what is not supported, and reads
// through a view of a file that shrank under it.
#include "platform/files/file_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

// View offsets have to be multiples of this size; the refusals below include an offset of 4096 for
// that reason.
constexpr std::size_t kPage = 65536;

// Gives each test its own folder, files with predictable bytes and short ways to open and map
// them.
class FileMappings : public ::testing::Test {
 protected:
  // Forced failures live outside the fixture, so one left set would reach the next test.
  void TearDown() override { platform::test::ClearFileFailures(); }
  // A file of `size` bytes, byte i being i * 7 (mod 256).
  std::filesystem::path Make(const char* name, std::size_t size) const {
    std::string bytes(size, '\0');
    // The cast keeps the low eight bits: byte 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    const std::filesystem::path path = dir_.path() / name;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Opens existing files and does not create them. Sharing both reading and writing lets other
  // handles to the same file stay open beside this one.
  static HANDLE Open(const std::filesystem::path& path, DWORD access = GENERIC_READ) {
    const std::u16string wide = platform::Utf8ToUtf16(path.string());
    return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  // A read-only view of the whole file; the handles are closed at once (the view keeps them).
  static const BYTE* MapWhole(const std::filesystem::path& path) {
    const HANDLE file = Open(path);
    // A maximum size of zero takes the file's present length, and zero bytes in MapViewOfFile
    // takes everything up to the mapping's end.
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping == nullptr) return nullptr;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    // Null when either call failed. Otherwise the caller owns the view and has to unmap it.
    return static_cast<const BYTE*>(view);
  }
  test_support::TempDir dir_;
};

TEST_F(FileMappings, AViewShowsTheFileAfterItsHandlesAreClosed) {
  const BYTE* view = MapWhole(Make("a.bin", 3 * kPage + 100));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 0);
  EXPECT_EQ(view[1], 7);
  // The last byte of the file: 99 * 7 = 693, which leaves 181; the three whole pages before it add
  // multiples of 256.
  EXPECT_EQ(view[3 * kPage + 99], static_cast<BYTE>((3 * kPage + 99) * 7));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address stopped being a view with the first call, so a second one is refused and does no
  // harm.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(FileMappings, AViewStartsAtItsOffsetAndSpansItsBytes) {
  const HANDLE file = Open(Make("a.bin", 3 * kPage));
  // The mapping ends at 2 * kPage + 10, short of the file's 3 * kPage, so the view's length must
  // come from the mapping and not from the file.
  const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 2 * kPage + 10, nullptr);
  ASSERT_NE(mapping, nullptr);
  const auto* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, kPage, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[1], static_cast<BYTE>((kPage + 1) * 7));
  // The view runs from kPage to 2 * kPage + 10 and so has kPage + 10 bytes; this is its last one,
  // with the value 9 * 7 = 63.
  EXPECT_EQ(view[kPage + 9], static_cast<BYTE>((2 * kPage + 9) * 7));
  EXPECT_TRUE(UnmapViewOfFile(view));
  CloseHandle(mapping);
  CloseHandle(file);
}

// What cannot be mapped, and the error it reports.
struct Refusal {
  const char* name;
  std::size_t file_size;
  // Sizes and offsets are the low halves; the test passes zero for the high ones.
  DWORD file_access, protect, max_size, view_access, view_offset;
  // Zero asks for everything from the offset to the end of the mapping.
  SIZE_T view_bytes;
  const char* failing_call;  // forced to fail, or null
  DWORD error;
};

// Takes the file helpers and the clean-up of forced failures from FileMappings and adds the table
// row as its parameter.
class RefusedMapping : public FileMappings, public ::testing::WithParamInterface<Refusal> {};

// One body serves both kinds of refusal: if the mapping is refused the view is not tried, and
// either way the view is null and the last error tells why.
TEST_P(RefusedMapping, FailsWithItsError) {
  const Refusal& c = GetParam();
  const HANDLE file = Open(Make("a.bin", c.file_size), c.file_access);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Set after the file is open, so the failure meets the mapping calls.
  if (c.failing_call) platform::test::FailFileCall(c.failing_call, ERROR_NOT_ENOUGH_MEMORY);
  const HANDLE mapping = CreateFileMappingW(file, nullptr, c.protect, 0, c.max_size, nullptr);
  const void* view = mapping ? MapViewOfFile(mapping, c.view_access, 0, c.view_offset, c.view_bytes) : nullptr;
  EXPECT_EQ(view, nullptr);
  // Read before the handles are closed, since a later call may replace the last error.
  EXPECT_EQ(GetLastError(), c.error);
  if (mapping) CloseHandle(mapping);
  CloseHandle(file);
}

// The Win32 values of PAGE_READWRITE and FILE_MAP_WRITE, needed here for requests that must be
// refused.
constexpr DWORD kPageReadWrite = 0x04;
constexpr DWORD kFileMapWrite = 0x0002;

// Each row departs from a working request in one respect. The view past the end, for example, asks
// for 65537 bytes from offset 65536 of a file of 131072 bytes, one byte too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMapping,
    ::testing::Values(
        Refusal{"empty file", 0, GENERIC_READ, PAGE_READONLY, 0, FILE_MAP_READ, 0, 0, nullptr, ERROR_FILE_INVALID},
        Refusal{"writable mapping", 100, GENERIC_READ | GENERIC_WRITE, kPageReadWrite, 0, FILE_MAP_READ, 0, 0, nullptr,
                ERROR_NOT_SUPPORTED},
        Refusal{"larger than the file", 100, GENERIC_READ, PAGE_READONLY, 200, FILE_MAP_READ, 0, 0, nullptr,
                ERROR_INVALID_PARAMETER},
        Refusal{"file open for writing only", 100, GENERIC_WRITE, PAGE_READONLY, 0, FILE_MAP_READ, 0, 0, nullptr,
                ERROR_ACCESS_DENIED},
        Refusal{"writable view", 100, GENERIC_READ, PAGE_READONLY, 0, kFileMapWrite, 0, 0, nullptr, ERROR_NOT_SUPPORTED},
        Refusal{"view off the granularity", 2 * kPage, GENERIC_READ, PAGE_READONLY, 0, FILE_MAP_READ, 4096, 0, nullptr,
                ERROR_MAPPED_ALIGNMENT},
        Refusal{"view past the end", 2 * kPage, GENERIC_READ, PAGE_READONLY, 0, FILE_MAP_READ, kPage, kPage + 1,
                nullptr, ERROR_ACCESS_DENIED},
        Refusal{"mapping forced to fail", 100, GENERIC_READ, PAGE_READONLY, 0, FILE_MAP_READ, 0, 0,
                "CreateFileMappingW", ERROR_NOT_ENOUGH_MEMORY},
        Refusal{"view forced to fail", 100, GENERIC_READ, PAGE_READONLY, 0, FILE_MAP_READ, 0, 0, "MapViewOfFile",
                ERROR_NOT_ENOUGH_MEMORY}),
    test_support::ByName());

// Carries the arguments of a copy through the single context pointer that CatchViewFaults hands
// on.
struct CopyJob {
  const BYTE* from;
  std::size_t bytes;
  BYTE* to;
};
// The read from the view happens inside memcpy, so a fault strikes in the middle of the guarded
// call and not in the test itself.
void CopyFromView(void* context) {
  const auto& job = *static_cast<CopyJob*>(context);
  std::memcpy(job.to, job.from, job.bytes);
}

TEST_F(FileMappings, ReadingPagesAFileLostUnderItsViewFailsInsteadOfCrashing) {
  const std::filesystem::path path = Make("a.bin", 4 * kPage);
  const BYTE* view = MapWhole(path);
  ASSERT_NE(view, nullptr);
  // The view still spans four pages of addresses, but just the first has file bytes behind it.
  std::filesystem::resize_file(path, kPage);  // as another program would
  BYTE copy[256];
  CopyJob lost{view + 3 * kPage, sizeof copy, copy};
  // Cleared so that the error checked below must have been set by the guard.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(platform::CatchViewFaults(CopyFromView, &lost));
  EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
  // Bytes 100 to 355 lie in the page that is left, so the same view still reads after a caught
  // fault; its first byte is 700 - 512 = 188.
  CopyJob kept{view + 100, sizeof copy, copy};
  EXPECT_TRUE(platform::CatchViewFaults(CopyFromView, &kept));
  EXPECT_EQ(copy[0], 700 % 256);
  // A guard inside a guard: the inner one catches the fault and the outer work goes on.
  struct Nested {
    CopyJob* lost;
    // Starts as true, so finding false afterwards proves that the inner call ran and failed.
    bool inner;
  } nested{&lost, true};
  // True is expected because the inner guard has already dealt with the fault and the outer
  // function returns normally.
  EXPECT_TRUE(platform::CatchViewFaults(
      [](void* context) {
        auto& n = *static_cast<Nested*>(context);
        n.inner = platform::CatchViewFaults(CopyFromView, n.lost);
      },
      &nested));
  EXPECT_FALSE(nested.inner);
  EXPECT_TRUE(UnmapViewOfFile(view));
}

TEST_F(FileMappings, ABusErrorOutsideAGuardStillEndsTheProcess) {
  const std::filesystem::path path = Make("a.bin", 2 * kPage);
  const BYTE* view = MapWhole(path);
  ASSERT_NE(view, nullptr);
  // The target is filled in below, once the buffer is declared.
  CopyJob kept{view, 16, nullptr};
  BYTE copy[16];
  kept.to = copy;
  ASSERT_TRUE(platform::CatchViewFaults(CopyFromView, &kept));  // the guard's handler is in place
  std::filesystem::resize_file(path, 0);
  // The statement runs in a child process, so the test itself survives and can unmap its view
  // afterwards.
  EXPECT_DEATH(
      {
        volatile BYTE lost = view[kPage];
        (void)lost;
      },
      "");
  UnmapViewOfFile(view);
}

}  // namespace
