// The floor's name in a visit: the caption the run shows for three seconds before the running
// battle starts, and the title of the save made in the dungeon.
#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/status_drawers.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/floor_keys.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "script/save/save_image.h"
#include "support/tagged_document.h"

namespace floor_caption_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;
namespace script = tovrane::script;

// The same number stands in the floor record and as a key of the text's second section, which is
// how a floor's serial leads to the name "Grotto".
constexpr std::int32_t kStage = 0x25100001;

class FloorCaption : public unit_test::UnitTest {
 protected:
  // The save state, the visit's globals, the floor table, the texts and the two variables are set
  // afresh here, since they are global and a test run before may have changed them.
  void SetUp() override {
    UnitTest::SetUp();
    if (!script::GetScriptState()) script::InitScriptEngine();
    script::test::ResetSaveState();
    visit::save_pending() = false;
    visit::debug_save() = 0;
    tovrane::invalidate_bt_text();
    // The first field is the serial 40 that the floor variable is given below; serial 41, used
    // later, has no record here.
    WriteTable("btFloorZerin",
               test_support::Fld1(160, {test_support::FldRecord(160).Set(0, 40).Set(8, kStage).Set(12, 0x00000006u)}));
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    // Text 123 joins name and floor number to "Grotto 6F" and text 104 wraps that to "Saved at
    // Grotto 6F"; text 20 is the title for a floor without a record.
    text.Key("0").OpenObject().Key("104").String("Saved at %s").Key("20").String("Dungeon").Key("123").String("%s %dF");
    text.Close();
    text.Key("1").OpenObject().Key(std::to_string(kStage)).String("Grotto").Close();
    WriteLoose("data/btText.dat", text.Bytes());
    data::set_ivalue(battle::floor_serial_variable, 40);
    data::set_ivalue(battle::layout_key_variable, 6);
  }
  // The visit goes first, while the stores and the script engine it may use still exist.
  void TearDown() override {
    visit::release();
    tovrane::invalidate_bt_text();
    data::discard_battle_state();
    data::discard_status_store();
    for (std::uint32_t n = 0; n < 40; ++n) data::set_ivalue(n, 0);
    script::ShutdownScriptEngine();
    UnitTest::TearDown();
  }
  // Time passes in quarter-second steps, so Frames(1.0) advances four times; a remainder below a
  // quarter still costs a whole step. The "Battle" process must exist, so a visit has to be
  // initialized first.
  static void Frames(double seconds) {
    for (; seconds > 0.0; seconds -= 0.25) tovrane::FindProcess("Battle")->advance(0.25);
  }
  static std::u16string Title() { return script::global_save_image(script::kInterruptImage).header.title.data(); }
};

TEST_F(FloorCaption, TheRunShowsTheFloorsNameUntilItsReleasePoint) {
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& visit_system = *visit::battle_system();
  tovrane::Interface::cockpit_t* const cockpit = tovrane::Interface::hud_cockpit(*visit_system.interface);
  ASSERT_NE(cockpit, nullptr);
  cockpit->captions[0] = tovrane::Interface::make_caption_drawer(visit_system, false);  // as the HUD set-up makes it
  const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
  visit_system.units[player->id] = player;

  ASSERT_TRUE(visit::run());
  Frames(1.0);
  // A reference, so the checks after the later frames read the queue as it is then.
  const std::vector<tovrane::Interface::caption_record_t>& queue = cockpit->captions[0]->queue;
  ASSERT_EQ(queue.size(), 1u);
  ASSERT_NE(queue[0].first_line, nullptr);
  EXPECT_EQ(std::u16string(queue[0].first_line->c_str()), u"Grotto");
  EXPECT_FALSE(queue[0].keeper.expired());
  EXPECT_TRUE(visit_system.main.expired());

  // One second and three more pass the caption's three; the record may be gone or merely have lost
  // its keeper, and the empty test keeps the index in range.
  Frames(3.0);
  EXPECT_TRUE(queue.empty() || queue[0].keeper.expired());
  EXPECT_FALSE(visit_system.main.expired());
}

TEST_F(FloorCaption, AFloorUnderAnAlertAndASilenceShowsBothAfterTheCaption) {
  for (const bool under_effects : {false, true}) {
    ASSERT_TRUE(visit::initialize(false, true));
    battle::system_t& visit_system = *visit::battle_system();
    // An effect is on when its pointer is set, so the first pass leaves both null.
    if (under_effects) {
      visit_system.flags->alert = std::make_unique<battle::alert_state_t>();
      visit_system.flags->silence = std::make_unique<battle::alert_state_t>();
    }
    const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
    visit_system.units[player->id] = player;
    tovrane::Interface::test::RecordCockpitCalls record;

    ASSERT_TRUE(visit::run());
    Frames(1.0);
    EXPECT_EQ(std::ranges::count(record.calls, "show_alert 1"), 0) << "the caption comes first";
    Frames(3.0);
    std::vector<std::string> shown;
    // Other cockpit calls are dropped but the order is kept, so the comparison also proves alert
    // before silence before radar.
    for (const std::string& call : record.calls) {
      if (call == "show_alert 1" || call == "show_anacoustic 1" || call.starts_with("radar rebuild")) shown.push_back(call);
    }
    const std::vector<std::string> expected = under_effects
        ? std::vector<std::string>{"show_alert 1", "show_anacoustic 1", "radar rebuild 0"}
        : std::vector<std::string>{"radar rebuild 0"};
    EXPECT_EQ(shown, expected) << (under_effects ? "under both effects" : "without effects");
    // The next pass initializes a visit of its own.
    visit::release();
  }
}

TEST_F(FloorCaption, ASaveInTheDungeonIsTitledWithTheExtendedName) {
  visit::save_in_dungeon();  // no battle: nothing
  EXPECT_EQ(Title(), u"");

  ASSERT_TRUE(visit::initialize(false, true));
  visit::save_in_dungeon();
  EXPECT_EQ(Title(), u"Saved at Grotto 6F");

  // The earlier title is wiped, so "Dungeon" can come only from the second save.
  script::test::ResetSaveState();
  data::set_ivalue(battle::floor_serial_variable, 41);  // no floor record: text 20
  visit::save_in_dungeon();
  EXPECT_EQ(Title(), u"Dungeon");

  // Wiped again: an empty title then shows that the disabled save wrote nothing.
  script::test::ResetSaveState();
  visit::battle_system()->save_disabled = true;
  visit::save_in_dungeon();
  EXPECT_EQ(Title(), u"");
}

}  // namespace floor_caption_test
