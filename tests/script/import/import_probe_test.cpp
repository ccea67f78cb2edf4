// The import menu's questions: the source's name and missing-save text, and which of its slots
// can be taken over, each probe leaving the variables and tables as a new game has them.
#include "script/import/import_probe.h"

#include "data/state/backup/battle_backup.h"
#include "data/tagged_numbers.h"
#include "script/import/import_fixture.h"
#include "tlib/sys/log.h"

namespace import_probe_test {

using namespace tovrane::script;
using namespace import_test;

namespace {

// Asks the import menu's questions about a source and checks both the answers and the state left
// behind. SaveWith writes slots with a known "Count", set_import_source chooses the source, and
// probe_import_slot is then tried slot by slot. A probe must leave the variables at their starting
// values, no battle in the buffer and logging switched on.
class ImportProbe : public ImportTest {
 protected:
  // The writer is global; left in place, it would add a battle to the saves of later tests.
  void TearDown() override {
    tovrane::data::set_battle_backup_writer({});
    ImportTest::TearDown();
  }
  // A saved game whose variable "Count" is `count`.
  void SaveWith(int slot, std::int32_t count) {
    set_script_var("Count", count);
    ASSERT_EQ(SaveInto(slot), 0);
  }
};

TEST_F(ImportProbe, ASavedGameWithoutABattleCanBeTakenOverAndTheVariablesStartAgain) {
  SaveWith(0, 6);
  // While this writer is set, saves contain a battle, so slot 1 becomes the one that is refused
  // for that reason. It has to be removed again before the probes.
  tovrane::data::set_battle_backup_writer([](tovrane::value_writer& object) {
    tovrane::value_writer_put_string(object, "turn", -1);
    tovrane::data::tdl_write_signed(object, 3);
    return true;
  });
  SaveWith(1, 7);
  tovrane::data::set_battle_backup_writer({});
  Write(slot_save_path(2), "damaged save");
  set_import_source(u"zerin_1", u"Zerin", -1, 4);
  // Counted beforehand, so the final comparison covers the probes alone, the damaged slot 2 and
  // the unwritten slot 9 included.
  const std::size_t refusals = LogCount("refused");

  for (const auto& [slot, usable] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, false}, {9, false}}) {
    // 99 matches neither the saved 6 and 7 nor the starting 0, so the 0 below proves a restart
    // rather than a leftover.
    set_script_var("Count", 99);
    EXPECT_EQ(probe_import_slot(slot), usable) << slot;
    EXPECT_EQ(get_script_var("Count"), 0) << slot << ": the variables start again";
    EXPECT_TRUE(tovrane::data::battle_backup_buffer().empty()) << slot;
    EXPECT_EQ(GetLogSwitch(), 1);
  }
  EXPECT_EQ(LogCount("refused"), refusals) << "nothing logged";
}

TEST_F(ImportProbe, ASourceWithoutSavesIsRefusedByName) {
  set_import_source(u"belthor_2", u"The First Voyage", -1, 4);
  // Text from before the call must be replaced on refusal and, as the second half shows, cleared
  // on success.
  std::u16string message = u"old";
  EXPECT_FALSE(import_source_status(message));
  EXPECT_EQ(message, u"No save data of \"The First Voyage\" was found.");
  EXPECT_EQ(import_source_title(), u"The First Voyage");

  SaveWith(0, 1);
  set_import_source(u"zerin_1", u"Zerin", -1, 4);
  EXPECT_TRUE(import_source_status(message));
  EXPECT_EQ(message, u"");
}

TEST(ImportSourceText, NamesTheSourceOnlyThroughATextThatReadsOneName) {
  EXPECT_EQ(text_naming_source(u"No \"%s\" saves.", u"Belthor"), u"No \"Belthor\" saves.");
  EXPECT_EQ(text_naming_source(u"No saves of ", u"Belthor"), u"No saves of Belthor");
  // A second conversion would ask for an argument that is not there, so the text is not used as a
  // format: it stays as written and the name goes on the end. The same holds for %d, which cannot
  // take a name.
  EXPECT_EQ(text_naming_source(u"%s and %d saves: ", u"Belthor"), u"%s and %d saves: Belthor");
  EXPECT_EQ(text_naming_source(u"%d%% ", u"Belthor"), u"%d%% Belthor");
}

}  // namespace

}  // namespace import_probe_test
