// The shipped dungeon visit as the program draws it (the software device at 1280 x 720, its clock
// moved 1/60 s a frame), from the new game's floor seed: the caption over the first floor, the
// player waiting with the HUD, the camp opened over the floor by the menu key, the attack's hit,
// the fall of the gloom bat it wears down and the second floor after the exit. The battle is drawn
// only for the frames compared; the rest run with its drawing off.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/gameid.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "platform/kernel/strings.h"
#include "shell/dungeon_visit.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace dungeon_pictures_test {
namespace {

namespace battle = tovrane::battle;
using dungeon_visit::HoldSpace;
using dungeon_visit::Key;
using dungeon_visit::TurnReached;
using dungeon_visit::Waiting;
using shell_test::ShellTest;
using story_test::After;
using story_test::PlayStep;

// The content's gloom bat (data/battle/btUnit.json), the first enemy to reach the player.
constexpr std::int32_t kBat = 111;
// Frames from the attack's key to its hit: the damage number rises over the bat.
constexpr int kHitFrames = 16;
// Frames from the last attack's key: the bat is gone and the log ends with its death line.
constexpr int kFallFrames = 17;
// The caption stays 3 s; halfway it stands fully shown.
constexpr int kCaptionFrames = 90;

void Capture(const std::string& name) {
  EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "dungeon/" + name, 8, 0.002)) << name;
}

battle::system_t& System() { return *battle::visit::battle_system(); }

// The bats on the floor, living.
int BatCount() {
  int count = 0;
  for (const auto& [id, unit] : System().units) {
    if (unit && unit->info != nullptr && unit->info->id() == kBat && unit->hp_now() > 0.0) ++count;
  }
  return count;
}

// The sprite or model each unit on the floor is drawn with, by the unit's kind; a unit without a
// figure, or whose figure could not be loaded, is named so.
std::map<std::int32_t, std::string> FiguresByKind() {
  std::map<std::int32_t, std::string> figures;
  for (const auto& [id, unit] : System().units) {
    if (!unit || unit->info == nullptr) continue;
    const std::shared_ptr<tovrane::Interface::actor_t> actor =
        System().interface->impl->find_actor(static_cast<tovrane::gameid::UNIT_ID>(id));
    const tovrane::Interface::actorinf_t* look =
        actor ? tovrane::Interface::find_actorinf(actor->presentation_id) : nullptr;
    std::string name = "no figure";
    if (look != nullptr && actor->puppet && *actor->puppet) {
      name = platform::Utf16ToUtf8(tovrane::Interface::actor_puppet_name(*look).c_str());
    } else if (look != nullptr) {
      name = "not loaded: " + platform::Utf16ToUtf8(tovrane::Interface::actor_puppet_name(*look).c_str());
    }
    figures[unit->info->id()] = name;
  }
  return figures;
}

class DungeonPicturesProgram : public ShellTest {
 private:
  const dungeon_visit::DrawingOff drawing_off_;
};

TEST_F(DungeonPicturesProgram, TheVisitIsDrawnFromItsCaptionToTheSecondFloor) {
  auto turn = std::make_shared<std::int32_t>(0);
  auto bats = std::make_shared<int>(0);
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"dungeon: floor 1 "); }, [] {}});
  dungeon_visit::AddDrawnCapture(steps, kCaptionFrames, [] { Capture("floor_caption.png"); });
  // The moment the battle first waits is known only when it comes: drawn from the caption on.
  steps.push_back({After(1), [] { dungeon_visit::DrawTheBattle(true); }});
  steps.push_back({Waiting, [turn, bats] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Battle"));
                     *turn = System().pc;
                     *bats = BatCount();
                     // The figures' motions the act and the fall play: the player's step out and
                     // each enemy's dead pose end (a motion that never ends would hold the battle).
                     const std::shared_ptr<battle::unit::unit_t> player = System().player();
                     ASSERT_NE(player, nullptr);
                     const auto& facade = *System().interface;
                     EXPECT_GT(facade.motion_length(static_cast<tovrane::gameid::UNIT_ID>(player->id),
                                                    tovrane::string_t("ATTACK0")), 0.0);
                     for (const auto& [id, unit] : System().units) {
                       if (!unit || unit->info == nullptr || unit->info->id() != kBat) continue;
                       EXPECT_GT(facade.motion_length(static_cast<tovrane::gameid::UNIT_ID>(id),
                                                      tovrane::string_t("DEAD")), 0.0);
                     }
                     // Each kind of unit on the floor is drawn with a figure of its own, and none wears
                     // the walker that stands in for a person ("UNIT\CH001").
                     const std::map<std::int32_t, std::string> figures = FiguresByKind();
                     ASSERT_TRUE(figures.count(kBat));
                     std::map<std::string, std::int32_t> kinds_by_figure;
                     for (const auto& [kind, figure] : figures) {
                       EXPECT_TRUE(figure != "no figure" && figure.rfind("not loaded", 0) != 0)
                           << kind << ": " << figure;
                       EXPECT_NE(figure, "UNIT\\CH001") << kind << " wears the walker";
                       const auto [first, added] = kinds_by_figure.emplace(figure, kind);
                       EXPECT_TRUE(added) << kind << " and " << first->second << " share " << figure;
                     }
                     Capture("first_turn_hud.png");
                     dungeon_visit::DrawTheBattle(false);
                   }});
  // The menu key opens the camp over the floor; closing it gives the waiting battle back.
  steps.push_back({After(1), [] { Key(dungeon_visit::kEscapeScancode, true); }});
  steps.push_back({After(1), [] { Key(dungeon_visit::kEscapeScancode, false); }});
  steps.push_back({[] { return tovrane::IsTopProcess("Camp"); }, [] {}});
  dungeon_visit::AddDrawnCapture(steps, 45, [] { Capture("camp_over_floor.png"); });
  steps.push_back({After(1), [] { Key(dungeon_visit::kEscapeScancode, true); }});
  steps.push_back({After(1), [] { Key(dungeon_visit::kEscapeScancode, false); }});
  steps.push_back({[] { return tovrane::IsTopProcess("Battle") && Waiting(); }, [] {}});
  // As in the replayed visit: three turns of waiting bring the first bat next to the player, and
  // eight attacks fell it.
  const auto play_turn = [&steps, turn](const bool attack, const int frames_after, const char* golden) {
    steps.push_back({Waiting, [attack] {
                       HoldSpace(true);
                       if (attack) Key(dungeon_visit::kLeftControlScancode, true);
                     }});
    // The act plays while the keys are held (the battle is busy and takes no second command).
    if (golden != nullptr) dungeon_visit::AddDrawnCapture(steps, frames_after, [golden] { Capture(golden); });
    steps.push_back({[turn] { return TurnReached(*turn + 1); }, [attack, turn] {
                       ++*turn;
                       if (attack) Key(dungeon_visit::kLeftControlScancode, false);
                       HoldSpace(false);
                     }});
  };
  for (int wait = 0; wait < 3; ++wait) play_turn(false, 0, nullptr);
  play_turn(true, kHitFrames, "attack_hit.png");
  for (int attack = 2; attack < 8; ++attack) play_turn(true, 0, nullptr);
  play_turn(true, kFallFrames, "enemy_falls.png");
  steps.push_back({Waiting, [bats] {
                     EXPECT_EQ(BatCount(), *bats - 1) << "the first bat fell";
                     // Walking to the stairs by keys is long: the exit's own result is set, as
                     // stepping on the stairs and answering yes sets it.
                     tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 4;
                   }});
  steps.push_back({[this] { return Logged(u"dungeon: floor 2 "); }, [] {}});
  dungeon_visit::AddDrawnCapture(steps, kCaptionFrames, [] { Capture("second_floor.png"); });

  const std::size_t count = steps.size();
  const story_test::PlayResult result = dungeon_visit::PlayFromTheDungeon(std::move(steps));
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
}

}  // namespace
}  // namespace dungeon_pictures_test
