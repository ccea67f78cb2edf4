// Slot copy, swap and delete, with a failure injected at each of their file steps, and the
// interrupt backup at start-up.
#include "script/save/slot_operations.h"

#include "script/save/slot_fixture.h"
#include "script/story_start.h"

namespace save_test {
namespace {

// Runs copy, swap and delete on two used slots with thumbnails and compares the four files and
// both table records before and after. The failure tests arm one Win32 file call to fail, run the
// operation, and expect false with both slots unchanged. Backups and work files live beside the
// saves under slot_work_path names, and the tests check which of them remain. The interrupt tests
// at the end use the plain fixture and follow a backup file into its slot or see it left where it
// was.
constexpr int kSource = 2;  // the copy's source; swap's a
constexpr int kTarget = 5;  // the copy's destination; swap's b

// The bytes of both slots' files and their records.
struct SlotState {
  std::string save_a, thumb_a, save_b, thumb_b;
  std::u16string title_a, title_b;
  bool used_a = false, used_b = false;
  // Compares all the members, so a single EXPECT_EQ covers file bytes, titles and used flags
  // together.
  bool operator==(const SlotState&) const = default;
};

class SlotOperations : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    WriteSave(kSource, u"source", kGameSaveType, kBaseTime);
    WriteThumbnail(kSource, u"source");
    WriteSave(kTarget, u"target", kGameSaveType, kBaseTime + kSecond);
    WriteThumbnail(kTarget, u"target");
    // Forced, so that the records match the files just written; State and the operations' checks
    // rely on save_slots().
    refresh_slot_table(true);
  }
  static SlotState State() {
    return SlotState{Read(slot_save_path(kSource)),        Read(slot_thumbnail_path(kSource)),
                     Read(slot_save_path(kTarget)),        Read(slot_thumbnail_path(kTarget)),
                     save_slots()[kSource].header.title.data(), save_slots()[kTarget].header.title.data(),
                     save_slots()[kSource].used,           save_slots()[kTarget].used};
  }
  // Returns those of the given extensions whose work file exists: an empty result proves the
  // clean-up, a full count proves that the files were kept.
  static std::vector<std::u16string> WorkFilesLeft(std::initializer_list<const char16_t*> extensions) {
    std::vector<std::u16string> left;
    for (const char16_t* extension : extensions)
      if (Exists(slot_work_path(extension))) left.push_back(extension);
    return left;
  }
  // Being static constexpr, these lists keep their backing arrays for the whole run and can be
  // passed by value.
  static constexpr std::initializer_list<const char16_t*> kCopyFiles = {u".snap.wrk", u".body.bak", u".snap.bak"};
  static constexpr std::initializer_list<const char16_t*> kSwapBackups = {u".a.body.bak", u".a.snap.bak",
                                                                          u".b.body.bak", u".b.snap.bak"};
};

TEST_F(SlotOperations, CopyPutsTheSourceIntoTheDestinationWithItsThumbnailRetagged) {
  const SlotState before = State();
  ASSERT_TRUE(copy_save_slot(kTarget, kSource));
  EXPECT_EQ(Read(slot_save_path(kTarget)), before.save_a);
  // The thumbnail cannot be compared byte for byte with the source's: its block must now name slot
  // 5 instead of 2, which also changes the CRC.
  const std::string thumbnail = Read(slot_thumbnail_path(kTarget));
  EXPECT_EQ(SlotOf(thumbnail), static_cast<std::uint32_t>(kTarget));
  EXPECT_TRUE(CrcHolds(thumbnail));
  EXPECT_EQ(std::u16string(save_slots()[kTarget].header.title.data()), u"source");
  EXPECT_EQ(Read(slot_save_path(kSource)), before.save_a);
  EXPECT_TRUE(WorkFilesLeft(kCopyFiles).empty());
}

TEST_F(SlotOperations, SwapExchangesSavesThumbnailsAndRecords) {
  const SlotState before = State();
  ASSERT_TRUE(swap_save_slots(kSource, kTarget));
  const SlotState after = State();
  EXPECT_EQ(after.save_a, before.save_b);
  EXPECT_EQ(after.save_b, before.save_a);
  EXPECT_EQ(after.title_a, u"target");
  EXPECT_EQ(after.title_b, u"source");
  // The pictures trade places, but each block must name the slot it now lies in, or loading that
  // slot's thumbnail would refuse it.
  EXPECT_EQ(SlotOf(after.thumb_a), static_cast<std::uint32_t>(kSource));
  EXPECT_EQ(SlotOf(after.thumb_b), static_cast<std::uint32_t>(kTarget));
  EXPECT_TRUE(CrcHolds(after.thumb_a));
  EXPECT_TRUE(WorkFilesLeft(kSwapBackups).empty());
  EXPECT_EQ(WorkFilesLeft({u".a.snap.wrk", u".b.snap.wrk"}).size(), 2u) << "the work copies stay";
}

struct FailureCase {
  const char* name;
  // True runs swap_save_slots, false runs copy_save_slot.
  bool swap;
  const char* call;
  // Calls that go through before the failing one, which makes it the failing call's number counted
  // from 0. With CopyFileW and 3, copies 0 to 2 work and copy 3 fails.
  int successes;
};

class FailedStep : public SlotOperations, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedStep, LeavesBothSlotsAsTheyWere) {
  const FailureCase& c = GetParam();
  const SlotState before = State();
  // The final 1 limits the fault to a single call, so the copies that restore the slots afterwards
  // succeed.
  platform::test::FailFileCall(c.call, ERROR_ACCESS_DENIED, c.successes, 1);
  EXPECT_FALSE(c.swap ? swap_save_slots(kSource, kTarget) : copy_save_slot(kTarget, kSource));
  EXPECT_EQ(State(), before);
  // A swap is checked for its backups only, because its work thumbnails stay behind even on
  // success.
  if (c.swap) EXPECT_TRUE(WorkFilesLeft(kSwapBackups).empty());
  else EXPECT_TRUE(WorkFilesLeft(kCopyFiles).empty());
}

// Every copy is a CopyFileW into a temporary file and a MoveFileExW over its target. A copy's
// copies: 0-1 the backups, 2 the work thumbnail, 3-4 the slot's files; its moves: 0-2 those
// copies, 3 the retagged thumbnail's safe save, 4-5 the slot's files. A swap's copies: 0-3 the
// backups, 4 and 5 the work thumbnails, 6-9 the slots' files; its moves: 0-3 the backups, 4 and
// 6 the work thumbnails, 5 and 7 their retags, 8-11 the slots' files.
INSTANTIATE_TEST_SUITE_P(
    CopyAndSwap, FailedStep,
    testing::Values(FailureCase{"CopySaveBackup", false, "CopyFileW", 0},
                    FailureCase{"CopyThumbnailBackup", false, "CopyFileW", 1},
                    FailureCase{"CopyWorkThumbnail", false, "CopyFileW", 2},
                    FailureCase{"CopyRetag", false, "MoveFileExW", 3},
                    FailureCase{"CopySaveMove", false, "MoveFileExW", 4},
                    FailureCase{"CopySave", false, "CopyFileW", 3},
                    FailureCase{"CopyThumbnail", false, "CopyFileW", 4},
                    FailureCase{"SwapFirstBackup", true, "CopyFileW", 0},
                    FailureCase{"SwapLastBackup", true, "CopyFileW", 3},
                    FailureCase{"SwapWorkThumbnail", true, "CopyFileW", 5},
                    FailureCase{"SwapRetag", true, "MoveFileExW", 7},
                    FailureCase{"SwapLastThumbnailMove", true, "MoveFileExW", 11},
                    FailureCase{"SwapFirstSave", true, "CopyFileW", 6},
                    FailureCase{"SwapSecondSave", true, "CopyFileW", 7},
                    FailureCase{"SwapLastThumbnail", true, "CopyFileW", 9}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SlotOperations, ARestoreThatFailsKeepsTheBackups) {
  // No limit on the failures here: the two backups and the work thumbnail succeed, then the slot's
  // save and the restoring copies all fail.
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED, 3);
  EXPECT_FALSE(copy_save_slot(kTarget, kSource));
  // With the restore incomplete, the backups may be the only whole copies of the old files, so
  // they must not be deleted.
  EXPECT_EQ(WorkFilesLeft({u".body.bak", u".snap.bak"}).size(), 2u);
  EXPECT_NE(Log().find(u"saveload:copy_save_slot: error."), std::u16string::npos);
  // Removes the first fault, so that the count for the swap starts afresh.
  platform::test::ClearFileFailures();
  // Four backups and two work thumbnails make six good copies; the first copy into a slot is the
  // one that fails.
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED, 6);
  EXPECT_FALSE(swap_save_slots(kSource, kTarget));
  EXPECT_EQ(WorkFilesLeft(kSwapBackups).size(), 4u);
}

TEST_F(SlotOperations, TheSameSlotIsDoneWithoutTouchingFiles) {
  // Both calls would fail at their first use, so a true result shows that neither was needed.
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED);
  platform::test::FailFileCall("DeleteFileW", ERROR_ACCESS_DENIED);
  EXPECT_TRUE(copy_save_slot(kSource, kSource));
  EXPECT_TRUE(swap_save_slots(kTarget, kTarget));
}

TEST_F(SlotOperations, WhatMayBeCopiedOrSwapped) {
  EXPECT_FALSE(swap_save_slots(10, 11)) << "two empty slots";
  // From here on slot 10 holds the source save and kSource is empty; the checks below depend on
  // this order.
  EXPECT_TRUE(swap_save_slots(10, kSource)) << "one used slot swaps with an empty one";
  EXPECT_TRUE(save_slots()[10].used);
  EXPECT_FALSE(save_slots()[kSource].used);
  EXPECT_FALSE(Exists(slot_save_path(kSource)));
  EXPECT_FALSE(copy_save_slot(20, 11)) << "an empty source";
  // kTarget is a used slot, so the refusal comes from the destination and not from an empty
  // source.
  EXPECT_FALSE(copy_save_slot(104, kTarget)) << "into an automatic slot";
  EXPECT_FALSE(swap_save_slots(kTarget, 104));
  WriteSave(104, u"auto");
  refresh_slot_table(true);
  EXPECT_TRUE(copy_save_slot(30, 104)) << "an automatic slot copies into a manual one";
  EXPECT_EQ(std::u16string(save_slots()[30].header.title.data()), u"auto");
  EXPECT_FALSE(Exists(slot_thumbnail_path(30))) << "the source had no thumbnail";
}

TEST_F(SlotOperations, DeleteTakesManualSlotsOnly) {
  EXPECT_TRUE(delete_save_slot(kTarget));
  EXPECT_FALSE(Exists(slot_save_path(kTarget)));
  EXPECT_FALSE(Exists(slot_thumbnail_path(kTarget)));
  EXPECT_FALSE(save_slots()[kTarget].used);
  EXPECT_FALSE(delete_save_slot(104));
  platform::test::FailFileCall("DeleteFileW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(delete_save_slot(kSource));
  // The file is still on disk, so the record must go on showing the slot as used.
  EXPECT_TRUE(save_slots()[kSource].used);
}

class InterruptBackup : public SlotTest {};

TEST_F(InterruptBackup, StartUpPutsTheBackupBackIntoTheInterruptSlot) {
  WriteSave(kInterruptSlot, u"interrupted");
  // Moving a real save away leaves a valid backup and an empty interrupt slot, the state that
  // start-up has to repair.
  ASSERT_TRUE(MoveFileW(slot_save_path(kInterruptSlot).c_str(), interrupt_backup_path().c_str()));
  // Belongs to no current save; the restore must remove it so that it is not shown with the
  // restored one.
  Write(slot_thumbnail_path(kInterruptSlot), "old thumbnail");
  // Read before start-up, which removes the backup once it is back in the slot.
  const std::string saved = Read(interrupt_backup_path());
  // Goes through the whole start-up instead of calling restore_interrupt_backup, which also proves
  // that start-up makes that call.
  tovrane::script::StartStoryEngine();
  EXPECT_EQ(Read(slot_save_path(kInterruptSlot)), saved);
  EXPECT_FALSE(Exists(interrupt_backup_path()));
  EXPECT_FALSE(Exists(slot_thumbnail_path(kInterruptSlot)));
  EXPECT_TRUE(save_slots()[kInterruptSlot].used);
}

TEST_F(InterruptBackup, AFailingCopyKeepsTheBackup) {
  WriteSave(kInterruptSlot, u"interrupted");
  ASSERT_TRUE(MoveFileW(slot_save_path(kInterruptSlot).c_str(), interrupt_backup_path().c_str()));
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED);
  restore_interrupt_backup();
  EXPECT_TRUE(Exists(interrupt_backup_path()));
  EXPECT_FALSE(Exists(slot_save_path(kInterruptSlot)));
}

TEST_F(InterruptBackup, AnInterruptSaveOnDiskIsLeftAlone) {
  WriteSave(kInterruptSlot, u"new");
  // With a save already in the slot, the backup must be neither put over it nor removed.
  Write(interrupt_backup_path(), "older");
  restore_interrupt_backup();
  EXPECT_EQ(Read(interrupt_backup_path()), "older");
}

}  // namespace
}  // namespace save_test
