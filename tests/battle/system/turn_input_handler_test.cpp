// The running battle's input handler driven as a player drives it: scripted key states, one core
// step after another on the hand-driven clock, the recording presentation and lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/records/follow_up_queue.h"
#include "battle/system/running_battle.h"
#include "battle/stratum/grid.h"
#include "battle/turn/turn_fixture.h"
#include "battle/bridge/io.h"
#include "battle/visit/system_services.h"
#include "core/input/held_keys.h"
#include "core/scene3d/render_state.h"
#include "data/config/bt_param.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/value_stores.h"
#include "platform/d3dx/d3dx9_math.h"
#include "tlib/tagged/fld_table.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;
using tovrane::info::skillinf_t;

// Cells of the fixture's floor: the room fills rows 1-7, row 8 is a passage.
constexpr tovrane::horizontal_t<int> kInRoom{3, 4};
constexpr tovrane::horizontal_t<int> kInPassage{1, 8};

// The recording presentation with the cockpit's exclamations and the condition refreshes kept.
class ExclaimingPresentation : public RecordingPresentation {
 public:
  void exclamation_at(const tovrane::h_rect_t<int>& area) override { exclamations.push_back(area); }
  void refresh_conditions(const std::int32_t unit_id) override { refreshed.push_back(unit_id); }
  std::vector<tovrane::h_rect_t<int>> exclamations;
  std::vector<std::int32_t> refreshed;
};

// Unit services whose shown units hand back one order each.
class ShowingServices : public unit_test::RecordingServices {
 public:
  // The base call runs first, so the test still finds "show" recorded in `pushed`. The added
  // `still_t` makes the order list non-empty, so the handler has something to play for the unit.
  void push_show_orders(tovrane::battle::unit::npc_unit_t& unit, tovrane::battle::logic::order_list_t& orders,
                        const std::int32_t mode, tovrane::battle::logic::turn_context_t& context) override {
    RecordingServices::push_show_orders(unit, orders, mode, context);
    orders.entries.push_back(std::make_shared<tovrane::battle::act::still_t>());
  }
};

// Makes one running battle per test over the base fixture's system, with scripted keys and
// recorders in place of the real presentation and lists. A test sets keys, pointer or battle
// state, calls `Step()` for one pass of `on_input`, then reads what was recorded. `Step()` does
// not move the clock, so tests about elapsed time call `Advance()` themselves. Much of the state
// involved is process-wide (key stacks, the save flag, the latest result, signed variables,
// peeking units), which is why both `SetUp` and `TearDown` clear parts of it.
class InputHandler : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    // Replaces the presentation the base fixture set up, before `main_t::make` builds the battle
    // on this system. A test that reads `exclaiming` depends on this pointer.
    system.presentation = &exclaiming;
    tovrane::battle::save_pending() = false;
    tovrane::data::reset_latest_result();
    ClearSignedVariables();
    ClearKeyStacks();
    // The fixture's `main` is not the sole owner. Two tests reset it and still reach the battle
    // through a weak pointer until the battle ends itself.
    main = main_t::make(system);
    main->keys = &keys;
    system.turn_a = static_cast<std::uint32_t>(system.pc);
    system.turn_b = static_cast<std::uint32_t>(system.en);
    // The baseline for every test is a battle that is on top, running and open to input. The key
    // stack test turns `on_top` off to act as a covering screen.
    state.accepts_input = state.active = state.on_top = state.running = true;
    // One step counts as a sixtieth of a second for timers fed by frame time, so 20 steps make a
    // third of a second even though the hand-driven clock stands still.
    state.frame_time = 1.0 / 60.0;
  }
  void TearDown() override {
    tovrane::battle::save_pending() = false;
    ClearKeyStacks();
    // This list is process-wide, so a unit left in it by one test would act at the turn's start in
    // the next.
    tovrane::battle::unit::peeking_units().clear();
    view_.reset();
    TurnTest::TearDown();
  }

  // Writes the rectangle directly, so no movement rules or walk effects run. The right and bottom
  // edges lie one past the cell: {3, 4} becomes {3, 4, 4, 5}. The base is named because `area` is
  // also the accessor used elsewhere in these tests.
  static void Place(tovrane::battle::unit::unit_t& unit, const tovrane::horizontal_t<int> at) {
    unit.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
  }
  std::shared_ptr<tovrane::battle::unit::enemy_unit_t> EnemyAt(const tovrane::horizontal_t<int> at) {
    auto enemy = MakeEnemy(1);
    Place(*enemy, at);
    return enemy;
  }
  // Sets up the view that makes the points from `PointAt` correspond to cells. It stays in place
  // until `TearDown` resets it, and a test that picks by mouse calls this first.
  void LookStraightDown() { view_.emplace(); }
  // The mouse rests over the cell (without a cursor record the pick reads the pointer's point).
  void PointAt(const tovrane::horizontal_t<int> cell) {
    const D3DXVECTOR2 point = StraightDownView::Over(cell);
    main->pointer.x = point.x;
    main->pointer.y = point.y;
  }

  static void ClearKeyStacks() {
    tovrane::input_info::held_key_stack().clear();
    tovrane::input_info::menu_cursor_key_stack().clear();
    tovrane::input_info::pad_cursor_key_stack().clear();
  }
  // The radar test reads variable 5 and asserts that fewer than six values are stored after this
  // has run, so it relies on these zero writes not filling the store.
  static void ClearSignedVariables() {
    for (std::uint32_t n = 0; n < 16; ++n) tovrane::data::set_ivalue(n, 0);
  }
  // One core step with the keys as set, which are then let go.
  void Step() {
    // Pressed keys and buttons are dropped after the step, so one press is seen by one step.
    // `released_buttons` is not among the lists cleared here by name; the right-button test
    // empties it itself.
    main->on_input(state);
    keys.Release();
    keys.pressed_buttons.clear();
    keys.pressed_keys.clear();
  }

  tovrane::inputter::state_t state;
  ExclaimingPresentation exclaiming;

 private:
  std::optional<StraightDownView> view_;
};

// The first entry has two callbacks, which run back to back (1, 2) before the second entry runs
// (3). The entry pushed by that second callback is left for the next step, so 4 is missing from
// the first result and `count` stands at 1 in between.
TEST_F(InputHandler, EachStepTakesTheQueuedEntriesInOrderSoThatADeathsChainGoesOn) {
  std::vector<int> calls;
  auto& queue = system.queue;
  queue.entries.push_back({u"", u"kill", [&calls] { calls.push_back(1); }, [&calls] { calls.push_back(2); }});
  queue.entries.push_back({u"", u"seize", [&calls, &queue] {
                             calls.push_back(3);
                             // Queued while the entries run: taken by the next step.
                             queue.entries.push_back({u"", u"kill", [&calls] { calls.push_back(4); }, {}});
                             // `count` is kept apart from `entries`, so whoever pushes an entry
                             // raises it too. The two direct pushes are matched by `queue.count =
                             // 2`.
                             ++queue.count;
                           }, {}});
  queue.count = 2;
  Step();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.count, 1);
  Step();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(queue.count, 0);
  EXPECT_TRUE(queue.entries.empty());
}

// The two delays lie on either side of the 0.3 seconds a buffered key lives. At 0.25 the key still
// opens the camp once the presentation is idle; at 0.35 it has expired and no camp opens.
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
    // Input opens in both rounds. What the longer delay loses is the buffered key, not the
    // player's chance to act.
    EXPECT_TRUE(main->input_open);
    EXPECT_EQ(lists.camps.size(), delay < 0.3 ? 1u : 0u);
    // The camp opened in the first round would otherwise still be watched and could hold back the
    // second. Closing input again lets that round begin in the same state as the first.
    main->watch_list.clear();  // the camp closed
    main->input_open = false;
  }
}

TEST_F(InputHandler, AShortcutKeyOnTheFloorOpensTheShortcutBoardThroughTheInstalledOpening) {
  tovrane::battle::visit::battle_system_services_t services(system);
  system.lists = &services;
  std::vector<std::array<std::int32_t, 2>> opened;
  // The test owns the board while the opener returns a weak pointer to it. The board has to live
  // through the checks, or the watch entry would be expired when it is locked.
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
  // The installed opener captures locals by reference and outlives this scope unless it is
  // removed. `system.lists` is put back for the same reason, as `services` is a local too.
  tovrane::battle::visit::set_dungeon_camp_opener({});
  system.lists = &lists;
  EXPECT_EQ(opened, (std::vector<std::array<std::int32_t, 2>>{{10, 6}})) << "the seventh key: slot 6";
  ASSERT_EQ(main->watch_list.size(), 1u) << "the battle waits while the board is open";
  EXPECT_EQ(main->watch_list[0].lock(), board);
  EXPECT_TRUE(services.open_camp_from_dungeon(10, 0, nullptr).expired()) << "no bridge: nothing opens";
}

// The second step comes only 0.01 seconds later, well within a buffered key's lifetime. The
// missing camp therefore shows that the key was never latched, not that it timed out.
TEST_F(InputHandler, AMenuKeyPressedDuringAPopUpIsNotBuffered) {
  auto popup = std::make_shared<int>(0);
  // The watch list holds weak pointers, so resetting `popup` is enough to end the wait; nothing
  // has to be erased from the list.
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

// Arming depends on where the button went down, not on where it comes up. Both rounds release at x
// = 100, yet the round pressed at x = -5 opens nothing. The round that opens a camp comes last, so
// no watched camp is carried into another round.
TEST_F(InputHandler, ARightButtonPressedOverTheScreenOpensTheMenuWhenLetGo) {
  using tovrane::battle::mouse_right;
  for (const bool on_screen : {false, true}) {
    SCOPED_TRACE(on_screen ? "pressed over the screen" : "pressed off the screen");
    main->pointer.x = on_screen ? 100.0f : -5.0f;
    keys.held_buttons = {mouse_right};
    keys.pressed_buttons = {mouse_right};
    Step();
    EXPECT_EQ(main->menu_button_armed, on_screen);
    EXPECT_TRUE(lists.camps.empty()) << "nothing while the button is down";
    main->pointer.x = 100.0f;
    keys.held_buttons.clear();
    keys.released_buttons = {mouse_right};
    Step();
    keys.released_buttons.clear();
    EXPECT_FALSE(main->menu_button_armed);
    EXPECT_EQ(lists.camps.size(), on_screen ? 1u : 0u);
  }
}

// The entry with priority 0 comes first and has no skill. It must not use up the step: the request
// behind it still reaches `lists.orders`, and the queue ends up empty.
TEST_F(InputHandler, ARequestedActionWithoutASkillIsDroppedAndTheNextTakenInTheSameStep) {
  skillinf_t skill{};
  skill.set_field(0, 0x13000007);
  auto empty = std::make_unique<tovrane::battle::logic::queued_follow_up_t>();
  empty->priority = 0;
  auto request = std::make_unique<tovrane::battle::logic::queued_follow_up_t>();
  // The request keeps a plain pointer to a local, so `skill` has to outlive the step that takes
  // the request. The queue itself owns the entries through their unique pointers.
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

// With nothing stored the radar counts as being in mode 2, so next gives 3 and previous gives 1.
// Variable 5 holds the mode, and a step that really changes it records one save.
TEST_F(InputHandler, TheRadarStepsFromTwoWithFewVariablesAndARealChangeSavesOnce) {
  ASSERT_LT(tovrane::data::signed_values().size(), 6u);
  keys.Press(key_role::radar_next);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(tovrane::data::get_signed(5), 3);
  EXPECT_EQ(lists.saves.size(), 1u);
  EXPECT_TRUE(main->window_opened);

  // Brings the stored mode back to the starting point. From the 3 just stored, previous would lead
  // to 2 instead of the 1 expected below.
  ClearSignedVariables();
  keys.Press(key_role::radar_previous);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(lists.saves.size(), 2u);

  // A mode outside 1-3 stays, and the radar already showing it is no change: no save.
  tovrane::data::set_ivalue(5, 7);
  // The presentation has to show the same mode as the stored one for this to count as no change.
  // The rebuild with 7 is still requested; just the save is left out.
  exclaiming.mode = 7;
  keys.Press(key_role::radar_next);
  Step();
  EXPECT_EQ(exclaiming.rebuilds, (std::vector<std::int32_t>{3, 1, 7}));
  EXPECT_EQ(lists.saves.size(), 2u);
}

TEST_F(InputHandler, AfterTheExclamationNoCommandIsTakenForPointEightSeconds) {
  Place(*player, kInPassage);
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

TEST_F(InputHandler, CapturedValetsPopUpFirstAndTheKotodamaWaitUntilTheyPlayed) {
  tovrane::data::global_object_t& gains = tovrane::data::global_object();
  // The cell is stored as a single index counted row by row: column 2 plus 3 full grid widths is
  // the cell in row 3.
  gains.captured_valets = {{41, 2 + 3 * tovrane::stratum::grid_width}};
  gains.pending_kotodama = {{0x5, {1, 1}}};
  const auto names = [this] {
    std::vector<std::u16string> shown;
    for (const auto& entry : exclaiming.queued) shown.push_back(entry.name);
    return shown;
  };
  Step();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"capture"});
  EXPECT_TRUE(gains.captured_valets.empty());
  EXPECT_EQ(gains.pending_kotodama.size(), 1u) << "the kotodama wait for the capture's token";
  // The capture is still queued here, so this step must add nothing. It shows that the kotodama
  // wait for the capture itself and are not merely put off by one step.
  Step();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"capture"});
  for (auto& entry : exclaiming.queued) entry.action();
  exclaiming.queued.clear();  // the capture has played
  Step();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"kotodama"});
  EXPECT_TRUE(gains.pending_kotodama.empty());
  exclaiming.queued.clear();
}

// Each stack entry has an id one above the entry below it: the menu stack already holds 4, so the
// battle gets 5, while the empty pad stack gives 1. The battle remembers its ids in order to take
// out its own entries later.
TEST_F(InputHandler, TheBattlesKeysLeaveTheStacksWhileAnotherCoreCoversTheBattle) {
  auto& held = tovrane::input_info::held_key_stack();
  auto& menu = tovrane::input_info::menu_cursor_key_stack();
  auto& pad = tovrane::input_info::pad_cursor_key_stack();
  menu.push_back({4, nullptr});  // a scene below registered first
  Step();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].id, main->key_ids[main_t::held_key_stack]);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[1].id, 5);
  EXPECT_EQ(main->key_ids[main_t::menu_cursor_stack], 5);
  ASSERT_NE(menu[1].keys, nullptr);
  EXPECT_EQ(*menu[1].keys, (tovrane::input_info::cursor_keys_t{0x26, 0x27, 0x28, 0x25}));  // up, right, down, left
  ASSERT_EQ(pad.size(), 1u);
  EXPECT_EQ(pad[0].id, 1);
  state.on_top = false;  // the camp covers the battle
  Step();
  EXPECT_TRUE(held.empty());
  // The entry with id 4 belongs to someone else and must survive; only the battle's own entry
  // leaves.
  EXPECT_EQ(menu.size(), 1u);
  EXPECT_TRUE(pad.empty());
  // An id of zero stands for not being registered. Once the battle is on top again, the next step
  // registers all three anew.
  EXPECT_EQ(main->key_ids, (std::array<std::int32_t, 3>{}));
  state.on_top = true;
  Step();
  EXPECT_EQ(held.size(), 1u);
  EXPECT_EQ(menu.size(), 2u);
  EXPECT_EQ(pad.size(), 1u);
}

TEST_F(InputHandler, WaitingWithAResultEndsTheBattle) {
  std::weak_ptr<main_t> weak = main;
  main.reset();
  tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 1;
  // The locked pointer is a temporary that keeps the battle alive for the length of the call. It
  // is gone at the end of the statement, so the check below finds the battle expired only if the
  // call also let go of the remaining ownership.
  weak.lock()->on_input(state);
  EXPECT_TRUE(weak.expired());
  tovrane::data::reset_latest_result();
}

// An ally that held the successor passive falls at its turn end; the player's next input step
// brings its successor in where it fell, shown at once, and only once.
TEST_F(InputHandler, TheSuccessorOfAnAllyThatFellJoinsAtThePlayersNextStep) {
  constexpr std::int32_t kSuccessorGrant = 0x24000301;  // passive 134
  constexpr std::int32_t kSuccessorList = 90;
  WriteTable("btPassive", test_support::Fld1(48, {Passive(kSuccessorGrant, 134, 0)}));
  WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kSuccessorGrant)}));
  // Tables already read are kept in memory, so they are dropped here to make the next lookup read
  // the files just written.
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  tovrane::master_table<tovrane::info::conditioninf_t>().reset();
  test_support::TaggedDocument param = test_support::TaggedDocument::Object();
  // Builds the entry "90": {"deliverable": [{"1": kAlly, "3": kTempAlly}]}. The three `Close`
  // calls end the inner object, the array and the entry, in that order.
  param.Key(std::to_string(kSuccessorList)).OpenObject().Key("deliverable").OpenArray().OpenObject();
  param.Key("1").Signed(unit_test::kAlly).Key("3").Signed(unit_test::kTempAlly);
  param.Close().Close().Close();
  WriteLoose("data/btParam.dat", param.Bytes());
  tovrane::btparam_unload();

  tovrane::data::add_valet(unit_test::kAlly, 1);
  tovrane::data::valet_record_mut(unit_test::kAlly)->level = {4, 5, 60};
  auto ally = MakeAlly(1, unit_test::kAlly, {3, 5});
  // The high bit travels along with the list number: 90 is 0x5A, so `extra` becomes 0x80005A. The
  // request below carries the combined value, while the parameter file is keyed by plain 90.
  ally->extra = kSuccessorList | 0x800000;
  AddCondition(ally->conditions_for_change(), kSuccessorGrant);
  // The condition was added straight to the unit's set, so values worked out earlier have to be
  // dropped before the passive can count.
  ally->drop_caches();
  // Taken as a copy before the fall, to compare with the place where the successor appears.
  const tovrane::h_rect_t<int> fell_at = ally->area();

  // Its fall, as the turn end's HP application shows it.
  ally->set_hp(0.0, false);
  tovrane::battle::logic::order_list fall;
  // This is the call that leaves the join request on the floor state. The `fall` list is never
  // played, so the one playback counted later comes from the step alone.
  tovrane::battle::logic::push_dead_to_hide(fall, *ally, player, 1);
  system.units.erase(ally->id);
  const auto& request = tovrane::data::floor_state(tovrane::data::battle_state()).join_request;
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->successor_list, kSuccessorList | 0x800000);

  Step();
  EXPECT_FALSE(tovrane::data::floor_state(tovrane::data::battle_state()).join_request.has_value());
  std::shared_ptr<tovrane::battle::unit::unit_t> successor;
  for (const auto& [id, unit] : system.units) {
    // The new unit's id is not known in advance, so it is looked for by the id of its unit data.
    if (unit->info != nullptr && unit->info->id() == unit_test::kTempAlly) successor = unit;
  }
  ASSERT_NE(successor, nullptr) << "the fallen ally is left out of its own successors";
  EXPECT_EQ(successor->area().left, fell_at.left);
  EXPECT_EQ(successor->area().top, fell_at.top);
  ASSERT_EQ(exclaiming.played.size(), 1u);
  bool panel = false;
  for (const auto& order : exclaiming.played[0].entries) {
    panel = panel || dynamic_cast<const tovrane::battle::act::add_valet_cockpit_t*>(order.get()) != nullptr;
  }
  EXPECT_TRUE(panel);

  // The request was used up by the first step, so a second one must play nothing more.
  Step();
  EXPECT_EQ(exclaiming.played.size(), 1u);
  tovrane::btparam_unload();
}

// The battle system's services hand each step to the running battle, and answer as without a
// player once it ended.
TEST_F(InputHandler, TheSystemServicesReachTheRunningBattle) {
  tovrane::battle::visit::battle_system_services_t services(system);
  const tovrane::h_rect_t<int> before = player->area();
  // Goes through the services rather than `main`, so the move, the input mode and the pending save
  // show that the call reached the running battle.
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
  // Drops the fixture's reference so that `end_battle` can really free the battle. The calls after
  // it then run against a system without one.
  main.reset();
  services.end_battle();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(services.is_busy());
  const tovrane::h_rect_t<int> still = player->area();
  services.begin_walk_step(*player, false, input, 2);  // no running battle: nothing
  EXPECT_EQ(player->area(), still);
}

// In a room the player is not surprised: the set is cleared, nothing pops and commands go on.
TEST_F(InputHandler, TheExclamationPopsOnlyWhileThePlayerStandsInAPassage) {
  Place(*player, kInRoom);
  system.newly_seen_enemies = {7};
  keys.Press(key_role::menu);
  Step();
  EXPECT_TRUE(exclaiming.exclamations.empty());
  EXPECT_TRUE(system.newly_seen_enemies.empty());
  EXPECT_EQ(lists.camps.size(), 1u);
}

// Mouse alone: the pointer moves over the floor, step by step.
TEST_F(InputHandler, TheHoverHighlightsOnlyUnitsThePlayerSees) {
  LookStraightDown();
  const auto far = EnemyAt({9, 2});
  PointAt({9, 2});
  Step();
  EXPECT_TRUE(main->hover.active);  // a lit room shows the whole room
  EXPECT_FALSE(main->hover.player);
  EXPECT_EQ(main->hover.area, far->area());

  PointAt(kInRoom);
  Step();
  EXPECT_TRUE(main->hover.active);
  EXPECT_TRUE(main->hover.player);

  // In a passage the player sees two cells around it.
  Place(*player, kInPassage);
  // With the player at {1, 8}, this cell is three columns away and out of sight. The one at {3, 7}
  // is two columns and one row away, so it is just within view.
  Place(*far, {4, 8});
  const auto near = EnemyAt({3, 7});
  PointAt({4, 8});
  Step();
  EXPECT_FALSE(main->hover.active);
  PointAt({3, 7});
  Step();
  EXPECT_TRUE(main->hover.active);
  EXPECT_EQ(main->hover.area, near->area());

  // A unit whose figure its controller hides is not highlighted.
  near->ai = std::make_shared<tovrane::battle::logic::ai_t>();
  near->ai->hidden = true;
  // The pointer leaves the unit and comes back, so the hover is looked up anew with the figure
  // hidden instead of being left over from the step before.
  PointAt({2, 8});
  Step();
  PointAt({3, 7});
  Step();
  EXPECT_FALSE(main->hover.active);
  // Off the grid nothing is found.
  PointAt({-3, 8});
  Step();
  EXPECT_FALSE(main->hover.active);
}

// Four units are on the floor but two refreshes are expected: the player and the plain enemy. The
// veiled and the dead enemy are left out.
TEST_F(InputHandler, TheConditionRefreshSkipsUnitsThatCannotBePerceived) {
  const auto seen = EnemyAt({6, 2});
  const auto unseen = EnemyAt({7, 2});
  unseen->second_form = true;  // veiled, and no one holds it
  const auto dead = EnemyAt({8, 2});
  dead->set_hp(0.0, false);
  for (int step = 0; step < 20; ++step) Step();  // a third of a second
  std::vector<std::int32_t> refreshed = exclaiming.refreshed;
  // Both lists are sorted because the order in which units are refreshed is not part of what is
  // checked.
  std::sort(refreshed.begin(), refreshed.end());
  std::vector<std::int32_t> expected = {player->id, seen->id};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(refreshed, expected);
  for (int step = 0; step < 20; ++step) Step();  // once per turn
  // Still the two entries from the first third of a second; another 20 steps within the same turn
  // add none.
  EXPECT_EQ(exclaiming.refreshed.size(), 2u);
}

// Units that act at the turn's start end the call with their orders and the player's view at
// its cell: in a passage the circle of view opens.
TEST_F(InputHandler, UnitsThatActAtTheTurnsStartBringThePlayersViewUpToDate) {
  ShowingServices showing;
  showing.decision = 2;  // show
  // `showing` is a local, so the fixture's own services are put back right after the step.
  system.services = &showing;
  Place(*player, kInPassage);
  const auto peeker = EnemyAt({4, 8});
  peeker->peeks = true;
  tovrane::battle::unit::peeking_units().push_back(peeker);
  system.turn_flag3 = true;
  // Given on purpose although no exclamation is expected: the player stands in a passage, so one
  // would pop if the call went on past the turn's start.
  system.newly_seen_enemies = {peeker->id};
  Step();
  system.services = &services;
  EXPECT_EQ(showing.pushed, (std::vector<std::string>{"show"}));
  ASSERT_EQ(exclaiming.played.size(), 1u);
  // The services add one `still_t`, so more than one entry means that the handler added orders of
  // its own to the same list.
  EXPECT_GT(exclaiming.played[0].entries.size(), 1u);
  ASSERT_NE(player->pc, nullptr);
  ASSERT_NE(player->pc->scope_token, nullptr);
  EXPECT_EQ(*player->pc->scope_token, 2u);
  // The call ended there: the exclamation waits for the next step.
  EXPECT_TRUE(exclaiming.exclamations.empty());
  EXPECT_FALSE(system.turn_flag3);
}

}  // namespace
}  // namespace battle_test
