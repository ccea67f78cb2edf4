// The slot table over save files on disk: which slots count as used, the newest slot, the
// file-number base and records of files outside the table.
#include "script/save/slot_table.h"

#include "script/save/slot_fixture.h"

namespace save_test {
namespace {

// Writes save files of chosen type, size and time, has refresh_slot_table read them, and checks
// the records, the newest-slot search and the helpers for paths and menu ids. The table is cached:
// the fixture marks it stale, so a test's first refresh_slot_table(false) reads the disk, while
// later changes need refresh_slot_table(true). A change of file_number_base renames the files that
// slots map to, so it needs a forced refresh as well.
class SlotTable : public SlotTest {};

// Converts from a pointer, so the title ends at the first zero in the header's array.
std::u16string TitleOf(const SaveSlotInfo& record) { return record.header.title.data(); }
std::int64_t TicksOf(const SaveSlotInfo& record) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return static_cast<std::int64_t>(record.time.dwHighDateTime) << 32 | record.time.dwLowDateTime;
}

TEST_F(SlotTable, AGameSaveIsUsedWithItsHeaderAndTime) {
  WriteSave(4, u"Chapter 2", kGameSaveType, kBaseTime + 7 * kSecond);
  refresh_slot_table(false);
  const SaveSlotInfo& record = save_slots()[4];
  EXPECT_TRUE(record.used);
  EXPECT_EQ(TitleOf(record), u"Chapter 2");
  EXPECT_EQ(TicksOf(record), kBaseTime + 7 * kSecond);
  EXPECT_FALSE(save_slots()[3].used);
  // An empty slot's record still carries a header with the standard size and format.
  EXPECT_EQ(save_slots()[3].header.size, kSaveHeaderSize);
  EXPECT_EQ(save_slots()[3].header.format, kSaveFormat);
}

TEST_F(SlotTable, ASaveOfAnotherTypeAndAShortFileAreEmptySlots) {
  // A complete save file whose type, 2, is the only thing that keeps it out of the table.
  WriteSave(1, u"Other", 2);
  Write(slot_save_path(2), "12345");
  WriteSave(3, u"Game");
  refresh_slot_table(false);
  EXPECT_FALSE(save_slots()[1].used);
  EXPECT_FALSE(save_slots()[2].used);
  EXPECT_TRUE(save_slots()[3].used);
}

TEST_F(SlotTable, ASaveInflatingPastTheBoundIsRefusedBeforeItIsInflated) {
  // A file form of exactly `total` bytes: header, empty data block, an extra block of zeros.
  const auto write_form = [](int slot, std::size_t total) {
    save_image_t image;
    image.header.type = kGameSaveType;
    // The extra block fills whatever the header and 8 further bytes leave, so the inflated form is
    // exactly `total` long: 16777216 for slot 6 and 16777217 for slot 7.
    image.extra.assign(total - kSaveHeaderSize - 8, 0);
    ASSERT_TRUE(write_save_file(slot_save_path(slot).c_str(), image));
  };
  write_form(6, kSaveInflatedLimit);
  write_form(7, std::size_t{kSaveInflatedLimit} + 1);
  // Zeros compress well, so the size on disk gives no hint of the inflated size; the bound has to
  // be applied to the latter.
  ASSERT_LT(Read(slot_save_path(7)).size(), 64u * 1024) << "a small file";
  refresh_slot_table(false);
  EXPECT_TRUE(save_slots()[6].used) << "the bound itself is accepted";
  EXPECT_FALSE(save_slots()[7].used);
  save_image_t image;
  EXPECT_FALSE(read_save_file(slot_save_path(7).c_str(), 0, image));
  EXPECT_NE(Log().find(u"saveload:load_save_bytes: error. inflated size 16777217 above 16777216, refused."),
            std::u16string::npos);
}

TEST_F(SlotTable, TheTableIsReadAgainOnlyWhenStaleOrForced) {
  refresh_slot_table(false);
  WriteSave(6, u"Later");
  refresh_slot_table(false);
  EXPECT_FALSE(save_slots()[6].used);
  refresh_slot_table(true);
  EXPECT_TRUE(save_slots()[6].used);
  EXPECT_TRUE(slot_table_valid());
}

TEST_F(SlotTable, NewestUsedSlotTakesTheNewerAndTheLowerOnEqualTimes) {
  WriteSave(3, u"three", kGameSaveType, kBaseTime);
  WriteSave(7, u"seven", kGameSaveType, kBaseTime + kSecond);
  WriteSave(104, u"auto", kGameSaveType, kBaseTime + 9 * kSecond);
  refresh_slot_table(true);
  // Slot 104 is newer but lies outside the range asked for.
  EXPECT_EQ(newest_used_slot(0, 100), 7);
  EXPECT_EQ(newest_used_slot(100, 110), 104);
  EXPECT_EQ(newest_used_slot(8, 100), -1);
  // The same time as slot 7, so the lower number decides.
  WriteSave(9, u"nine", kGameSaveType, kBaseTime + kSecond);
  refresh_slot_table(true);
  EXPECT_EQ(newest_used_slot(0, 100), 7);
}

TEST_F(SlotTable, TheFileNumberBaseMovesEveryFileName) {
  EXPECT_TRUE(slot_save_path(0).ends_with(u"save001.dat"));
  file_number_base = 5;
  // The number is slot plus base: slot 0 gives 5 and slot 3 gives 8. The backup's number moves
  // from 311 to 315 in the same way.
  EXPECT_TRUE(slot_save_path(0).ends_with(u"save005.dat"));
  EXPECT_TRUE(slot_thumbnail_path(3).ends_with(u"save008.bmp"));
  EXPECT_TRUE(interrupt_backup_path().ends_with(u"save315.dat"));
  EXPECT_TRUE(slot_work_path(u".a.snap.wrk").ends_with(u"save116.a.snap.wrk"));
  EXPECT_TRUE(slot_save_path(112).ends_with(u"save112.dat")) << "numbers from 112 up are not moved";
  // Written as save007.dat. Back at base 1, slot 2 means save003.dat, which does not exist, so the
  // slot reads as empty.
  WriteSave(2, u"based");
  refresh_slot_table(true);
  EXPECT_TRUE(save_slots()[2].used);
  file_number_base = 1;
  refresh_slot_table(true);
  EXPECT_FALSE(save_slots()[2].used);
}

TEST_F(SlotTable, MenuIdsNameTheirSlots) {
  EXPECT_EQ(slot_of_load_id(40200), 0);
  // 40200 + 110 is the last load id; anything outside an id range gives -1.
  EXPECT_EQ(slot_of_load_id(40310), 110);
  EXPECT_EQ(slot_of_load_id(40311), -1);
  EXPECT_EQ(slot_of_save_id(40405), 5);
  EXPECT_EQ(slot_of_save_id(40200), -1);
}

TEST_F(SlotTable, ARecordIsReadForAFileOutsideTheTable) {
  save_image_t image;
  image.header.type = kGameSaveType;
  std::copy_n(u"Export", 6, image.header.title.begin());
  const std::u16string path = slot_work_path(u".export.dat");
  ASSERT_TRUE(write_save_file(path.c_str(), image));
  SetTime(path, kBaseTime + 3 * kSecond);
  const SaveSlotInfo record = read_slot_record(path.c_str(), 0);
  EXPECT_TRUE(record.used);
  EXPECT_EQ(TitleOf(record), u"Export");
  EXPECT_EQ(TicksOf(record), kBaseTime + 3 * kSecond);
  // A missing file gives an unused record.
  EXPECT_FALSE(read_slot_record(slot_work_path(u".none.dat").c_str(), 0).used);
}

}  // namespace
}  // namespace save_test
