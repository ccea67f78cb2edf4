// The shipped dungeon visit in the whole program (on the built data at 1280 x 720, its clock moved
// 1/60 s a frame): entered at the visit script's "dungeon", the first floor of the Lantern Grotto
// is generated from the shipped tables and populated (the player, its enemies, an item, a trap
// and the stairs); the player waits three turns with the wait key and the turn log hands over a
// line for each acknowledged turn.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/system/turn_log.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "data/state/tables/value_stores.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "shell/start_up/dungeon_visit.h"
#include "support/golden_text.h"

namespace dungeon_program_test {
namespace {

namespace battle = tovrane::battle;
using shell_test::ShellTest;
using story_test::PlayStep;

using dungeon_visit::HoldSpace;
using dungeon_visit::Key;
using dungeon_visit::kLeftControlScancode;
using dungeon_visit::Waiting;

// The content's units (data/battle/btUnit.json).
constexpr std::int32_t kNewt = 110, kBat = 111, kSnare = 0x01000001, kStairs = 0x01000010, kPlayer = 10;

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

class DungeonProgram : public ShellTest {
 protected:
  void TearDown() override {
    battle::test::set_turn_log_sink({});
    ShellTest::TearDown();
  }
  // Plays `steps` from the visit script's "dungeon" and expects every one taken.
  void PlayTheVisit(std::vector<PlayStep> steps) {
    story_test::PlayOptions options;
    options.script = u"dungeon";
    options.enter = "dungeon";
    const std::size_t count = steps.size();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  }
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

// The player's inputs of the replayed visit: one word a line ("wait", or "attack": the attack
// key with the wait key held), each taking one turn; "#" starts a comment line.
std::vector<std::string> ReadInputs() {
  const std::filesystem::path tests = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  std::ifstream file(tests / "data" / "battle" / "dungeon_visit_input.txt");
  std::vector<std::string> inputs;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') inputs.push_back(line);
  }
  return inputs;
}

// One visit from the new game's floor seed with `inputs`, each given once the battle waits: the
// turn log's lines.
std::string PlayInputs(const std::vector<std::string>& inputs, std::size_t& steps_taken, std::size_t& step_count) {
  std::ostringstream turns;
  battle::test::set_turn_log_sink([&turns](const std::string& line) { turns << line << "\n"; });
  const std::array<std::int32_t, 4> seed = dungeon_visit::kSeed;
  auto first_turn = std::make_shared<std::int32_t>(0);
  std::vector<PlayStep> steps;
  steps.push_back({[] { return battle::visit::battle_system() != nullptr && Waiting(); }, [first_turn, seed] {
                     *first_turn = battle::visit::battle_system()->pc;
                     for (int word = 0; word < 4; ++word) EXPECT_EQ(tovrane::data::get_signed(8 + word), seed[word]);
                   }});
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    const bool attack = inputs[index] == "attack";
    steps.push_back({Waiting, [attack] {
                       HoldSpace(true);
                       if (attack) Key(kLeftControlScancode, true);
                     }});
    const auto turn = static_cast<std::int32_t>(index + 1);
    steps.push_back({[first_turn, turn] {
                       battle::system_t* const system = battle::visit::battle_system();
                       return system != nullptr && system->pc >= *first_turn + turn;
                     },
                     [attack] {
                       if (attack) Key(kLeftControlScancode, false);
                       HoldSpace(false);
                     }});
  }
  steps.push_back({Waiting, [] {}});
  story_test::PlayOptions options;
  options.script = u"dungeon";
  options.enter = "dungeon";
  step_count = steps.size();
  dungeon_visit::SetNewGameSeed();
  steps_taken = story_test::PlayStory(std::move(steps), options).steps_taken;
  battle::test::set_turn_log_sink({});
  return turns.str();
}

TEST_F(DungeonProgram, TheVisitReplaysFromItsSeedAndInputs) {
  const std::vector<std::string> inputs = ReadInputs();
  ASSERT_GE(inputs.size(), 5u);
  std::size_t taken = 0, count = 0;
  const std::string first = PlayInputs(inputs, taken, count);
  ASSERT_EQ(taken, count) << platform::Utf16ToUtf8(log_.Text());
  const std::string second = PlayInputs(inputs, taken, count);
  ASSERT_EQ(taken, count);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(test_support::MatchesGoldenText(first, "battle/dungeon_visit_turns.txt"));
}

}  // namespace
}  // namespace dungeon_program_test
