// The whole game-data reset: its steps in order (the hooks of each hook step see what the reset
// has already thrown away and what it has not yet), each step's effect, twice equals once, and
// the release of the camp's and the battle's process bodies.
#include "data/state/reset/game_data_reset.h"

#include <string>
#include <vector>

#include "core/process/adapters.h"
#include "core/scene/scene_fixture.h"
#include "core/sound/buffer_cache.h"
#include "core/sound/sound_buffer.h"
#include "core/sound/voice_table.h"
#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/info/master_tables_fixture.h"
#include "data/info/unit_records.h"
#include "data/state/functions/data_functions.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "data/text/bt_text.h"
#include "gui/widget/widget_records.h"
#include "support/sound_fixtures.h"

namespace game_data_reset_test {

using namespace tovrane::data;

namespace {

using test_support::FldRecord;
using test_support::TaggedDocument;

// Drives discard_game_data as a whole and watches it from inside through hooks. A fixture loads
// tables, sounds and texts from a first set of files and then rewrites the files; hooks record
// their order and check what is gone or still present, and later lookups must show the new
// contents. A second fixture starts the two process bodies and checks when the reset releases
// them. Hooks, caches and process owners are global, so the fixtures clear them between tests.
template <class Record>
bool Loaded() {
  return tovrane::master_table<Record>().loaded();
}
// The fold over the comma operator loads the tables one after another, in the order listed.
template <class... Records>
void Load() {
  (tovrane::master_table<Records>().ensure_loaded(), ...);
}
template <class... Records>
void Unload() {
  (tovrane::master_table<Records>().reset(), ...);
}

class GameDataReset : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    MasterTablesTest::TearDown();
  }
  // Clears the global state these tests touch beyond the game tables. The hooks matter most: they
  // capture a test's locals by reference and must not survive into another test's reset.
  static void Forget() {
    data_test::GameStateTest::Forget();
    test::clear_reset_hooks();
    tovrane::sound::empty_buffer_cache();
    tovrane::invalidate_bt_text();
    Unload<tovrane::sound::voiceinf_t, tovrane::imageinf_t, tovrane::charcodeinf_t, tovrane::stratum::roominf_t,
           tovrane::stratum::fieldinf_t>();
    tovrane::stratum::reset_field_default();
  }
  // Writes one unit, id 1, with its type at offset 12; rewriting it with another type shows
  // whether the table was read again.
  void WriteUnitType(std::int32_t type) const {
    WriteTable("btUnit", test_support::Fld1(76, {FldRecord(76).Set(0, std::int32_t{1}).Set(12, type)}));
  }
  void WriteLevelCap(std::int32_t cap) const {
    // Only id 6 gets the cap, which btconfig_level_cap returns; the other ids are written as 0.
    WriteConfig(7, [cap](TaggedDocument& doc, int id) { doc.Signed(id == 6 ? cap : 0); });
  }
  void WriteSound(int frames) const {
    // One channel of 16 bits takes two bytes a frame, so 100 frames make 200 bytes and 300 make
    // 600, the sizes compared later.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(frames) * 2, 0x10);
    const auto file = test_support::MakeWave(1, 44100, 16, data);
    WriteLoose("sound/step.wav", std::string(file.begin(), file.end()));
  }
  static DWORD SoundSize() {
    const auto buffer = tovrane::sound::get_buffer(tovrane::sound::kEffectKind, u"step", 0);
    // The lookup goes through the buffer cache, so the old size keeps coming back until the cache
    // is emptied. A missing sound counts as 0.
    return buffer ? buffer->size : 0;
  }
  static bool SourceTextPresent() { return tovrane::find_bt_text(4, 1) != nullptr; }
  void WriteSourceText() const {
    WriteLoose("data/btTextSource.dat",
               TaggedDocument::Object().Key("4").OpenObject().Key("1").String("source").Close().Bytes());
  }
  // Everything the direct steps empty, loaded from the first files; then the files change.
  void FillThenChangeFiles() {
    WriteUnitType(6);
    WriteLevelCap(40);
    WriteSound(100);
    // These checks also do the loading: each puts the first file's value in memory, so that the
    // reset has something to throw away.
    ASSERT_EQ(tovrane::info::unitinf_find(1)->type(), 6);
    ASSERT_EQ(tovrane::btconfig_level_cap(), 40);
    ASSERT_EQ(SoundSize(), 200u);
    // Looked up while the source file does not exist yet, so finding the text after the reset
    // means that the files were read again.
    ASSERT_FALSE(SourceTextPresent());
    // The contents of these tables are not compared; they are loaded so that the test can see them
    // being unloaded.
    Load<tovrane::info::expansioninf_t, tovrane::info::racenoinf_t, tovrane::sound::voiceinf_t, tovrane::imageinf_t,
         tovrane::charcodeinf_t, tovrane::stratum::roominf_t, tovrane::stratum::fieldinf_t>();
    player_status_for_change(status_store()).mp = 3;
    set_ivalue(32, 5);
    BTL_SetLatestValue(8);
    // From here on files and memory disagree: type 7 against 6, cap 50 against 40, 600 bytes
    // against 200. Only a reset followed by a new read brings out the second values.
    WriteUnitType(7);
    WriteLevelCap(50);
    WriteSound(300);
    WriteSourceText();
  }
};

TEST_F(GameDataReset, StepsRunInOrderAndEachShowsItsEffect) {
  FillThenChangeFiles();
  std::vector<std::string> order;
  // The first hooks (the HUD's and the battle backup's) run before any table is touched.
  ASSERT_TRUE(add_reset_hook(2, [&] {
    order.push_back("2");
    // The 8 was set while filling, so it is still readable here only if the latest result has not
    // been reset yet.
    EXPECT_EQ(latest_result().value, 8) << "the latest result is forgotten after the first hooks";
    EXPECT_TRUE(Loaded<tovrane::info::unitinf_t>());
  }));
  // The devil list's and battle parameters' hooks run once the game's tables and the master
  // tables are gone, before the expansion and race-number tables go.
  ASSERT_TRUE(add_reset_hook(8, [&] {
    order.push_back("8a");
    EXPECT_EQ(find_status_store(), nullptr) << "the status store was dropped before these hooks";
    EXPECT_EQ(get_signed(32), 0);
    EXPECT_FALSE(Loaded<tovrane::info::unitinf_t>()) << "the master tables were unloaded before these hooks";
    EXPECT_TRUE(Loaded<tovrane::info::expansioninf_t>()) << "the expansion table goes after these hooks";
  }));
  // A second hook on the same step shows that hooks of one step run in the order they were added.
  ASSERT_TRUE(add_reset_hook(8, [&] { order.push_back("8b"); }));
  // The interface tables' hooks run once the sounds, the battle texts and the floor tables are gone.
  ASSERT_TRUE(add_reset_hook(12, [&] {
    order.push_back("12");
    EXPECT_FALSE(Loaded<tovrane::info::racenoinf_t>());
    EXPECT_TRUE(tovrane::sound::buffer_cache_is_empty()) << "the sound cache was emptied before these hooks";
    EXPECT_FALSE(Loaded<tovrane::sound::voiceinf_t>());
    EXPECT_FALSE(Loaded<tovrane::stratum::fieldinf_t>()) << "the field table was unloaded before these hooks";
  }));
  // The range, act and motion tables' hooks run before the battle configuration goes.
  ASSERT_TRUE(add_reset_hook(13, [&] {
    order.push_back("13");
    EXPECT_EQ(tovrane::btconfig_level_cap(), 40) << "the configuration is unloaded after the hooks";
  }));
  // A step without hooks refuses the registration, so this function is never called and adds
  // nothing to the order.
  EXPECT_FALSE(add_reset_hook(3, [] {})) << "forgetting the latest result takes no hooks";

  discard_game_data();

  EXPECT_EQ(order, (std::vector<std::string>{"2", "8a", "8b", "12", "13"}));
  EXPECT_EQ(latest_result(), (latest_result_t{-1, 0, 0, false}));
  EXPECT_EQ(get_signed(5), 2) << "a new game's tables";
  // This lookup and the next three load their data again on demand, now from the second files.
  EXPECT_EQ(tovrane::info::unitinf_find(1)->type(), 7) << "the master table read its file again";
  EXPECT_EQ(tovrane::btconfig_level_cap(), 50) << "the configuration read its file again";
  EXPECT_TRUE(SourceTextPresent()) << "the battle texts read their files again";
  EXPECT_EQ(SoundSize(), 600u) << "the sound decoded again";
  // Nothing has asked for these tables since the reset, so they must still be unloaded. A lookup
  // in one of them above this loop would break the check.
  for (const bool loaded : {Loaded<tovrane::info::expansioninf_t>(), Loaded<tovrane::imageinf_t>(),
                            Loaded<tovrane::charcodeinf_t>(), Loaded<tovrane::stratum::roominf_t>()}) {
    EXPECT_FALSE(loaded);
  }
}

TEST_F(GameDataReset, TwiceEqualsOnce) {
  FillThenChangeFiles();
  int runs = 0;
  // One counting hook goes on each step that takes hooks. With the four steps 2, 8, 12 and 13, two
  // resets give the 8 runs expected below.
  for (const std::int32_t step : reset_hook_steps) add_reset_hook(step, [&runs] { ++runs; });
  // Joins stored tables, the presence of the status store, the size of the sound cache and the
  // loaded mark in one string. The store is looked up with the find call because status_store()
  // would create it and spoil the comparison.
  const auto state = [] {
    return data_test::Stored(game_tables().signed_values) + data_test::Stored(game_tables().latest_result) +
           data_test::Stored(game_tables().player_record) + std::to_string(find_status_store() != nullptr) +
           std::to_string(tovrane::sound::buffer_cache_size()) + std::to_string(Loaded<tovrane::info::unitinf_t>());
  };
  discard_game_data();
  const std::string once = state();
  discard_game_data();
  EXPECT_EQ(state(), once);
  EXPECT_EQ(runs, 8) << "the hooks run each time";
}

// The camp's and the battle's bodies.
// A document with one parameter object, id 3, holding `ratio`.
std::string Params(double ratio) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("3").OpenObject().Key("ratio").Double(ratio).Close();
  return doc.Bytes();
}

TEST_F(GameDataReset, TheBattleParametersAreReadAgain) {
  WriteLoose("data/btParam.dat", Params(0.5));
  // The first read caches 0.5; with nothing cached, the check after the reset would pass whatever
  // the reset did.
  EXPECT_EQ(tovrane::btparam_real(tovrane::btparam_find(3), "ratio", 0.0), 0.5);
  WriteLoose("data/btParam.dat", Params(0.75));
  discard_game_data();
  EXPECT_EQ(tovrane::btparam_real(tovrane::btparam_find(3), "ratio", 0.0), 0.75);
  tovrane::btparam_unload();
}

class GameDataResetProcesses : public SceneTest {
 protected:
  void TearDown() override {
    // A body may carry more than one reference, as in the last test, so it is released until the
    // owner's pointer is empty. The loop relies on the final release clearing that pointer.
    for (tovrane::process::common::process_t* owner :
         {static_cast<tovrane::process::common::process_t*>(&tovrane::process::immediate::owner()),
          static_cast<tovrane::process::common::process_t*>(&tovrane::process::stepping::owner())}) {
      while (owner->body) owner->body->Release();
    }
    // The stepping owner has this mark besides its body; it is put back too, so that the next test
    // finds the owner as new.
    tovrane::process::stepping::owner().started = false;
    test::clear_reset_hooks();
    data_test::GameStateTest::Forget();
    SceneTest::TearDown();
  }
  // A factory, not a body: each start calls it, so a start after a reset gets a new object.
  static tovrane::process::factory_t Camp() {
    return [] { return tovrane::pre_shared::make<tovrane::core::core_t>(); };
  }
  static tovrane::process::factory_t Battle() {
    return [] { return tovrane::pre_shared::make<tovrane::core::stepping::core_t>(); };
  }
};

TEST_F(GameDataResetProcesses, TheResetFirstReleasesBothBodiesAndTheNextStartMakesNewOnes) {
  ASSERT_EQ(tovrane::process::start_immediate(Camp()), 1);
  ASSERT_EQ(tovrane::process::start_stepping(Battle()), 1);
  ASSERT_EQ(tovrane::ProcessStack().size(), 2u);
  bool released_before_the_first_hooks = false;
  // Step 2 has the first hooks, so an empty stack here means that the bodies went before them. The
  // flag starts false, so the test also fails if the hook never runs.
  add_reset_hook(2, [&] { released_before_the_first_hooks = tovrane::ProcessStack().empty(); });
  discard_game_data();
  EXPECT_TRUE(released_before_the_first_hooks);
  EXPECT_EQ(tovrane::process::immediate::owner().body, nullptr);
  EXPECT_EQ(tovrane::process::stepping::owner().body, nullptr);
  EXPECT_TRUE(tovrane::ProcessStack().empty()) << "both left the stack";
  // Starting both again shows that the reset left the owners usable, not just empty.
  EXPECT_EQ(tovrane::process::start_immediate(Camp()), 1);
  EXPECT_EQ(tovrane::process::start_stepping(Battle()), 1);
  EXPECT_EQ(tovrane::ProcessStack().size(), 2u);
}

TEST_F(GameDataResetProcesses, ABodyHeldElsewhereStays) {
  ASSERT_EQ(tovrane::process::start_immediate(Camp()), 1);
  // Stands for another holder. The reset gives up its own reference and no more, so one remains
  // and the owner keeps pointing at the body.
  tovrane::process::immediate::owner().body->AddRef();
  discard_game_data();
  ASSERT_NE(tovrane::process::immediate::owner().body, nullptr);
  EXPECT_EQ(tovrane::process::immediate::owner().body->reference_count, 1);
}

}  // namespace

}  // namespace game_data_reset_test
