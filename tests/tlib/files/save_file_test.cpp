// Safe saving: the target is replaced only by a complete new file, never left truncated.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files/files.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"
#include "tlib/files/save_file.h"
#include "tlib/files/zip.h"

namespace {

// Runs the save functions against a real temporary directory, with disk space and single system
// calls made to fail on demand. A typical test puts old content in the target, sets a failure,
// saves, then checks the result, the target's content and the number of files left. The captured
// debug output shows which step reported the failure. The failure settings live outside the
// fixture, so they are cleared after each test.
class SaveFileTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a forced failure or a disk limit cannot leak
  // into the next test; -1 lifts the limit.
  void TearDown() override {
    platform::test::ClearFileFailures();
    platform::test::SetDiskSpace(-1);
  }
  std::u16string Target(const std::string& name = "target.dat") const {
    return platform::Utf8ToUtf16((dir_.path() / name).string());
  }
  std::string Read(const std::string& name = "target.dat") const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    // A missing file gets its own text, so that it cannot be mistaken for an empty one.
    if (!in) return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before a save touches it.
  void Put(const std::string& text) const { std::ofstream(dir_.path() / "target.dat", std::ios::binary) << text; }
  // Counts the target too: a result of 1 after a save means that no temporary file stayed behind,
  // in subfolders either.
  int FileCount() const {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) count += entry.is_regular_file();
    return count;
  }

  test_support::TempDir dir_;
  platform::test::DebugOutputCapture capture_;
};

TEST_F(SaveFileTest, ReplacesTheTargetWithTheNewContent) {
  Put("old");
  ASSERT_EQ(SaveBufferToFile(Target().c_str(), "new content", 11, false), 1);
  EXPECT_EQ(Read(), "new content");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(SaveFileTest, AFailingWriterKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  Put("old");
  // The bytes are written without trouble; the returned 0 alone marks the save as failed, so the
  // partial file must be dropped.
  const auto failing = [](_CFile& file) {
    file.write("partial", 7, nullptr);
    return 0;
  };
  EXPECT_EQ(SaveFile(Target().c_str(), failing, false), 0);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(FileCount(), 1);
  EXPECT_NE(capture_.Text().find(u"SaveFile:writer: error. --"), std::u16string::npos);
  EXPECT_NE(capture_.Text().find(u" + \""), std::u16string::npos);
}

TEST_F(SaveFileTest, AThrowingWriterHasFailed) {
  Put("old");
  // The exception must not leave SaveFile: it counts like a writer that returned 0.
  EXPECT_EQ(SaveFile(Target().c_str(), [](_CFile&) -> int { throw std::runtime_error("boom"); }, true), 0);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(SaveFileTest, WriteThroughSavesTheSameWay) {
  Put("old");
  ASSERT_EQ(SaveBufferToFile(Target().c_str(), "durable", 7, true), 1);
  EXPECT_EQ(Read(), "durable");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(SaveFileTest, ANullBlockEmptiesTheTarget) {
  Put("old");
  ASSERT_EQ(SaveBufferToFile(Target().c_str(), nullptr, 0, false), 1);
  EXPECT_EQ(Read(), "");
}

TEST_F(SaveFileTest, AMissingFolderIsCreatedByTheDirectSave) {
  // Neither a nor b exists yet, so the save has to create both levels.
  ASSERT_EQ(SaveBufferToFile(Target("a/b/new.dat").c_str(), "x", 1, true), 1);
  EXPECT_EQ(Read("a/b/new.dat"), "x");
}

TEST_F(SaveFileTest, ADiskFullWriteFailsAndKeepsTheTarget) {
  Put("old");
  // Four bytes of room for a block of ten: the write fails with 112, ERROR_DISK_FULL, before the
  // target is touched.
  platform::test::SetDiskSpace(4);
  EXPECT_EQ(SaveBufferToFile(Target().c_str(), "0123456789", 10, false), 0);
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(FileCount(), 1);
  EXPECT_NE(capture_.Text().find(u"StandardWriter:_CFile::write: error. 112"), std::u16string::npos);
}

TEST_F(SaveFileTest, NoTemporaryNameKeepsAnExistingTarget) {
  Put("old");
  platform::test::FailFileCall("GetTempFileNameW", ERROR_ACCESS_DENIED);
  // Without a temporary file the data could only be written over the old content, where a failure
  // would lose it, so the save refuses.
  EXPECT_EQ(SaveBufferToFile(Target().c_str(), "new", 3, false), 0);
  EXPECT_EQ(Read(), "old");
}

TEST_F(SaveFileTest, NoTemporaryNameWritesANewTargetDirectly) {
  platform::test::FailFileCall("GetTempFileNameW", ERROR_ACCESS_DENIED);
  // The same failure with no target present: there is nothing to lose, so the data goes straight
  // to its final name.
  EXPECT_EQ(SaveBufferToFile(Target().c_str(), "new", 3, false), 1);
  EXPECT_EQ(Read(), "new");
}

TEST_F(SaveFileTest, AFailedMoveKeepsTheTargetAndRemovesTheTemporaryFile) {
  Put("old");
  // Fails the last step, when the temporary file is already complete; it must be deleted and the
  // old target left in place.
  platform::test::FailFileCall("MoveFileExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(SaveBufferToFile(Target().c_str(), "new", 3, false), 0);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(FileCount(), 1);
  EXPECT_NE(capture_.Text().find(u"SaveFile:MoveFileEx: error. 5"), std::u16string::npos);
}

TEST_F(SaveFileTest, ACopyReplacesTheTargetWithTheSourceAndItsTime) {
  Put("old");
  std::ofstream(dir_.path() / "source.dat", std::ios::binary) << "copied bytes";
  // Five hours back, so that a target stamped with the time of the copy could not match by chance.
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(5);
  std::filesystem::last_write_time(dir_.path() / "source.dat", stamp);
  ASSERT_EQ(SaveCopyOfFile(Target().c_str(), Target("source.dat").c_str(), false), 1);
  EXPECT_EQ(Read(), "copied bytes");
  EXPECT_EQ(std::filesystem::last_write_time(dir_.path() / "target.dat"), stamp);
  EXPECT_EQ(FileCount(), 2);
}

TEST_F(SaveFileTest, ACopyOnAFullDiskKeepsTheTargetWholeAndLeavesNoTemporaryFile) {
  Put("old content");
  std::ofstream(dir_.path() / "source.dat", std::ios::binary) << std::string(1000, 's');
  platform::test::SetDiskSpace(100);
  EXPECT_EQ(SaveCopyOfFile(Target().c_str(), Target("source.dat").c_str(), false), 0);
  // The caller reads the cause from GetLastError, so removing the temporary file must not
  // overwrite it. The two files counted below are the source and the old target.
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(Read(), "old content");
  EXPECT_EQ(FileCount(), 2);
  EXPECT_NE(capture_.Text().find(u"SaveCopyOfFile:CopyFile: error. 112"), std::u16string::npos);
}

TEST_F(SaveFileTest, ACopyOfAMissingSourceOrAFailedMoveKeepsTheTarget) {
  Put("old");
  EXPECT_EQ(SaveCopyOfFile(Target().c_str(), Target("none.dat").c_str(), false), 0);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::ofstream(dir_.path() / "source.dat", std::ios::binary) << "new";
  platform::test::FailFileCall("MoveFileExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(SaveCopyOfFile(Target().c_str(), Target("source.dat").c_str(), false), 0);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(FileCount(), 2);
}

// Three outcomes of one rule: an existing target refuses the copy, a new one takes it directly,
// and a direct copy that fails is removed, because a cut file would pass for a whole one.
TEST_F(SaveFileTest, WithoutATemporaryNameACopyGoesOnlyToANewTarget) {
  std::ofstream(dir_.path() / "source.dat", std::ios::binary) << "new";
  platform::test::FailFileCall("GetTempFileNameW", ERROR_ACCESS_DENIED);
  Put("old");
  EXPECT_EQ(SaveCopyOfFile(Target().c_str(), Target("source.dat").c_str(), false), 0);
  EXPECT_EQ(Read(), "old");
  EXPECT_EQ(SaveCopyOfFile(Target("fresh.dat").c_str(), Target("source.dat").c_str(), false), 1);
  EXPECT_EQ(Read("fresh.dat"), "new");
  // One byte of room for the three bytes of "new".
  platform::test::SetDiskSpace(1);
  EXPECT_EQ(SaveCopyOfFile(Target("cut.dat").c_str(), Target("source.dat").c_str(), false), 0);
  EXPECT_EQ(Read("cut.dat"), "<none>") << "a direct copy cut short leaves nothing";
}

TEST_F(SaveFileTest, ZippedSaveUnpacksToTheBlock) {
  const std::string text(5000, 'k');
  ASSERT_EQ(SaveZippedFile(Target().c_str(), text.data(), static_cast<DWORD>(text.size()), false), 1);
  // The file holds the ZF buffer as it stands, header included, so its bytes go to ZipToByte
  // unchanged; the block that returns is the caller's to free with LocalFree.
  const std::string zf = Read();
  DWORD size = 0;
  BYTE* block = ZipToByte(zf.data(), static_cast<DWORD>(zf.size()), &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), text);
  LocalFree(block);
}

}  // namespace
