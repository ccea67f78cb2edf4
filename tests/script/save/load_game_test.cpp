// Saving a game into a slot and loading it back whole or as data only, with a fixture script;
// damaged and hostile files refused with the running game untouched; the interrupt slot's
// backup.
#include "script/save/load_game.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "script/save/game_save_fixture.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/variables/global_variables.h"
#include "support/tagged_document.h"
#include "support/test_names.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/log.h"

namespace load_game_test {

using namespace tovrane::script;

namespace {

using save_test::GameSaveTest;

// Each test saves, changes everything, loads and compares the live state with captures made right
// after the save. Without the changes in between, a load that did nothing would pass too.
class LoadGame : public GameSaveTest {
 protected:
  // Slot 3 saved by the script's save point at "scene2" with variables and tables made from 1;
  // afterwards everything is changed again (made from 2, the story at "elsewhere").
  void SaveSceneThenChangeEverything() {
    SetVariables(1);
    ChangeTables(1);
    ASSERT_TRUE(EnterStory("scene2"));
    scene_state().flags.SaveEnable = 1;
    ASSERT_TRUE(RunLua("_save('Chapter 2', '', false)"));
    // SaveGameData takes kSaveSlotId plus the slot number and returns 0 on success. The captures
    // on the next lines are taken before anything changes, so they hold what the file holds.
    ASSERT_EQ(SaveGameData(kSaveSlotId + 3, false), 0);
    saved_variables = script_variables();
    saved_state = GameState();
    SetVariables(2);
    ChangeTables(2);
    ASSERT_TRUE(EnterStory("elsewhere"));
    // Guards the helper itself: if the second round of changes left the state as it was saved, the
    // later equality checks would prove nothing.
    ASSERT_NE(GameState(), saved_state);
  }
  script_variable_store saved_variables;
  std::vector<std::uint8_t> saved_state;
};

// Third argument 0 asks for the full load: variables and tables come back, the script is entered
// at the label in the file's header, and the slot's record and load markers are brought up to
// date.
TEST_F(LoadGame, FullLoadRestoresVariablesTablesAndEntersTheScriptAtTheSavedLabel) {
  SaveSceneThenChangeEverything();
  // Set to a wrong value after the save, so that "scene2" below can only have been put there by
  // the load.
  scene_state().saved_label = "elsewhere";
  // Made after the save, so the file cannot supply it; finding 3 later shows that the load left
  // this variable in place.
  set_global_var("Kept", 3);
  ASSERT_EQ(LoadGameData(kLoadSlotId + 3, false, 0), 0);
  EXPECT_EQ(scene_state().saved_label, "scene2") << "the loaded save's label";
  EXPECT_EQ(get_global_var("Kept"), 3) << "no load touches the global variables";
  // Drops "Kept", which is younger than the captures, before the live state is compared with them.
  clear_global_vars();
  EXPECT_EQ(script_variables(), saved_variables);
  EXPECT_EQ(GameState(), saved_state);
  EXPECT_EQ(ScriptNameAt(0), u"story");
  EXPECT_EQ(ScriptLabelAt(0), "scene2");
  EXPECT_EQ(Global("entered"), "scene2");
  // The fixture script's mark, read as text: "1" once its load hook has run, "nil" when it has
  // not, as the data-only test expects.
  EXPECT_EQ(Global("load_init_ran"), "1");
  const SaveSlotInfo& record = save_slots()[3];
  EXPECT_TRUE(record.used);
  EXPECT_EQ(Title(record.header), u"Chapter 2");
  EXPECT_EQ(Text(record.header.script), "story");
  EXPECT_EQ(Text(record.header.label), "scene2");
  EXPECT_EQ(load_markers().keep_objects, 1);
  EXPECT_EQ(load_markers().shell_words, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(auto_slot_state().last_loaded, 3);
}

// Third argument 1 restores variables and tables from the same file but enters nothing: the stack
// still stands at "elsewhere" and the script's load hook does not run.
TEST_F(LoadGame, DataOnlyLeavesTheScriptStackAlone) {
  SaveSceneThenChangeEverything();
  ASSERT_EQ(LoadGameData(kLoadSlotId + 3, false, 1), 0);
  EXPECT_EQ(script_variables(), saved_variables);
  EXPECT_EQ(GameState(), saved_state);
  EXPECT_EQ(ScriptLabelAt(0), "elsewhere");
  EXPECT_EQ(Global("load_init_ran"), "nil");
  EXPECT_EQ(auto_slot_state().last_loaded, -2) << "only a full load counts for the rotation";
}

// Result 4 means the id is outside the load range. Offsets -1 and 111 lie just outside it on
// either side, and a save id for a valid slot shows that the two id ranges are kept apart.
TEST_F(LoadGame, OtherIdsAreNotLoadIds) {
  EXPECT_EQ(LoadGameData(kLoadSlotId - 1, false, 0), 4);
  EXPECT_EQ(LoadGameData(kLoadSlotId + 111, false, 0), 4);
  EXPECT_EQ(LoadGameData(kSaveSlotId + 3, false, 0), 4);
}

// Page count and link choices travel in the image's extra block, not in the data block. The -4
// checks that a negative choice keeps its sign on the way through the file.
TEST_F(LoadGame, SavePointIsRestoredFromTheExtraBlock) {
  ASSERT_TRUE(EnterStory("scene2"));
  scene_state().page_count = 7;
  scene_state().link_choices = {{1, 2}, {3, -4}};
  ASSERT_EQ(SaveInto(5), 0);
  // Both fields are emptied after the save, so the values expected below must come from the file.
  scene_state().page_count = 0;
  scene_state().link_choices.clear();
  test::SetReplayAfterLoad(false);  // the replay would count the pages again
  // The result is held back until the replay is switched on again: a failing ASSERT leaves the
  // test at once and would otherwise skip the switch.
  const int loaded = LoadGameData(kLoadSlotId + 5, false, 0);
  test::SetReplayAfterLoad(true);
  ASSERT_EQ(loaded, 0);
  EXPECT_EQ(scene_state().page_count, 7);
  EXPECT_EQ(scene_state().link_choices, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {3, -4}}));
}

// A build with no title, made after a full load, reuses the script section that was loaded, even
// though the variables have since been remade from 9. The tables behind it are written from the
// current state.
TEST_F(LoadGame, TitleLessBuildAfterAFullLoadKeepsTheLoadedSectionAndWritesAFreshTree) {
  SaveSceneThenChangeEverything();
  ASSERT_EQ(LoadGameData(kLoadSlotId + 3, false, 0), 0);
  const std::vector<std::uint8_t> loaded = global_save_image(kRegularImage).data;
  // The word at offset 8 of the data is the length of the script section counted from the start of
  // the data, so it is also the offset where the game-state tree begins.
  const std::size_t section = stored::GetU32(loaded.data() + 8);
  SetVariables(9);
  ChangeTables(9);
  ASSERT_EQ(build_save_image(nullptr, nullptr, false, false, kRegularImage), 0);
  const std::vector<std::uint8_t>& built = global_save_image(kRegularImage).data;
  // Must hold before the comparisons, which read the first `section` bytes of the new data and
  // take the rest as the tree.
  ASSERT_GE(built.size(), section);
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.begin() + section, built.begin()));
  EXPECT_EQ(std::vector<std::uint8_t>(built.begin() + section, built.end()), GameState());
  EXPECT_EQ(Text(global_save_image(kRegularImage).header.label), "scene2");
}

// Puts a format 5 file together by hand around a current data block. Its header is 208 bytes
// instead of 272, because the title at offset 80 takes 64 single bytes rather than 64 two-byte
// units; script and label therefore start at 144 and 176 instead of 208 and 240.
TEST_F(LoadGame, OlderFormatFileWithACodePageTitleLoads) {
  SetVariables(4);
  ChangeTables(4);
  ASSERT_EQ(build_save_image(nullptr, nullptr, false, false, kRegularImage), 0);
  const save_image_t& image = global_save_image(kRegularImage);
  std::vector<std::uint8_t> form(208, 0);
  stored::PutU32(form.data() + 4, 5);
  stored::PutU32(form.data() + 8, 1);
  std::memcpy(form.data() + 80, "Caf\xE9", 4);
  std::memcpy(form.data() + 144, "story", 5);
  std::memcpy(form.data() + 176, "old", 3);
  // Room for the data block's length word at 208, so the data itself starts at 212.
  form.resize(212);
  stored::PutU32(form.data() + 208, static_cast<std::uint32_t>(image.data.size()));
  form.insert(form.end(), image.data.begin(), image.data.end());
  // A zero length word for the extra block: this save has no save point.
  form.insert(form.end(), 4, 0);
  // Written last, since the first word is the length of the whole form and that is known only now.
  stored::PutU32(form.data(), static_cast<std::uint32_t>(form.size()));
  // Captured before the tables are remade from 5, so it describes what the hand-made file holds.
  const std::vector<std::uint8_t> state = GameState();
  ChangeTables(5);
  ASSERT_TRUE(SaveZippedFile(slot_save_path(8).c_str(), form.data(), static_cast<DWORD>(form.size()), false));
  ASSERT_EQ(LoadGameData(kLoadSlotId + 8, false, 0), 0);
  // The single byte E9 of the file has become the UTF-16 unit 00E9.
  EXPECT_EQ(Title(global_save_image(kRegularImage).header), u"Caf\u00e9");
  EXPECT_EQ(GameState(), state);
  EXPECT_EQ(get_script_var("Count"), 4);
  EXPECT_EQ(Global("entered"), "old");
}

// A damaged copy of a good save of slot 3, as the inflated form or the compressed file.
struct Damage {
  // Becomes the last part of the test's name, so it must be unique and consist of letters, digits
  // and underscores.
  const char* name;
  void (*inflated)(std::vector<std::uint8_t>& form);  // null: `raw` damages the compressed file
  void (*raw)(std::string& file);
};

// Offset of the first data byte in the inflated form: the 272-byte header, then the block's own
// length word.
std::size_t DataStart() { return 272 + 4; }

// Each entry sets exactly one of the two functions. Damage to the inflated form is compressed
// again afterwards, so the file unpacks well and the refusal has to come from the checks on its
// contents.
const Damage kDamages[] = {
    {"CutInsideTheDataBlock", [](std::vector<std::uint8_t>& form) { form.resize(DataStart() + 20); }, nullptr},
    {"ScriptLengthPastItsBlock",
     [](std::vector<std::uint8_t>& form) {
       // The length of the data block. One more than that makes the script section end a single
       // byte past the block that contains it, the smallest overrun there is.
       const std::uint32_t block = stored::GetU32(form.data() + 272);
       stored::PutU32(form.data() + DataStart() + 8, block + 1);
     },
     nullptr},
    {"TreeWhoseRootIsAnArray",
     [](std::vector<std::uint8_t>& form) {
       // The tree starts where the script section ends, at the length stored in the word at offset
       // 8 of the data.
       const std::size_t tree = DataStart() + stored::GetU32(form.data() + DataStart() + 8);
       const std::string array = test_support::TaggedDocument::Array().Signed(1).Bytes();
       // Where the extra block's length word stands: header, length word and data added up.
       // Everything from there on is copied before the resize cuts it off.
       const std::uint32_t extra = stored::GetU32(form.data() + 272) + 272 + 4;
       std::vector<std::uint8_t> tail(form.begin() + extra, form.end());
       form.resize(tree);
       form.insert(form.end(), array.begin(), array.end());
       // The data length is made to match the shorter tree and the tail is put back behind it, so
       // the blocks still line up and the root's type is what is wrong.
       stored::PutU32(form.data() + 272, static_cast<std::uint32_t>(form.size() - DataStart()));
       form.insert(form.end(), tail.begin(), tail.end());
     },
     nullptr},
    // The stream carries no checksum, so the flip is made where it always shows: the first block's
    // type (behind the 12-byte container head) becomes the reserved one.
    {"FlippedBitInTheCompressedStream", nullptr, [](std::string& file) { file[12] ^= 0x02; }},
    {"DataLengthWordOfAllOnes", [](std::vector<std::uint8_t>& form) { stored::PutU32(form.data() + 272, 0xFFFFFFFFu); },
     nullptr},
    {"HeaderOfFormat7", [](std::vector<std::uint8_t>& form) { stored::PutU32(form.data() + 4, 7); }, nullptr},
};

class DamagedSave : public LoadGame, public ::testing::WithParamInterface<Damage> {};

// A load has to check the whole file before it changes anything. Variables, tables, both images
// and the script stack are captured first and compared after the refusal.
TEST_P(DamagedSave, IsRefusedWithTheRunningGameUntouched) {
  SetVariables(1);
  ChangeTables(1);
  ASSERT_EQ(SaveInto(3), 0);
  const std::u16string path = slot_save_path(3);
  if (GetParam().inflated) {
    // SaveInto has left the image it wrote in kRegularImage, so the form is rebuilt from memory
    // instead of unpacking the file.
    std::vector<std::uint8_t> form = save_file_form(global_save_image(kRegularImage));
    GetParam().inflated(form);
    ASSERT_TRUE(SaveZippedFile(path.c_str(), form.data(), static_cast<DWORD>(form.size()), false));
  } else {
    std::string file = Read(path);
    GetParam().raw(file);
    Write(path, file);
  }
  SetVariables(2);
  ChangeTables(2);
  ASSERT_TRUE(EnterStory("running"));
  // Fills the interrupt image too, so that both images have contents a half-done load could
  // disturb.
  ASSERT_EQ(build_save_image(nullptr, nullptr, false, false, kInterruptImage), 0);
  const script_variable_store variables = script_variables();
  const std::vector<std::uint8_t> state = GameState();
  const std::vector<std::uint8_t> regular = save_file_form(global_save_image(kRegularImage));
  const std::vector<std::uint8_t> interrupt = save_file_form(global_save_image(kInterruptImage));

  EXPECT_EQ(LoadGameData(kLoadSlotId + 3, false, 0), 1);
  // The log counts slots from one, so slot 3 appears as 4.
  EXPECT_EQ(LogCount("saveload:LoadGameData: error. game data(4) refused"), 1u) << platform::Utf16ToUtf8(Log());
  EXPECT_EQ(script_variables(), variables);
  EXPECT_EQ(GameState(), state);
  EXPECT_EQ(save_file_form(global_save_image(kRegularImage)), regular);
  EXPECT_EQ(save_file_form(global_save_image(kInterruptImage)), interrupt);
  EXPECT_EQ(ScriptLabelAt(0), "running");
  EXPECT_EQ(LoadGameData(kLoadSlotId + 3, false, 1), 1) << "nor as data";
  EXPECT_EQ(script_variables(), variables);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSave, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A full load of the interrupt slot moves its file to number 310 above the base, clears the slot's
// record and keeps the image in memory.
TEST_F(LoadGame, InterruptSlotMovesToItsBackupOnceLoaded) {
  ASSERT_TRUE(EnterStory("pause"));
  const std::u16string title = u"Suspended";
  ASSERT_EQ(build_save_image(&title, nullptr, true, false, kInterruptImage), 0);
  ASSERT_TRUE(Exists(slot_save_path(kInterruptSlot)));
  // Read before the load, because the load removes this file and the backup is compared with these
  // bytes.
  const std::string saved = Read(slot_save_path(kInterruptSlot));
  ASSERT_EQ(LoadGameData(kLoadSlotId + kInterruptSlot, false, 0), 0);
  EXPECT_FALSE(Exists(slot_save_path(kInterruptSlot)));
  EXPECT_EQ(Read(save_file_path(310 + file_number_base)), saved);
  EXPECT_FALSE(save_slots()[kInterruptSlot].used);
  EXPECT_EQ(Title(global_save_image(kInterruptImage).header), u"Suspended");
}

// The backup is secondary: when the copy fails, the load still returns 0 and the interrupt file is
// not deleted, so the save is never left without a file.
TEST_F(LoadGame, InterruptSlotStaysWhenItsBackupCannotBeWritten) {
  const std::u16string title = u"Suspended";
  ASSERT_EQ(build_save_image(&title, nullptr, true, false, kInterruptImage), 0);
  platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED);
  ASSERT_EQ(LoadGameData(kLoadSlotId + kInterruptSlot, false, 0), 0);
  platform::test::ClearFileFailures();
  EXPECT_TRUE(Exists(slot_save_path(kInterruptSlot)));
  EXPECT_FALSE(Exists(save_file_path(310 + file_number_base)));
}

TEST_F(LoadGame, LoadingTheInterruptSlotOnAFullDiskKeepsTheOlderBackupWhole) {
  const std::string older(4000, 'b');
  Write(save_file_path(310 + file_number_base), older);
  const std::u16string title = u"Suspended";
  ASSERT_EQ(build_save_image(&title, nullptr, true, false, kInterruptImage), 0);
  const std::string saved = Read(slot_save_path(kInterruptSlot));
  // Room for half of the save, so a copy can begin but not finish. Writing straight over the older
  // backup would leave a torn file here.
  platform::test::SetDiskSpace(static_cast<std::int64_t>(saved.size() / 2));
  ASSERT_EQ(LoadGameData(kLoadSlotId + kInterruptSlot, false, 0), 0);
  platform::test::SetDiskSpace(-1);
  EXPECT_TRUE(Read(save_file_path(310 + file_number_base)) == older) << "the backup is byte-identical";
  EXPECT_TRUE(Read(slot_save_path(kInterruptSlot)) == saved) << "the interrupt save stays where it was";
}

// Second argument true reads the slot from the alternative folder. Variables come from that file,
// while title, script and label are replaced by the import texts and the extra block is ignored.
TEST_F(LoadGame, FromTheAlternativeFolderTheImportTextsStandInAndNoSavePointIsRestored) {
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"HalvicorWorks\\zerin_0");
  const LPCWSTR alternative = CreateUserFileName(UserFileNames, 2, slot_file_number(3));
  ASSERT_NE(alternative, nullptr);
  const std::u16string path = alternative;
  ASSERT_NE(path, slot_save_path(3));
  // The import enters a script named "start", so one has to exist: it accepts any label, notes the
  // one it is entered at and has nothing to loop over.
  WriteLoose("script/start.scb", "function _start_exist_(l) return true end\n"
                                 "function _start_jump_(l) entered = l end\n"
                                 "function _start_loop_(l) return nil end\n");
  SetVariables(6);
  scene_state().page_count = 5;
  ASSERT_EQ(SaveInto(3, u"Elsewhere"), 0);
  Write(path, Read(slot_save_path(3)));
  // The file holds 5. The 0 still found at the end shows that the save point was not taken from
  // it.
  scene_state().page_count = 0;
  ASSERT_EQ(LoadGameData(kLoadSlotId + 3, true, 0), 0);
  const save_header_t& header = global_save_image(kRegularImage).header;
  EXPECT_EQ(Title(header), u"Imported data");
  EXPECT_EQ(Text(header.script), "start");
  EXPECT_EQ(Text(header.label), "import");
  EXPECT_EQ(Global("entered"), "import");
  EXPECT_EQ(get_script_var("Count"), 6);
  EXPECT_EQ(scene_state().page_count, 0);
}

// The probe returns the format number of a readable save and 0 for a slot without a file. The log
// switch must still be 1 afterwards, even though the second probe failed.
TEST_F(LoadGame, ProbeGivesTheFormatOfAReadableSave) {
  ASSERT_EQ(SaveInto(2), 0);
  EXPECT_EQ(probe_save_file(slot_save_path(2).c_str()), 6u);
  EXPECT_EQ(probe_save_file(slot_save_path(9).c_str()), 0u);
  EXPECT_EQ(GetLogSwitch(), 1);
}

}  // namespace

}  // namespace load_game_test
