// Files: dispositions, share modes, reads and writes, searches, moves, faults.
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "support/process_limits.h"
#include "support/temp_home.h"

namespace {
// Each test works in a temporary folder of its own. It makes and inspects files with the standard
// library through Write and Read, and calls the file functions under test on the same files, so
// the two sides check each other.
class Files : public ::testing::Test {
 protected:
  // Forced failures outlast a test unless they are cleared here.
  void TearDown() override { platform::test::ClearFileFailures(); }
  std::u16string Path(const char* name) const { return platform::Utf8ToUtf16((dir_.path() / name).string()); }
  // The same path spelled with backslashes, as the engine spells it.
  std::u16string EnginePath(const char* name) const {
    // Every slash is turned, including those of the temporary folder's path, so the called
    // function has to translate the whole path.
    std::u16string path = Path(name);
    for (char16_t& c : path)
      if (c == u'/') c = u'\\';
    return path;
  }
  // The stream closes at the end of the statement, so no handle stays open to disturb the calls
  // that follow.
  void Write(const char* name, const std::string& text) const { std::ofstream(dir_.path() / name) << text; }
  std::string Read(const char* name) const {
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // also shows that the file is there.
    std::ifstream in(dir_.path() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  test_support::TempDir dir_;
};

// Takes one name through the dispositions in turn. Each step depends on what the one before left
// on disk: nothing, then a file of five bytes, then an empty one.
TEST_F(Files, DispositionsCreateOpenAndTruncate) {
  const std::u16string name = Path("a.bin");
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  // OPEN_ALWAYS succeeds and still reports through the last error that the file was there, so the
  // code must be read before another call.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(file, &size));
  // The five bytes written earlier are kept: opening this way does not truncate.
  EXPECT_EQ(size.QuadPart, 5);
  CloseHandle(file);
  file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_TRUE(GetFileSizeEx(file, &size));
  // CREATE_ALWAYS emptied the existing file, from five bytes to none.
  EXPECT_EQ(size.QuadPart, 0);
  CloseHandle(file);
  // CREATE_ALWAYS makes a missing file but not a missing folder, and the error names the path
  // rather than the file.
  const std::u16string missing_folder = Path("none/x.bin");
  EXPECT_EQ(CreateFileW(missing_folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, ReadSeekAppendAndEndOfFile) {
  Write("t.txt", "0123456789");
  const std::u16string name = EnginePath("t.txt");
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER move{}, position{};
  // Three back from the end of ten bytes is position 7, so a read of eight bytes gets just the
  // three that are left.
  move.QuadPart = -3;
  EXPECT_TRUE(SetFilePointerEx(file, move, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, 7);
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, buffer, 8, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "789");
  // Reading at the end is a success with zero bytes, not an error; callers detect the end by the
  // count.
  EXPECT_TRUE(ReadFile(file, buffer, 8, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // From position 10 this would lead to -10, before the start of the file.
  move.QuadPart = -20;
  EXPECT_FALSE(SetFilePointerEx(file, move, &position, FILE_CURRENT));
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // SetEndOfFile cuts at the current position, so the seek to 4 has to come first; of the ten
  // digits, four remain.
  move.QuadPart = 4;
  SetFilePointerEx(file, move, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_TRUE(FlushFileBuffers(file));
  CloseHandle(file);
  EXPECT_EQ(Read("t.txt"), "0123");
}

TEST_F(Files, ShareModesAreHonouredBetweenHandles) {
  Write("s.txt", "x");
  const std::u16string name = Path("s.txt");
  // Lets others read beside it but not write, which is what refuses the second writer below.
  HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Sharing is checked both ways: the reader must itself allow writing, because a writer is
  // already open.
  HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  CloseHandle(writer);
  // Same request as the refused one. It succeeds now because the first writer's claim ended when
  // its handle was closed.
  writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
}

TEST_F(Files, DiskFullMakesAShortWrite) {
  const std::u16string name = Path("full.bin");
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Set after the file is created, so the limit of three bytes meets the write alone.
  platform::test::SetDiskSpace(3);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(file, "abcdef", 6, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  // The call fails, yet the count tells how much went in: three of the six bytes, which are found
  // in the file afterwards.
  EXPECT_EQ(written, 3u);
  CloseHandle(file);
  EXPECT_EQ(Read("full.bin"), "abc");
}

TEST_F(Files, CopyKeepsTheLastWriteTimeAndIsCutShortOnAFullDisk) {
  Write("source", "abcdef");
  // Longer than the source, so a copy that failed to cut the old contents would leave "xt" at the
  // end.
  Write("target", "old text");
  // Thirty hours back, so a time kept from the source cannot be confused with the moment of the
  // copy.
  const std::filesystem::file_time_type stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(30);
  std::filesystem::last_write_time(dir_.path() / "source", stamp);
  // The last argument set to TRUE forbids replacing an existing target.
  EXPECT_FALSE(CopyFileW(Path("source").c_str(), Path("target").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(CopyFileW(Path("source").c_str(), Path("target").c_str(), FALSE));
  EXPECT_EQ(Read("target"), "abcdef");
  EXPECT_EQ(std::filesystem::last_write_time(dir_.path() / "target"), stamp);
  // Emptying the target before reading the source would lose the contents here, since both are one
  // file.
  EXPECT_FALSE(CopyFileW(Path("source").c_str(), Path("source").c_str(), FALSE)) << "never emptied onto itself";
  EXPECT_EQ(Read("source"), "abcdef");

  // Four of the source's six bytes fit. The target is not restored after the failure, so a caller
  // cannot count on its old contents.
  platform::test::SetDiskSpace(4);
  EXPECT_FALSE(CopyFileW(Path("source").c_str(), Path("target").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(Read("target"), "abcd") << "written in place as far as it fitted";
}

TEST_F(Files, InjectedFailureAfterSomeSuccesses) {
  // The last number is how many calls succeed before the failure starts: the first move works and
  // the second is refused.
  platform::test::FailFileCall("MoveFileExW", ERROR_ACCESS_DENIED, 1);
  Write("m1", "1");
  Write("m2", "2");
  EXPECT_TRUE(MoveFileExW(Path("m1").c_str(), Path("n1").c_str(), 0));
  EXPECT_FALSE(MoveFileExW(Path("m2").c_str(), Path("n2").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, InjectedFailureForACountOfCallsThenCallsWorkAgain) {
  // One call goes through, the next two fail, and after that the calls work again: d1 is deleted,
  // d2 and d3 are refused, d4 is deleted.
  platform::test::FailFileCall("DeleteFileW", ERROR_SHARING_VIOLATION, 1, 2);
  for (const char* name : {"d1", "d2", "d3", "d4"}) Write(name, "x");
  EXPECT_TRUE(DeleteFileW(Path("d1").c_str()));
  EXPECT_FALSE(DeleteFileW(Path("d2").c_str()));
  EXPECT_FALSE(DeleteFileW(Path("d3").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(DeleteFileW(Path("d4").c_str()));
  // The refused call left d3 in place, so it can be deleted now.
  EXPECT_TRUE(DeleteFileW(Path("d3").c_str()));
}

TEST_F(Files, MoveReplacesOnlyWhenAsked) {
  Write("from", "new");
  Write("to", "old");
  // Without the replace flag an existing target makes the move fail, and the source has to stay,
  // as the next move uses it again.
  EXPECT_FALSE(MoveFileExW(Path("from").c_str(), Path("to").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(Path("from").c_str(), Path("to").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("to"), "new");
  // A move leaves nothing under the old name.
  EXPECT_EQ(GetFileAttributesW(Path("from").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Matching ignores case, so A.PAK is found by a pattern in small letters. The pattern must cover
// the whole name, which leaves out d.pak.bak.
TEST_F(Files, FindWithWildcardsInFoldedOrder) {
  for (const char* name : {"b.pak", "A.PAK", "c.txt", "d.pak.bak"}) Write(name, "x");
  std::u16string pattern = EnginePath("*.pak");
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // FindFirstFileW has already delivered the first match, so the list starts with it and the loop
  // adds the others.
  std::vector<std::u16string> names{data.cFileName};
  while (FindNextFileW(search, &data)) names.push_back(data.cFileName);
  // Tells the normal end of a search from a real failure, as FindNextFileW returns false for both.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A.PAK", u"b.pak"}));
  // The question mark stands for one character, here the c.
  pattern = EnginePath("?.txt");
  search = FindFirstFileW(pattern.c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"c.txt");
  EXPECT_EQ(data.nFileSizeLow, 1u);
  FindClose(search);
  pattern = EnginePath("*.none");
  // With no match there is no search handle, and so nothing to close.
  EXPECT_EQ(FindFirstFileW(pattern.c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, DirectoriesAttributesAndTempNames) {
  const std::u16string folder = Path("sub");
  EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  WCHAR temp[MAX_PATH];
  // A number of zero lets the function pick one and create the file itself. Three characters of
  // the prefix are used, so "zerin" gives a name with "zer".
  const UINT number = GetTempFileNameW(folder.c_str(), u"zerin", 0, temp);
  EXPECT_NE(number, 0u);
  EXPECT_NE(std::u16string(temp).find(u"zer"), std::u16string::npos);
  EXPECT_TRUE(PathFileExistsW(temp));
  // The temporary file is still inside, so the folder can be removed only after it is deleted.
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileW(temp));
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
  const std::u16string nested = Path("x/y/z");
  // Makes x, x/y and x/y/z in one call, and returns an error code, so zero means success here.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, nested.c_str(), nullptr), 0);
  EXPECT_TRUE(PathIsDirectoryW(nested.c_str()));
}

TEST_F(Files, LastWriteTimeIsAFileTime) {
  Write("t", "x");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Path("t").c_str(), GetFileExInfoStandard, &data));
  // A FILETIME comes as two 32-bit halves; the high one must be widened before the shift or its
  // bits would be lost.
  const auto ticks = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  // After 2020-01-01 in 100 ns since 1601.
  EXPECT_GT(ticks, 132223104000000000ull);
}
}  // namespace

namespace {
// The change count stands through reads and moves after every call that may change a file.
TEST_F(Files, ChangeCountMovesAfterEveryChangeAndNeverForReads) {
  const std::u16string name = Path("counted.bin"), moved = Path("moved.bin"), copy = Path("copy.bin");
  // The starting value does not matter, as the test looks only at whether the count moved.
  std::uint64_t count = platform::FileChangeCount();
  // Each call also takes the present count as the new base, so a result covers just the steps
  // since the previous call. Leaving one out would blame its change on the next step.
  const auto changed = [&count] {
    const std::uint64_t now = platform::FileChangeCount();
    const bool moved_on = now != count;
    count = now;
    return moved_on;
  };
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(changed());
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "abc", 3, &done, nullptr));
  EXPECT_TRUE(changed());
  // The position and the length are both 3, so the file stays as it is, and the call is counted
  // all the same.
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_TRUE(changed());
  // Closed after the last check, so the expectation of no change further down covers the closing
  // of a written file too.
  CloseHandle(file);

  file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char bytes[3];
  ASSERT_TRUE(ReadFile(file, bytes, 3, &done, nullptr));
  CloseHandle(file);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  EXPECT_TRUE(GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes));
  EXPECT_FALSE(changed());  // reads, opens for reading and attributes change nothing

  ASSERT_TRUE(CopyFileW(name.c_str(), copy.c_str(), FALSE));
  EXPECT_TRUE(changed());
  ASSERT_TRUE(MoveFileExW(copy.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(changed());
  ASSERT_TRUE(DeleteFileW(moved.c_str()));
  EXPECT_TRUE(changed());
  EXPECT_FALSE(DeleteFileW(moved.c_str()));  // a failed change is counted as well
  EXPECT_TRUE(changed());
  // Opening an existing file to write counts, before anything is written.
  file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(changed());
  CloseHandle(file);
}
// A missing file is told apart from a missing folder, whatever the case of the name asked for.
TEST_F(Files, AMissingFileInAFolderThatExistsIsFileNotFound) {
  Write("Present.txt", "x");
  EXPECT_EQ(GetFileAttributesW(EnginePath("absent.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The folder "none" does not exist, so the same missing name gives a different error from the
  // one above.
  EXPECT_EQ(GetFileAttributesW(EnginePath("none\\absent.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The file on disk is Present.txt; the name is found without regard to case.
  EXPECT_NE(GetFileAttributesW(EnginePath("PRESENT.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CreateFileW(EnginePath("absent.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE file = CreateFileW(EnginePath("made.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The failed open just before left ERROR_FILE_NOT_FOUND behind, so a successful CREATE_NEW has
  // to reset the code.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(file);
}

// No memory left at all: the open fails with ERROR_NOT_ENOUGH_MEMORY (nothing thrown, nothing
// left open), and once memory is back the file opens.
TEST_F(Files, WithoutMemoryAnOpenFailsWithNotEnoughMemory) {
  if (!test_support::AddressSpaceLimitable()) GTEST_SKIP() << "the address space cannot be limited";
  // The child then starts the test program afresh rather than continuing from a fork of the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Built before memory runs out, so the open itself is the step that is starved.
  const std::u16string name = Path("starved.txt");
  // The limit and the hoarding happen in a child process, so the rest of the test run keeps its
  // memory. The child reports its verdict through its exit code.
  EXPECT_EXIT(
      {
        test_support::LimitAddressSpace(std::size_t{64} << 20);
        // Every block holds the address of the one before: the hoard needs no memory of its own.
        void* hoard = nullptr;
        for (std::size_t size = std::size_t{1} << 20; size >= sizeof(void*);) {
          // Takes blocks of 1 MiB until one is refused, then halves the size and goes on, down to
          // the size of a pointer. This uses up the small gaps as well, which a few large blocks
          // would leave for the open to use.
          void* const block = std::malloc(size);
          if (!block) {
            size /= 2;
            continue;
          }
          *static_cast<void**>(block) = hoard;
          // The newest block becomes the head of the chain, through which all of them are found
          // again for freeing.
          hoard = block;
        }
        const HANDLE starved = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const DWORD error = GetLastError();
        while (hoard) {
          // The link is stored in the block itself, so it must be read before the block is freed.
          void* const before = *static_cast<void**>(hoard);
          std::free(hoard);
          hoard = before;
        }
        const HANDLE fed = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const bool sound = starved == INVALID_HANDLE_VALUE && error == ERROR_NOT_ENOUGH_MEMORY && fed != INVALID_HANDLE_VALUE;
        if (!sound) std::fprintf(stderr, "starved %p error %u fed %p\n", starved, static_cast<unsigned>(error), fed);
        CloseHandle(fed);
        std::filesystem::remove_all(dir_.path());  // the exit skips the fixture's destructor
        std::_Exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
}  // namespace
