// The running battle's input handler driven as a player drives it: scripted key states, one core
// step after another on the hand-driven clock, the recording presentation and lists.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "battle/logic/records/follow_up_queue.h"
#include "battle/system/running_battle.h"
#include "battle/stratum/grid.h"
#include "battle/turn/turn_fixture.h"
#include "battle/bridge/io.h"
#include "battle/visit/system_services.h"
#include "core/input/held_keys.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;
using tovrane::info::skillinf_t;

// The recording presentation with the cockpit's exclamations kept.
class ExclaimingPresentation : public RecordingPresentation {
 public:
  void exclamation_at(const tovrane::h_rect_t<int>& area) override { exclamations.push_back(area); }
  std::vector<tovrane::h_rect_t<int>> exclamations;
};

class InputHandler : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    system.presentation = &exclaiming;
    tovrane::battle::save_pending() = false;
    tovrane::data::reset_latest_result();
    ClearSignedVariables();
    tovrane::input_info::held_key_stack().clear();
    main = main_t::make(system);
    main->keys = &keys;
    system.turn_a = static_cast<std::uint32_t>(system.pc);
    system.turn_b = static_cast<std::uint32_t>(system.en);
    state.accepts_input = state.active = state.on_top = state.running = true;
    state.frame_time = 1.0 / 60.0;
  }
  void TearDown() override {
    tovrane::battle::save_pending() = false;
    tovrane::input_info::held_key_stack().clear();
    TurnTest::TearDown();
  }

  static void ClearSignedVariables() {
    for (std::uint32_t n = 0; n < 16; ++n) tovrane::data::set_ivalue(n, 0);
  }
  // One core step with the keys as set, which are then let go.
  void Step() {
    main->on_input(state);
    keys.Release();
    keys.pressed_buttons.clear();
    keys.pressed_keys.clear();
  }

  tovrane::inputter::state_t state;
  ExclaimingPresentation exclaiming;
};

TEST_F(InputHandler, AMenuKeyBufferedWhileBusyActsWithinItsLifetimeOnly) {
  for (const double delay : {0.25, 0.35}) {
    SCOPED_TRACE(delay);
    lists.camps.clear();
    exclaiming.busy = true;  // an action is being shown
    keys.Press(key_role::menu);
    Step();
    EXPECT_TRUE(lists.camps.empty());
    EXPECT_FALSE(main->input_open);
    Advance(delay);
    exclaiming.busy = false;
    Step();
    EXPECT_TRUE(main->input_open);
    EXPECT_EQ(lists.camps.size(), delay < 0.3 ? 1u : 0u);
    main->watch_list.clear();  // the camp closed
    main->input_open = false;
  }
}

TEST_F(InputHandler, AShortcutKeyOnTheFloorOpensTheShortcutBoardThroughTheInstalledOpening) {
  tovrane::battle::visit::battle_system_services_t services(system);
  system.lists = &services;
  std::vector<std::array<std::int32_t, 2>> opened;
  const auto board = std::make_shared<int>(10);
  tovrane::battle::visit::set_dungeon_camp_opener(
      [&opened, &board, this](const std::int32_t kind, const std::int32_t index,
                              const std::shared_ptr<tovrane::camp::io_t>& bridge) -> std::weak_ptr<void const> {
        const auto* battle_bridge = dynamic_cast<const tovrane::battle::io_t*>(bridge.get());
        EXPECT_TRUE(battle_bridge && battle_bridge->main == main.get()) << "the running battle's own bridge";
        opened.push_back({kind, index});
        return board;
      });
  keys.Press(tovrane::battle::shortcut_role(7));
  Step();
  tovrane::battle::visit::set_dungeon_camp_opener({});
  system.lists = &lists;
  EXPECT_EQ(opened, (std::vector<std::array<std::int32_t, 2>>{{10, 6}})) << "the seventh key: slot 6";
  ASSERT_EQ(main->watch_list.size(), 1u) << "the battle waits while the board is open";
  EXPECT_EQ(main->watch_list[0].lock(), board);
  EXPECT_TRUE(services.open_camp_from_dungeon(10, 0, nullptr).expired()) << "no bridge: nothing opens";
}

TEST_F(InputHandler, AMenuKeyPressedDuringAPopUpIsNotBuffered) {
  auto popup = std::make_shared<int>(0);
  main->watch_list.push_back(popup);
  keys.Press(key_role::menu);
  Step();
  EXPECT_FALSE(main->latched);
  popup.reset();  // the pop-up ends at once
  Advance(0.01);
  Step();
  EXPECT_TRUE(main->input_open);
  EXPECT_TRUE(lists.camps.empty());
}

TEST_F(InputHandler, ARequestedActionWithoutASkillIsDroppedAndTheNextTakenInTheSameStep) {
  skillinf_t skill{};
  skill.set_field(0, 0x13000007);
  auto empty = std::make_unique<tovrane::battle::logic::queued_follow_up_t>();
  empty->priority = 0;
  auto request = std::make_unique<tovrane::battle::logic::queued_follow_up_t>();
  request->skill = &skill;
  request->value = 4;
  request->priority = 1;
  system.follow_up_queue.push(std::move(empty));
  system.follow_up_queue.push(std::move(request));
  Step();
  EXPECT_TRUE(system.follow_up_queue.empty());
  ASSERT_EQ(lists.orders.size(), 1u);
  EXPECT_EQ(lists.orders[0][0], 0x13000007);
  EXPECT_EQ(lists.orders[0][1], 4);
}

TEST_F(InputHandler, TheRadarStepsFromTwoWithFewVariablesAndARealChangeSavesOnce) {
  ASSERT_LT(tovrane::data::signed_values().size(), 6u);
  keys.Press(key_role::radar_next);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(tovrane::data::get_signed(5), 3);
  EXPECT_EQ(lists.saves.size(), 1u);
  EXPECT_TRUE(main->window_opened);

  ClearSignedVariables();
  keys.Press(key_role::radar_previous);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(lists.saves.size(), 2u);

  // A mode outside 1-3 stays, and the radar already showing it is no change: no save.
  tovrane::data::set_ivalue(5, 7);
  exclaiming.mode = 7;
  keys.Press(key_role::radar_next);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3, 1, 7}));
  EXPECT_EQ(lists.saves.size(), 2u);
}

TEST_F(InputHandler, AfterTheExclamationNoCommandIsTakenForPointEightSeconds) {
  system.newly_seen_enemies = {7};
  Step();
  ASSERT_EQ(exclaiming.exclamations.size(), 1u);
  EXPECT_EQ(exclaiming.exclamations[0], player->area());
  EXPECT_TRUE(system.newly_seen_enemies.empty());
  Advance(0.5);
  keys.Press(key_role::menu);
  Step();
  EXPECT_TRUE(lists.camps.empty());
  Advance(0.31);
  keys.Press(key_role::menu);
  Step();
  EXPECT_EQ(lists.camps.size(), 1u);
}

TEST_F(InputHandler, TheFastForwardKeyLeavesTheStackWhileAnotherCoreCoversTheBattle) {
  auto& stack = tovrane::input_info::held_key_stack();
  Step();
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack[0].id, main->key_ids[main_t::held_key_stack]);
  state.on_top = false;  // the camp covers the battle
  Step();
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(main->key_ids[main_t::held_key_stack], 0);
  state.on_top = true;
  Step();
  EXPECT_EQ(stack.size(), 1u);
}

TEST_F(InputHandler, WaitingWithAResultEndsTheBattle) {
  std::weak_ptr<main_t> weak = main;
  main.reset();
  tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 1;
  weak.lock()->on_input(state);
  EXPECT_TRUE(weak.expired());
  tovrane::data::reset_latest_result();
}

// The battle system's services hand each step to the running battle, and answer as without a
// player once it ended.
TEST_F(InputHandler, TheSystemServicesReachTheRunningBattle) {
  tovrane::battle::visit::battle_system_services_t services(system);
  const tovrane::h_rect_t<int> before = player->area();
  services.begin_walk_step(*player, false, input, 2);
  EXPECT_EQ(player->area().left, before.left + tovrane::stratum::dir_offset(2).dx);
  EXPECT_EQ(main->input_mode, 1);
  EXPECT_TRUE(tovrane::battle::save_pending());

  exclaiming.busy = true;
  EXPECT_TRUE(services.is_busy());
  exclaiming.busy = false;
  EXPECT_FALSE(services.is_busy());
  EXPECT_TRUE(services.open_camp_from_dungeon(10, 0, nullptr).expired());
  EXPECT_TRUE(services.devil_list().empty());

  std::weak_ptr<main_t> weak = main;
  main.reset();
  services.end_battle();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(services.is_busy());
  const tovrane::h_rect_t<int> still = player->area();
  services.begin_walk_step(*player, false, input, 2);  // no running battle: nothing
  EXPECT_EQ(player->area(), still);
}

}  // namespace
}  // namespace battle_test
