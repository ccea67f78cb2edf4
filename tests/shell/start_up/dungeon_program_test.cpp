// The shipped dungeon visit in the whole program (on the built data at 1280 x 720, its clock moved
// 1/60 s a frame): entered at the visit script's "dungeon", the first floor of the Lantern Grotto
// is generated from the shipped tables and populated (the player, its enemies, an item, a trap
// and the stairs); the player waits three turns with the wait key and the turn log hands over a
// line for each acknowledged turn. A second run of the same seed and inputs gives the same turn
// lines and the same act orders, and a run with the battle drawn plays as one with its drawing
// off (the start option every other test here runs under). The whole story from the title goes through the visit: the
// quay hands over to it after its camp and facilities, its floors are left by their exits, and
// the farewell and the staff roll follow it before the title comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "app/process/process.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/system/turn_log.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "data/state/tables/value_stores.h"
#include "frontend/staff_roll/staff_process.h"
#include "platform/d3d9/gl/device_choice.h"
#include "platform/kernel/strings.h"
#include "platform/windows/messages.h"
#include "platform/windows/windows.h"
#include "script/engine/script_engine.h"
#include "shell/shell_fixture.h"
#include "shell/dungeon_visit.h"
#include "shell/start_up/visit_steps.h"
#include "shell/story_player.h"
#include "support/golden_text.h"

namespace dungeon_program_test {
namespace {

namespace battle = tovrane::battle;
using shell_test::ShellTest;
using story_test::After;
using story_test::PageShown;
using story_test::PlayStep;

// The content's units (data/battle/btUnit.json).
constexpr std::int32_t kNewt = 110, kBat = 111, kSnare = 0x01000001, kStairs = 0x01000010, kPlayer = 10;

using dungeon_visit::HoldSpace;
using dungeon_visit::Key;
using dungeon_visit::kLeftControlScancode;
using dungeon_visit::Waiting;

// The floor's population by kind.
struct Population {
  int players = 0, enemies = 0, items = 0, snares = 0, stairs = 0;
  bool all_known = true;
};

Population Count(battle::system_t& system) {
  Population found;
  for (const auto& [id, unit] : system.units) {
    if (!unit || unit->info == nullptr) continue;
    if (unit->info->id() == kPlayer) ++found.players;
    else if (unit->info->id() == kNewt || unit->info->id() == kBat) ++found.enemies;
    else found.all_known = false;
  }
  system.cells.refresh();
  for (const auto& entry : system.cells.entries()) {
    if (!entry.object || entry.object->info == nullptr) continue;
    const std::int32_t kind = entry.object->info->id();
    if (kind == kSnare) ++found.snares;
    else if (kind == kStairs) ++found.stairs;
    else if (std::dynamic_pointer_cast<battle::unit::litem_t>(entry.object)) ++found.items;
    else found.all_known = false;
  }
  return found;
}

class DungeonProgram : public dungeon_visit::VisitTest {
 protected:
  void TearDown() override {
    battle::test::set_turn_log_sink({});
    ShellTest::TearDown();
  }
  // The whole story from the title through the dungeon, the farewell and the staff roll back to
  // the title.
  void PlayTheWholeStory();
};

TEST_F(DungeonProgram, TheFirstFloorIsBuiltFromTheShippedTablesAndTheWaitKeyPassesTurns) {
  std::vector<std::string> turns;
  battle::test::set_turn_log_sink([&turns](const std::string& line) { turns.push_back(line); });
  std::int32_t first_turn = 0;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"dungeon: floor 1 "); }, [] {
                     battle::system_t* const system = battle::visit::battle_system();
                     ASSERT_NE(system, nullptr);
                     ASSERT_NE(system->floor.floor, nullptr);
                     EXPECT_EQ(system->floor_mode.serial, 1001);
                     const Population population = Count(*system);
                     EXPECT_EQ(population.players, 1);
                     EXPECT_GE(population.enemies, 2);
                     EXPECT_LE(population.enemies, 4);
                     EXPECT_GE(population.items, 1);
                     EXPECT_EQ(population.snares, 1);
                     EXPECT_EQ(population.stairs, 1);
                     EXPECT_TRUE(population.all_known);
                     const std::shared_ptr<battle::unit::unit_t> player = system->player();
                     ASSERT_NE(player, nullptr);
                     EXPECT_GT(player->hp_now(), 0.0);
                   }});
  // The caption goes and the running battle waits for the player: three presses of the wait key
  // pass three turns, each with its turn line.
  steps.push_back({Waiting, [&first_turn] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Battle"));
                     first_turn = battle::visit::battle_system()->pc;
                   }});
  for (int press = 1; press <= 3; ++press) {
    steps.push_back({Waiting, [] { HoldSpace(true); }});
    steps.push_back({[&first_turn, press] {
                       battle::system_t* const system = battle::visit::battle_system();
                       return system != nullptr && system->pc >= first_turn + press;
                     },
                     [] { HoldSpace(false); }});
  }
  steps.push_back({Waiting, [this, &turns] {
                     EXPECT_GE(turns.size(), 3u);
                     for (const std::string& line : turns) EXPECT_NE(line.find(" player "), std::string::npos) << line;
                     EXPECT_FALSE(Logged(u"dungeon: visit ends"));
                   }});
  PlayTheVisit(std::move(steps));
}

// One visit from the new game's floor seed with `inputs`, each given once the battle waits: the
// turn log's lines and the dumps of the act orders played.
struct Replay {
  std::string turns, orders;
  std::size_t steps_taken = 0, step_count = 0;
};

// With `drawn_from` below the input count, the battle is drawn from the wait for that input on.
Replay PlayInputs(const std::vector<std::string>& inputs, const std::size_t drawn_from = SIZE_MAX) {
  const dungeon_visit::VisitRecord record;
  const std::size_t hidden = std::min(drawn_from, inputs.size());
  std::vector<PlayStep> steps = dungeon_visit::InputSteps({inputs.begin(), inputs.begin() + hidden}, [] {
    for (int word = 0; word < 4; ++word)
      EXPECT_EQ(tovrane::data::get_signed(8 + word), dungeon_visit::kFloorSeed[word]);
  });
  if (hidden < inputs.size()) {
    // The last step waits for the battle's wait after the hidden inputs; from there it is drawn.
    auto drawn_start = std::make_shared<std::int32_t>(0);
    steps.back().act = [drawn_start] {
      *drawn_start = battle::visit::battle_system()->pc;
      dungeon_visit::DrawTheBattle(true);
    };
    dungeon_visit::AddInputSteps(steps, inputs, hidden, inputs.size(), drawn_start);
    steps.push_back({dungeon_visit::Waiting, [] {}});
  }
  Replay replay;
  replay.step_count = steps.size();
  replay.steps_taken = dungeon_visit::PlayFromTheDungeon(std::move(steps)).steps_taken;
  replay.turns = record.turns();
  replay.orders = record.orders();
  return replay;
}

TEST_F(DungeonProgram, TheVisitReplaysFromItsSeedAndInputs) {
  const std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  ASSERT_GE(inputs.size(), 5u);
  const Replay first = PlayInputs(inputs);
  ASSERT_EQ(first.steps_taken, first.step_count) << platform::Utf16ToUtf8(log_.Text());
  const Replay second = PlayInputs(inputs);
  ASSERT_EQ(second.steps_taken, second.step_count);
  EXPECT_EQ(first.turns, second.turns);
  EXPECT_NE(first.orders.find("turnend_t"), std::string::npos) << "every turn closes with its order";
  EXPECT_EQ(first.orders, second.orders);
  EXPECT_TRUE(test_support::MatchesGoldenText(first.turns, "battle/dungeon_visit_turns.txt"));
}

// The first turns of the input log (three waits, in which the first enemy comes up, and an
// attack, whose hit plays an effect and which the enemy answers) with the attack's turn drawn,
// and with the drawing off throughout.
TEST_F(DungeonProgram, ARunWithTheBattleDrawnPlaysAsOneWithItsDrawingOff) {
  std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  ASSERT_GE(inputs.size(), 4u);
  inputs.resize(4);
  ASSERT_EQ(inputs.back(), "attack");
  const Replay drawn = PlayInputs(inputs, 3);
  ASSERT_EQ(drawn.steps_taken, drawn.step_count) << platform::Utf16ToUtf8(log_.Text());
  const Replay hidden = PlayInputs(inputs);
  ASSERT_EQ(hidden.steps_taken, hidden.step_count);
  EXPECT_EQ(drawn.turns, hidden.turns);
  EXPECT_EQ(drawn.orders, hidden.orders);
  EXPECT_NE(drawn.turns.find("takes 1 damage"), std::string::npos) << drawn.turns;
}

// SDL scan code of the story's Return key.
constexpr int kEnterScancode = 40;
using dungeon_visit::kEscapeScancode;

void Press(const int scancode) {
  Key(scancode, true);
  Key(scancode, false);
}

// The quay's left lantern, where the pointer clicks it.
void ClickTheLeftLantern() {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  constexpr int x = 400, y = 378;
  platform::test::PushMouseMotion(window, x, y, 0, 0);
  platform::test::PushMouseButton(window, 1, true, x, y);
  platform::test::PushMouseButton(window, 1, false, x, y);
}

// The Lua global the floors' battles keep their resources in for their successors is nil.
bool BackupReleased() {
  lua_State* const state = tovrane::script::GetScriptState();
  if (state == nullptr) return false;
  lua_getglobal(state, "btl_backuped_resource");
  const bool released = lua_isnil(state, -1);
  lua_pop(state, 1);
  return released;
}

void DungeonProgram::PlayTheWholeStory() {
  StoreDword(u"StaffSkip", 1);
  const auto logged = [this](const std::u16string& text) { return Logged(text); };
  std::vector<PlayStep> steps;
  // The title: Down then Return starts a new game; the harbour's pages and the choice follow.
  steps.push_back({[this] { return Logged(u"title: shown"); },
                   [] { platform::test::PushMouseMotion(tovrane::ShellGlobals().MainWindow, 0, 0, 0, 0); }});
  steps.push_back({After(2), [] {
                     PostMessageW(tovrane::ShellGlobals().MainWindow, WM_KEYDOWN, VK_DOWN, 0);
                     PostMessageW(tovrane::ShellGlobals().MainWindow, WM_KEYUP, VK_DOWN, 0);
                   }});
  steps.push_back({After(2), [] {
                     PostMessageW(tovrane::ShellGlobals().MainWindow, WM_KEYDOWN, VK_RETURN, 0);
                     PostMessageW(tovrane::ShellGlobals().MainWindow, WM_KEYUP, VK_RETURN, 0);
                   }});
  steps.push_back({[] { return PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[] { return PageShown(2); }, [] { Press(kEnterScancode); }});
  steps.push_back({story_test::ChoiceOpen, [] {}});
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({[] { return PageShown(3); }, [] { Press(kEnterScancode); }});
  // The quay: Mirelle, the lamps, the lanterns (the left one clicked) and the answer.
  steps.push_back({[this] { return Logged(u"quay: mirelle") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"quay: lamps") && PageShown(2); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"quay: links"); }, [] {}});
  steps.push_back({After(5), ClickTheLeftLantern});
  steps.push_back({[] { return PageShown(3); }, [] { Press(kEnterScancode); }});
  // The camp and the facilities, each closed with Escape.
  for (const char16_t* opened :
       {u"quay: camp opened", u"quay: shop opened", u"quay: refinery opened", u"quay: storage opened",
        u"quay: delivery opened", u"quay: barn opened"}) {
    steps.push_back({[this, opened] { return Logged(opened); }, [] {}});
    steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  }
  // The dungeon opens on its first floor once the last facility has closed.
  steps.push_back({[this] { return Logged(u"quay: off to the dungeon"); }, [this] {
                     EXPECT_TRUE(Logged(u"quay: barn result 0"));
                     EXPECT_FALSE(Logged(u"quay: farewell")) << "the farewell waits for the visit";
                   }});
  // Each floor in turn, left by its exit; the last exit ends the visit.
  for (int floor = 1; floor <= story_test::kVisitFloors; ++floor) {
    const std::u16string built = u"dungeon: floor " + std::u16string(1, static_cast<char16_t>(u'0' + floor)) + u" ";
    steps.push_back({[this, built] { return Logged(built); }, [floor] {
                       battle::system_t* const system = battle::visit::battle_system();
                       ASSERT_NE(system, nullptr);
                       EXPECT_EQ(system->floor_mode.serial, 1000 + floor);
                       EXPECT_TRUE(tovrane::IsTopProcess("Battle"));
                     }});
    story_test::LeaveTheFloor(steps, floor, logged);
  }
  // Back on the quay: the battle is released with the resources its floors kept.
  steps.push_back({[this] { return Logged(u"quay: back from the dungeon"); }, [this] {
                     EXPECT_TRUE(Logged(u"dungeon: visit ends (last floor left)"));
                     EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
                     EXPECT_EQ(battle::visit::battle_system(), nullptr);
                     EXPECT_TRUE(BackupReleased());
                   }});
  // The farewell, then the staff roll (run fast with Ctrl, which the setting allows) and the title.
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] { Key(kLeftControlScancode, true); }});
  steps.push_back({After(2), [] { EXPECT_TRUE(tovrane::IsTopProcess(tovrane::frontend::kStaffProcessName)); }});
  steps.push_back({[this] { return CountLogged(u"title: shown") == 2; }, [this] {
                     Key(kLeftControlScancode, false);
                     EXPECT_TRUE(Logged(u"start: staff roll over"));
                     EXPECT_TRUE(Logged(u"start: entered at restart"));
                     EXPECT_TRUE(BackupReleased());
                   }});
  steps.push_back({After(5), [] { EXPECT_TRUE(tovrane::IsTopProcess("Title")); }});
  const std::size_t count = steps.size();
  story_test::PlayOptions options;
  options.enter.clear();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n"
                                       << platform::Utf16ToUtf8(log_.Text());
  EXPECT_EQ(result.exit_code, 0);
  // The start of the game, of the camp and its facilities and of every floor's battle read every
  // shipped file they ask for.
  EXPECT_EQ(ShippedFileFaults(), std::vector<std::string>{});
}

TEST_F(DungeonProgram, TheStoryGoesFromTheTitleThroughTheDungeonToTheStaffRollAndBack) { PlayTheWholeStory(); }

// The same story drawn by the GL device (Mesa's llvmpipe here): it plays through, and the device
// meets no state value it does not implement. The battle's drawing is off here as in every visit
// test; the battle drawn on the GL device is the pictures test's GL run.
TEST_F(DungeonProgram, TheStoryPlaysThroughOnTheGlDevice) {
  setenv("ZERIN_DEVICE", "gl", 1);
  const std::uint64_t unimplemented = platform::test::GlUnimplementedStates();
  PlayTheWholeStory();
  unsetenv("ZERIN_DEVICE");
  EXPECT_EQ(platform::test::LastDeviceChoiceLine().rfind("Direct3D: the GL device", 0), 0u)
      << platform::test::LastDeviceChoiceLine();
  EXPECT_EQ(platform::test::GlUnimplementedStates(), unimplemented);
}

}  // namespace
}  // namespace dungeon_program_test
