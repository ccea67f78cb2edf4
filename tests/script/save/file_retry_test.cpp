// Deleting and copying save files that another program holds for a moment.
#include "script/save/file_retry.h"

#include "script/save/slot_fixture.h"

namespace save_test {
namespace {

// Puts failures into the Windows delete and copy calls and reads the recorded sleeps to see how
// often delete_file_retry and copy_file_retry tried. A sharing or lock violation leads to another
// attempt after 50 ms, while a denied access is reported at once. Deleting answers with 0 or the
// error code, copying with true or false.
class FileRetry : public SlotTest {
 protected:
  std::u16string Path(const char16_t* extension) const { return slot_work_path(extension); }
  static std::vector<DWORD> Sleeps() { return platform::test::RecordedSleeps(); }
};

TEST_F(FileRetry, ASharingViolationOnEveryAttemptGivesUpAfterTenAttempts) {
  const std::u16string path = Path(u".body.bak");
  Write(path, "held");
  platform::test::FailFileCall("DeleteFileW", ERROR_SHARING_VIOLATION);
  EXPECT_EQ(delete_file_retry(path.c_str()), ERROR_SHARING_VIOLATION);
  // The waits lie between attempts, so ten attempts make nine sleeps and none follows the last
  // failure.
  EXPECT_EQ(Sleeps(), std::vector<DWORD>(9, 50)) << "ten attempts, 50 ms apart";
  EXPECT_TRUE(Exists(path));
}

TEST_F(FileRetry, TwoFailuresThenSuccessDeletes) {
  const std::u16string path = Path(u".body.bak");
  Write(path, "held");
  platform::test::FailFileCall("DeleteFileW", ERROR_LOCK_VIOLATION, 0, 2);
  EXPECT_EQ(delete_file_retry(path.c_str()), 0u);
  EXPECT_EQ(Sleeps(), (std::vector<DWORD>{50, 50}));
  EXPECT_FALSE(Exists(path));
}

TEST_F(FileRetry, AMissingFileCountsAsDeletedAndOtherErrorsAreNotRetried) {
  EXPECT_EQ(delete_file_retry(Path(u".snap.bak").c_str()), 0u);
  // An empty path is an error, unlike the missing file above.
  EXPECT_EQ(delete_file_retry(u""), 3u);
  const std::u16string path = Path(u".body.bak");
  Write(path, "x");
  platform::test::FailFileCall("DeleteFileW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(delete_file_retry(path.c_str()), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Sleeps().empty());
}

TEST_F(FileRetry, AReadOnlyFileIsDeletedToo) {
  const std::u16string path = Path(u".body.bak");
  Write(path, "x");
  // DeleteFileW refuses a file with this attribute, so the attribute has to be removed on the way.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(delete_file_retry(path.c_str()), 0u);
  EXPECT_FALSE(Exists(path));
}

TEST_F(FileRetry, CopyOverwritesAndRetriesAMappedFile) {
  const std::u16string from = Path(u".a.body.bak"), to = Path(u".b.body.bak");
  Write(from, "new");
  Write(to, "old");
  // Fails once, so one sleep is recorded and the second attempt copies.
  platform::test::FailFileCall("CopyFileW", 1224, 0, 1);
  EXPECT_TRUE(copy_file_retry(to.c_str(), from.c_str()));
  EXPECT_EQ(Read(to), "new");
  EXPECT_EQ(Sleeps(), (std::vector<DWORD>{50}));
}

TEST_F(FileRetry, CopyingAMissingSourceDeletesTheDestination) {
  const std::u16string to = Path(u".snap.bak");
  Write(to, "stale");
  // A missing source counts as success and is carried over: the stale destination goes too, so it
  // cannot be taken for a current copy.
  EXPECT_TRUE(copy_file_retry(to.c_str(), Path(u".snap.wrk").c_str()));
  EXPECT_FALSE(Exists(to));
  EXPECT_FALSE(copy_file_retry(u"", to.c_str()));
  EXPECT_FALSE(copy_file_retry(to.c_str(), u""));
}

}  // namespace
}  // namespace save_test
