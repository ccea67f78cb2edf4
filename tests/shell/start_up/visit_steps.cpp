// The steps that leave the dungeon visit (see the header).
#include "shell/start_up/visit_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "battle/logic/effect/helpers/relocation.h"
#include "battle/script/battle_commands.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "shell/dungeon_visit.h"

namespace story_test {
namespace {

namespace battle = tovrane::battle;

// SDL scan codes: Left Ctrl runs the battle fast while held (and, with the wait key, attacks: it
// is let go first); Y answers a question.
constexpr int kFastScancode = dungeon_visit::kLeftControlScancode, kYScancode = 28;
// The latest result of a battle that ended without a winner or an exit.
constexpr double kEndedResult = 2;

std::shared_ptr<battle::main_t> RunningVisit() {
  battle::system_t* const system = battle::visit::battle_system();
  return system != nullptr ? system->main.lock() : nullptr;
}

// The running battle waits on a question (the exit's: exit_questions.cpp).
bool QuestionOpen() {
  const std::shared_ptr<battle::main_t> main = RunningVisit();
  if (!main) return false;
  for (const std::weak_ptr<void const>& watched : main->watch_list) {
    if (!watched.expired()) return true;
  }
  return false;
}

std::u16string FloorBuilt(const int floor) {
  return u"dungeon: floor " + std::u16string(1, static_cast<char16_t>(u'0' + floor)) + u" ";
}

// Once floor `floor` is built its caption runs fast, until the battle waits for the player.
void PassTheCaption(std::vector<PlayStep>& steps, const int floor,
                    const std::function<bool(const std::u16string&)>& logged) {
  steps.push_back({[logged, built = FloorBuilt(floor)] { return logged(built); },
                   [] { dungeon_visit::Key(kFastScancode, true); }});
  steps.push_back({dungeon_visit::Waiting, [] { dungeon_visit::Key(kFastScancode, false); }});
}

bool AreaHolds(const tovrane::h_rect_t<int>& area, const tovrane::horizontal_t<int> cell) {
  return cell.x >= area.left && cell.x < area.right && cell.y >= area.top && cell.y < area.bottom;
}

}  // namespace

void LeaveTheFloor(std::vector<PlayStep>& steps, const int floor,
                   const std::function<bool(const std::u16string&)>& logged) {
  const auto exit = std::make_shared<tovrane::horizontal_t<int>>();
  PassTheCaption(steps, floor, logged);
  steps.push_back({dungeon_visit::Waiting, [exit] {
                     battle::system_t& system = *battle::visit::battle_system();
                     const battle::floor_exit_t found = system.find_floor_exit();
                     ASSERT_NE(found.trap, nullptr) << "the floor has its exit";
                     *exit = battle::logic::area_origin(*found.trap);
                     const std::shared_ptr<battle::unit::unit_t> player = system.player();
                     ASSERT_NE(player, nullptr);
                     // The hook: the player stands on the exit, as if it had walked there. The
                     // battle looks underfoot once the next turn has passed.
                     battle::logic::move_area_to(*player, *exit);
                     dungeon_visit::Key(dungeon_visit::kSpaceScancode, true);
                   }});
  // The turn on the exit opens its question.
  steps.push_back({QuestionOpen, [exit] {
                     dungeon_visit::Key(dungeon_visit::kSpaceScancode, false);
                     const std::shared_ptr<battle::unit::unit_t> player = battle::visit::battle_system()->player();
                     ASSERT_NE(player, nullptr);
                     EXPECT_TRUE(AreaHolds(player->area(), *exit)) << "the question comes on the exit";
                   }});
  // Y says yes.
  steps.push_back({After(5), [] {
                     ASSERT_TRUE(QuestionOpen());
                     dungeon_visit::Key(kYScancode, true);
                     dungeon_visit::Key(kYScancode, false);
                   }});
}

void LeaveTheVisit(std::vector<PlayStep>& steps, const std::function<bool(const std::u16string&)>& logged) {
  for (int floor = 1; floor <= kVisitFloors; ++floor) LeaveTheFloor(steps, floor, logged);
  steps.push_back({[logged] { return logged(u"dungeon: visit ends (last floor left)"); }, [] {}});
}

void EndTheVisitAtOnce(std::vector<PlayStep>& steps, const std::function<bool(const std::u16string&)>& logged) {
  PassTheCaption(steps, 1, logged);
  steps.push_back({[] { return true; }, [] {
                     battle::system_t* const system = battle::visit::battle_system();
                     ASSERT_NE(system, nullptr);
                     ASSERT_NE(system->lists, nullptr);
                     btl_cmd_set_latest_result(kEndedResult);
                     system->lists->end_battle();
                   }});
  steps.push_back({[logged] { return logged(u"dungeon: visit ends (result 2)"); }, [] {}});
}

}  // namespace story_test
