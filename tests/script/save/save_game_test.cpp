// Building save images and saving them into slots: the header's rules, the save point, the
// results of SaveGameData and the automatic rotation under a hand-driven clock.
#include "script/save/memory_variables.h"
#include "script/save/save_game.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/kernel/clock.h"
#include "script/save/file_retry.h"
#include "script/save/game_save_fixture.h"
#include "script/scene/draw/save_snapshot.h"
#include "tlib/files/stored_fields.h"

namespace save_game_test {

using namespace tovrane::script;

namespace {

using save_test::GameSaveTest;

// The tests build images in memory or save them into slots, then check the header, the extra
// block, the slot records and the files, with file failures, disk space and time under their
// control.
class SaveGame : public GameSaveTest {
 protected:
  static const save_header_t& Header() { return global_save_image(kRegularImage).header; }
  static int Build(const std::u16string& title, const std::string* label = nullptr) {
    // The third argument false leaves the image in memory; AutoSave passes true and then looks for
    // the file that was written.
    return build_save_image(&title, label, false, false, kRegularImage);
  }
  // The slot the next automatic save wrote: the one whose file appeared.
  static int AutoSave() {
    std::vector<bool> before;
    for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot) before.push_back(Exists(slot_save_path(slot)));
    // With all automatic files gone, the one found after the build must be the new one, even if
    // the save went into a slot that was in use before.
    for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot) delete_file_retry(slot_save_path(slot).c_str());
    if (build_save_image(nullptr, nullptr, true, false, kRegularImage) != 0) return -1;
    int written = -1;
    for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot)
      if (Exists(slot_save_path(slot))) written = slot;
    return written;
  }
  // Counts in four-byte words, not bytes; the block must be long enough for the index.
  static std::uint32_t ExtraWord(const save_image_t& image, std::size_t index) {
    return stored::GetU32(image.extra.data() + 4 * index);
  }
};

TEST_F(SaveGame, HeaderTakesTheTopScriptAndItsLabel) {
  ASSERT_TRUE(EnterStory("scene2"));
  ASSERT_EQ(Build(u"First"), 0);
  EXPECT_EQ(Header().format, 6u);
  EXPECT_EQ(Header().type, 1u);
  EXPECT_EQ(std::string(Header().product.data()), "zerin_1");
  EXPECT_EQ(Title(Header()), u"First");
  EXPECT_EQ(Text(Header().script), "story");
  EXPECT_EQ(Text(Header().label), "scene2");
  const std::string given = "given";
  // A label passed in takes the place of the one from the script stack.
  ASSERT_EQ(Build(u"*Second", &given), 0);
  EXPECT_EQ(Title(Header()), u"First") << "a title starting with * keeps the image's title";
  EXPECT_EQ(Text(Header().label), "given");
}

// The label field holds 32 bytes including the final zero, so 31 is the longest that fits. A
// longer label is dropped altogether, not shortened as a script name is.
TEST_F(SaveGame, LabelOf31BytesIsStoredAndOf32StoredEmpty) {
  const std::string fits(31, 'a');
  ASSERT_EQ(Build(u"T", &fits), 0);
  EXPECT_EQ(Text(Header().label), fits);
  const std::string too_long(32, 'b');
  ASSERT_EQ(Build(u"T", &too_long), 0);
  EXPECT_EQ(Text(Header().label), "");
}

// The name takes 29 bytes plus two characters of two bytes each, 33 in all. The field has room for
// 31 and a final zero, so the first of the two characters just fits and the second goes as a
// whole.
TEST_F(SaveGame, ScriptNameIsCutAtAWholeCharacter) {
  const std::string name = std::string(29, 's') + "\xC3\xA9\xC3\xA9";  // 33 bytes
  WriteLoose("script/" + name + ".scb", "function _x_exist_(l) return true end");
  ASSERT_TRUE(EnterStory("scene2"));
  // Put straight onto the top stack entry, because that is where the header takes its script name
  // from.
  GetScriptEngine()->stack.back().name = platform::Utf8ToUtf16(name);
  ASSERT_EQ(Build(u"T"), 0);
  EXPECT_EQ(Text(Header().script), std::string(29, 's') + "\xC3\xA9");
}

TEST_F(SaveGame, SavePointValueOnlyWithTheSwitchOnAndNoHold) {
  scene_state().page_count = 12;
  scene_state().link_choices = {{5, 6}};
  ASSERT_EQ(SaveInto(1), 0);
  // A reference to the image itself, so the checks further down see the result of each later save.
  const save_image_t& image = global_save_image(kRegularImage);
  // Five words: the leading 1, the page count, the number of link choices, and the two halves of
  // the single choice.
  ASSERT_EQ(image.extra.size(), 20u);
  EXPECT_EQ(ExtraWord(image, 0), 1u);
  EXPECT_EQ(ExtraWord(image, 1), 12u);
  EXPECT_EQ(ExtraWord(image, 2), 1u);
  EXPECT_EQ(ExtraWord(image, 3), 5u);
  EXPECT_EQ(ExtraWord(image, 4), 6u);
  // With 0 here the page count is written as 0 even though it is still 12; 1 lets it through.
  scene_state().save_no_label = 0;
  ASSERT_EQ(SaveInto(1), 0);
  EXPECT_EQ(ExtraWord(image, 1), 0u) << "switch off";
  // Switched on again, so that the zero below can only come from the hold.
  scene_state().save_no_label = 1;
  save_point_hold() = 1;
  ASSERT_EQ(SaveInto(1), 0);
  EXPECT_EQ(ExtraWord(image, 1), 0u) << "held";
}

// Third argument false forbids overwriting: a used slot gives 5 and its file stays byte for byte
// the same. With true the same save goes through.
TEST_F(SaveGame, UsedManualSlotWithoutOverwriteIsRefused) {
  WriteSave(3, u"old");
  const std::string before = Read(slot_save_path(3));
  EXPECT_EQ(SaveInto(3, u"new", false), 5);
  EXPECT_EQ(Read(slot_save_path(3)), before);
  EXPECT_EQ(SaveInto(3, u"new", true), 0);
  EXPECT_EQ(Title(save_slots()[3].header), u"new");
}

TEST_F(SaveGame, OtherIdsAreNotSaveIds) {
  EXPECT_EQ(SaveGameData(kSaveSlotId - 1, true), 4);
  EXPECT_EQ(SaveGameData(kSaveSlotId + 111, true), 4);
}

TEST_F(SaveGame, FailedManualWriteKeepsTheOldFile) {
  WriteSave(3, u"old");
  // Loads the record with the title "old" first; the check after the failed save would otherwise
  // have nothing to compare.
  refresh_slot_table(true);
  const std::string before = Read(slot_save_path(3));
  platform::test::SetDiskSpace(0);
  EXPECT_EQ(SaveInto(3, u"new"), 2);
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(Read(slot_save_path(3)), before);
  EXPECT_EQ(Title(save_slots()[3].header), u"old");
  EXPECT_EQ(LogCount("saveload:SaveGameData: error. Normal game data(4) save error."), 1u);
}

// The global file is written only after the slot's own file. When that one fails, the global file
// and the slot's record, title and time alike, must stay as they were.
TEST_F(SaveGame, FailedAutomaticWriteKeepsItsRecordAndTheGlobalFile) {
  ASSERT_EQ(SaveInto(105, u"first"), 0);
  const std::string global = Read(save_file_path(980));
  const SaveSlotInfo record = save_slots()[105];
  platform::test::FailFileCall("CreateFileW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(SaveInto(105, u"second"), 2);
  platform::test::ClearFileFailures();
  EXPECT_EQ(Read(save_file_path(980)), global);
  EXPECT_EQ(Title(save_slots()[105].header), u"first");
  EXPECT_EQ(save_slots()[105].time.dwLowDateTime, record.time.dwLowDateTime);
  EXPECT_EQ(LogCount("saveload:SaveGameData: error. Auto game data(106) save error."), 1u);
}

// The global file 980 is normally a copy of the automatic slot's file. If copying fails, the image
// is written there directly instead.
TEST_F(SaveGame, AutomaticSaveIsCopiedToTheGlobalFileOrWrittenThere) {
  save_snapshot().pending_slots.clear();
  ASSERT_EQ(SaveInto(100), 0);
  EXPECT_EQ(Read(save_file_path(980)), Read(slot_save_path(100)));
  EXPECT_EQ(save_snapshot().pending_slots, std::vector<int>{100});  // its thumbnail waits
  save_snapshot().pending_slots.clear();
  // Removed so that the file read below cannot be the one left by the first save.
  delete_file_retry(save_file_path(980).c_str());
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED);
  ASSERT_EQ(SaveInto(101, u"direct"), 0);
  platform::test::ClearFileFailures();
  save_image_t global;
  ASSERT_TRUE(read_save_file(save_file_path(980).c_str(), 0, global));
  EXPECT_EQ(Title(global.header), u"direct");
}

// For a slot file of 1000 bytes the limit would be 1500: the slot's file fits and 500 bytes
// remain, too few for the global copy. The save still returns 0, and the failure appears only in
// the log.
TEST_F(SaveGame, AnAutomaticSaveOnAFullDiskLeavesTheGlobalFileWholeAndItsMemoryVariables) {
  add_memory_var_name("Cleared");
  set_script_var("Cleared", 7);
  ASSERT_EQ(SaveInto(100, u"first"), 0);
  const std::string global = Read(save_file_path(980));
  ASSERT_FALSE(global.empty());
  // The second save carries 9, so the 7 restored at the end proves that the older global file
  // survived.
  set_script_var("Cleared", 9);
  // Room for the slot's own file, not for a second copy of it.
  platform::test::SetDiskSpace(static_cast<std::int64_t>(global.size() * 3 / 2));
  EXPECT_EQ(SaveInto(101, u"second"), 0);
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(Title(save_slots()[101].header), u"second") << "the slot itself was saved";
  EXPECT_TRUE(Read(save_file_path(980)) == global) << "the global file is byte-identical";
  EXPECT_EQ(LogCount("saveload:SaveGameData: error. Global game data(980) save error."), 1u);
  // A restart: the variables start empty and the memory variables come from the global file.
  clear_script_vars();
  ASSERT_TRUE(restore_memory_vars());
  EXPECT_EQ(get_script_var("Cleared"), 7);
}

// The next slot follows the newest file: all have the same time except 103, which is ten seconds
// younger, so 104 is chosen.
TEST_F(SaveGame, RotationAfterTheNewestAutomaticSlot) {
  EXPECT_EQ(choose_auto_slot(), 100) << "none used";
  test::ResetSaveState();
  for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot)
    WriteSave(slot, u"auto", kGameSaveType, save_test::kBaseTime + (slot == 103 ? 10 : 0) * save_test::kSecond);
  // Makes the table be read again, since the files were written without going through it.
  slot_table_valid() = false;
  EXPECT_EQ(choose_auto_slot(), 104);
  // A current slot takes precedence over the newest file, which is still 103. After 109, the last
  // one, the rotation starts again at 100.
  auto_slot_state().current = 109;
  EXPECT_EQ(choose_auto_slot(), 100);
}

// The second is counted from the load, not from the latest save: at 400 and 900 milliseconds the
// save goes to 104, at 1100 it moves on to 105, although only 200 have passed since the save
// before.
TEST_F(SaveGame, SavesWithinASecondOfLoadingTheCurrentSlotGoThere) {
  platform::test::ManualClock clock;
  ASSERT_TRUE(EnterStory("scene2"));
  ASSERT_EQ(SaveInto(104), 0);
  auto_slot_state().current = 104;
  ASSERT_EQ(LoadGameData(kLoadSlotId + 104, false, 0), 0);
  clock.AdvanceMilliseconds(400);
  EXPECT_EQ(AutoSave(), 104);
  clock.AdvanceMilliseconds(500);
  EXPECT_EQ(AutoSave(), 104);
  clock.AdvanceMilliseconds(200);
  EXPECT_EQ(AutoSave(), 105);
  EXPECT_EQ(AutoSave(), 106);
}

}  // namespace

}  // namespace save_game_test
