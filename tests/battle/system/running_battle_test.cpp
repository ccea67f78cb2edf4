// The running battle on the recording presentation and the hand-driven clock: its making and the
// opening notice of a monster floor, the readiness tests, the floor start, the waiting state, the
// battle end events, the gain pop-ups and the step runners.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/action_context.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "battle/stratum/grid.h"
#include "battle/system/floor_keys.h"
#include "battle/system/running_battle.h"
#include "battle/turn/turn_fixture.h"
#include "core/input/held_keys.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_voices.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/value_stores.h"
#include "gui/menu2/widgets/pointer_tracking.h"
#include "script/engine/engine_calls.h"
#include "script/variables/script_variables.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;

// Battle texts: category 0 the defeat message and its title, category 1 the active character's
// name, category 2 the messages.
enum : std::int32_t { kMonsterFloor = 6, kDefeat = 27, kDefeatTitle = 28, kKotodama = 211 };
// SetUp stores this id in value 0 and files "Mina" under it, which is how the defeat message gets
// its name.
constexpr std::int32_t kHeroName = 0x100;
// Coordinate of a cell that does not exist, in the hover record and in pop-up positions.
constexpr std::int32_t kNone = static_cast<std::int32_t>(0x80000000u);

// Holds one running battle in `main` over the system, presentation, keys and clock of the turn
// fixture. Tests that need the battle to be destroyed call Release first, since `main` would
// otherwise keep it alive.
class RunningBattle : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    // Cached texts go first, so that the next lookup reads the file written below.
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    text.Key(std::to_string(kDefeat)).String("%s has fallen");
    text.Key(std::to_string(kDefeatTitle)).String("Defeat");
    text.Close();
    text.Key("1").OpenObject();
    text.Key(std::to_string(kHeroName)).String("Mina");
    text.Close();
    text.Key("2").OpenObject();
    text.Key(std::to_string(kMonsterFloor)).String("Monsters swarm here");
    text.Key(std::to_string(kKotodama)).String("A kotodama");
    text.Key(std::to_string(kOneYoukon)).String("A youkon");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::data::set_ivalue(0, kHeroName);

    // Script variables, the pending save and the gains live outside the system and would leak from
    // one test into the next, so they are cleared here and again in TearDown.
    tovrane::script::clear_script_vars();
    tovrane::battle::save_pending() = false;
    ClearGains();
    // Comes last because making a battle can already open a notice, which needs the texts.
    Make();
  }
  void TearDown() override {
    ClearGains();
    tovrane::script::clear_script_vars();
    tovrane::battle::save_pending() = false;
    TurnTest::TearDown();
  }

  // A new running battle of the system (the turn acknowledged), held by the test as `main`.
  void Make() {
    // The keys are not part of making and must be attached by hand. Copying pc and en into turn_a
    // and turn_b acknowledges the turn; without that ready_now() stays false.
    main = main_t::make(system);
    main->keys = &keys;
    system.turn_a = static_cast<std::uint32_t>(system.pc);
    system.turn_b = static_cast<std::uint32_t>(system.en);
  }
  // Lets go of the test's reference: the core's holder list owns the battle alone.
  std::weak_ptr<main_t> Release() {
    // Taken before the reset, the weak pointer then tells whether the battle is gone: it expires
    // once end() has dropped the list's reference.
    std::weak_ptr<main_t> weak = main;
    main.reset();
    return weak;
  }
  static void ClearGains() {
    auto& gains = tovrane::data::global_object();
    gains.captured_valets.clear();
    gains.pending_kotodama.clear();
    gains.id_queue.clear();
  }
  // A result of -1 means that there is none. The teardown of this class does not touch it, so a
  // test that sets a result puts -1 back itself.
  void SetResult(std::int32_t result) {
    tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = result;
  }
};

// ---- The object and its readiness ----

TEST_F(RunningBattle, OnAMonsterFloorTheFirstCommandWaitsForTheOpeningNotice) {
  // The floor type must be set before Make, because the notice opens during the making; the battle
  // from SetUp was made without it.
  system.floor_mode.layout_key = tovrane::battle::with_floor_type(0, tovrane::battle::floor_monster);
  Make();
  ASSERT_EQ(presentation.notices, (std::vector<std::u16string>{u"Monsters swarm here"}));
  ASSERT_EQ(presentation.log.size(), 1u);
  // The log line carries the order number that is current after the making.
  EXPECT_EQ(presentation.log[0].sequence, system.order_sequence);
  EXPECT_FALSE(main->input_ready());
  // Asking for the waiting state is not enough while the notice lives: the call leaves input
  // closed, and the same call succeeds once the notice is gone.
  main->update_waiting(true);
  EXPECT_FALSE(main->input_open);
  presentation.live_notice.reset();  // the player closes the notice
  EXPECT_TRUE(main->input_ready());
  main->update_waiting(true);
  EXPECT_TRUE(main->input_open);
}

TEST_F(RunningBattle, OnOtherFloorTypesNoNoticeOpens) {
  for (const std::uint32_t type : {tovrane::battle::floor_normal, tovrane::battle::floor_rest,
                                   tovrane::battle::floor_boss, tovrane::battle::floor_event}) {
    system.floor_mode.layout_key = tovrane::battle::with_floor_type(0, type);
    Make();
    EXPECT_TRUE(main->watch_list.empty()) << type;
    EXPECT_TRUE(main->input_ready()) << type;
  }
  // Checked after the loop, so it covers the battle from SetUp and the four made here.
  EXPECT_TRUE(presentation.notices.empty());
}

TEST_F(RunningBattle, MakingRegistersTheBattleWithItsCore) {
  EXPECT_EQ(system.main.lock(), main);
  ASSERT_FALSE(system.holder_list().empty());
  // The list holds base class nodes, so the battle's pointer is converted before the two are
  // compared.
  EXPECT_EQ(system.holder_list().back().get(), static_cast<tovrane::suicider::node_t*>(main.get()));
  EXPECT_EQ(main->holder_list(), &system.holder_list());
  EXPECT_EQ(main->debug_lines.size(), 3u);
  const std::weak_ptr<main_t> weak = Release();
  ASSERT_FALSE(weak.expired());
  // lock() yields a temporary reference that lasts to the end of the statement, so the object
  // outlives its own end() call and is destroyed right after it.
  weak.lock()->end();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(system.main.expired());
}

TEST_F(RunningBattle, InputIsReadyWhileWaitingEvenWhenThePresentationIsBusy) {
  main->update_waiting(true);
  ASSERT_TRUE(main->input_open);
  presentation.busy = true;
  // An open waiting state answers input_ready() by itself, before the presentation is asked.
  // ready_now() and the locked variant still look at the presentation, so a command cannot run
  // into a playing chain.
  EXPECT_TRUE(main->input_ready());
  EXPECT_FALSE(main->ready_now());
  EXPECT_FALSE(main_t::input_ready_locked(main));
  EXPECT_TRUE(main->is_busy());
}

// Each condition is set alone and undone before the next, so a failure points at a single cause.
TEST_F(RunningBattle, EachReadinessConditionHoldsInputBack) {
  EXPECT_TRUE(main->ready_now());
  // The turn counter moves past the acknowledged value; raising turn_a by the same amount settles
  // it again.
  system.pc += 1;  // the turn is not acknowledged
  EXPECT_FALSE(main->ready_now());
  system.turn_a += 1;
  EXPECT_TRUE(main->ready_now());
  system.count = 1;  // the script part holds input back
  EXPECT_FALSE(main->ready_now());
  system.count = 0;
  system.wait = true;  // the battle's process is not on top
  EXPECT_TRUE(main->is_busy());
  system.wait = false;
  // The watch list holds weak pointers, so this local token blocks for as long as the test keeps
  // it.
  const auto token = std::make_shared<int>(0);
  main->watch_list.push_back(token);
  EXPECT_FALSE(main->ready_now());
  main->watch_list.push_back(std::weak_ptr<void const>());  // expired entries behind are dropped
  // The busy check itself prunes the list: the expired entry behind the live one goes and the live
  // token stays, leaving one entry.
  EXPECT_TRUE(main->is_busy());
  EXPECT_EQ(main->watch_list.size(), 1u);
}

TEST_F(RunningBattle, ALaterDelayWinsAndASmallerOrNaNDelayChangesNothing) {
  main->delay_input(1.0);
  const double until = main->next_command_time;
  EXPECT_DOUBLE_EQ(until, Now() + 1.0);
  EXPECT_FALSE(main->ready_now());
  Advance(0.5);
  // This would end 0.75 s after the start, earlier than the 1.0 s already set, so the later time
  // stands.
  main->delay_input(0.25);  // 0.5 s remain
  EXPECT_EQ(main->next_command_time, until);
  // A NaN delay must not reach the stored time, because no clock value compares as past NaN and
  // input would stay shut.
  main->delay_input(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(main->next_command_time, until);
  // A stored NaN gives way to the next real delay instead of winning the comparison. That delay
  // ends at 0.75 s, and the clock then moves to 1.0 s.
  main->next_command_time = std::numeric_limits<double>::quiet_NaN();
  main->delay_input(0.25);
  EXPECT_DOUBLE_EQ(main->next_command_time, Now() + 0.25);
  Advance(0.5);
  EXPECT_TRUE(main->ready_now());
}

TEST_F(RunningBattle, StepSequenceAndLockedReadinessAreFalseOnceTheBattleEnded) {
  // An empty sequence is enough: its presence makes it active.
  main->step_sequence = std::make_unique<main_t::step_sequence_t>();
  EXPECT_TRUE(main_t::step_sequence_active(system));
  EXPECT_TRUE(main_t::input_ready_locked(system.main));
  // Both questions are static and start from the system or its weak pointer, so they can still be
  // asked after the battle is destroyed.
  Release().lock()->end();
  EXPECT_FALSE(main_t::step_sequence_active(system));
  EXPECT_FALSE(main_t::input_ready_locked(system.main));
}

TEST_F(RunningBattle, ReleasingTheKeyStacksErasesTheBattlesEntriesFromAllThree) {
  auto& held = tovrane::input_info::held_key_stack();
  auto& menu = tovrane::input_info::menu_cursor_key_stack();
  auto& pad = tovrane::input_info::pad_cursor_key_stack();
  // The three stacks are global, so their contents are put back at the end.
  const auto saved_held = held;
  const auto saved_menu = menu;
  const auto saved_pad = pad;
  held = {{1, nullptr}, {2, nullptr}, {4, nullptr}};
  menu = {{3, nullptr}, {5, nullptr}};
  pad = {{6, nullptr}};
  // One id for each stack: 2 is held, 5 is in the menu stack and 6 in the pad stack. Entries with
  // other ids belong to someone else and must survive.
  main->key_ids = {2, 5, 6};
  main->release_key_stacks();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].id, 4);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].id, 3);
  EXPECT_TRUE(pad.empty());
  // The ids are zeroed with the release, so a second release cannot remove an entry that later
  // takes the same id.
  EXPECT_EQ(main->key_ids, (std::array<std::int32_t, 3>{0, 0, 0}));
  main->release_key_stacks();  // released twice: nothing more goes
  EXPECT_EQ(held.size(), 2u);
  EXPECT_EQ(menu.size(), 1u);
  held = saved_held;
  menu = saved_menu;
  pad = saved_pad;
}

// ---- The start of the floor ----

TEST_F(RunningBattle, TheFloorStartPlaysThePlayersViewAndLeavesThePresentationIdleOnce) {
  // The token makes the floor start a one-time step: on_initialized() acts while the system has it
  // and drops it. The system holds the sole strong reference here, so expiry proves the drop.
  system.wait_token = std::make_shared<int>(0);
  const std::weak_ptr<int> token = system.wait_token;
  // The presentation reports busy for three steps. The floor start has to step it until it is
  // idle, without letting time pass, which the three zero steps below confirm.
  presentation.busy_steps = 3;
  const std::uint64_t sequence = system.order_sequence;
  tovrane::stratum::floor_t& floor = *system.floor.floor;
  // Map cells are stored row by row, so the index is y * tipW + x.
  const auto radar_at = [&floor](const tovrane::horizontal_t<int> at) {
    return floor.mapRef->tips[static_cast<std::size_t>(at.y * floor.mapRef->tipW + at.x)].radar;
  };
  const tovrane::horizontal_t<int> at{player->area().left, player->area().top};
  ASSERT_EQ(radar_at(at) & tovrane::stratum::radar_touched, 0u);
  system.on_initialized();
  EXPECT_TRUE(token.expired());
  EXPECT_NE(radar_at(at) & tovrane::stratum::radar_touched, 0u) << "the player arrives: its cell is on the map";
  EXPECT_EQ(presentation.camera_focuses, 1);
  // The whole start takes one order number and plays one batch, which must not be empty.
  EXPECT_EQ(system.order_sequence, sequence + 1);
  ASSERT_EQ(presentation.played.size(), 1u);
  EXPECT_FALSE(presentation.played[0].empty());
  EXPECT_TRUE(presentation.idle());
  EXPECT_EQ(presentation.zero_steps, 3);
  system.on_initialized();  // the wait token is gone: nothing more
  EXPECT_EQ(presentation.played.size(), 1u);
  EXPECT_EQ(presentation.camera_focuses, 1);
  EXPECT_EQ(system.order_sequence, sequence + 1);
}

// ---- The waiting state ----

TEST_F(RunningBattle, WaitingOpensOnlyWhenEverythingAllowsItAndClosesWhenAChainStarts) {
  main->update_waiting(false);  // a step that takes no input
  EXPECT_FALSE(main->turn_ready);
  EXPECT_FALSE(main->input_open);
  // From here each obstacle is tried alone: first a busy presentation, then a delay of 0.1 s,
  // which the later advance of 0.2 s outlasts.
  presentation.busy = true;
  main->update_waiting(true);
  EXPECT_FALSE(main->input_open);
  presentation.busy = false;
  main->delay_input(0.1);
  main->update_waiting(true);
  EXPECT_FALSE(main->input_open);
  Advance(0.2);
  // Leftovers of an earlier step, set so that the checks below show the opening clears them.
  main->input_mode = 3;
  main->last_move_time = 5.0;
  main->pending_click = main_t::pointer_record_t{};
  main->update_waiting(true);
  EXPECT_TRUE(main->turn_ready);
  EXPECT_TRUE(main->input_open);
  EXPECT_EQ(keys.release_requests, 1);  // keys held now must be released first
  EXPECT_EQ(main->input_mode, 0);
  EXPECT_EQ(main->last_move_time, 0.0);
  EXPECT_FALSE(main->pending_click.has_value());
  EXPECT_EQ(main->hover.cell.x, kNone);
  main->update_waiting(true);
  EXPECT_EQ(keys.release_requests, 1);  // only when it opens
  // The same call also closes the state: with a chain running, both the ready window and the
  // waiting go, although the step would take input.
  presentation.busy = true;  // a command started a chain
  main->update_waiting(true);
  EXPECT_FALSE(main->turn_ready);
  EXPECT_FALSE(main->input_open);
}

TEST_F(RunningBattle, WithoutAPlayerTheReadyWindowOpensButNotTheWaiting) {
  // The player is reachable through the unit table, the fixture's pointer and the system's cache;
  // all three must let go before the battle counts as being without one.
  system.units.clear();
  player.reset();
  system.cache_player(nullptr);
  main->update_waiting(true);
  EXPECT_TRUE(main->turn_ready);
  EXPECT_FALSE(main->input_open);
}

TEST_F(RunningBattle, APointerGestureAMenuLeftIsForgottenBeforeTheWaitingOpens) {
  // This record is shared with the menus, so the test resets it at the end.
  menu2::pointer_tracking_t& tracking = menu2::menu_pointer_tracking();
  tracking = {true, 2, 3, {1.5, 2.5}, true};
  // Forgetting takes a whole call. The gesture's indices and click times go back to -1 and the
  // drag ends, but tracking stays active; the next call finds nothing to forget and opens.
  main->update_waiting(true);
  EXPECT_FALSE(main->input_open) << "the call that forgets the gesture does not open the waiting state";
  EXPECT_TRUE(tracking.active);
  EXPECT_EQ(tracking.focus, -1);
  EXPECT_EQ(tracking.second, -1);
  EXPECT_EQ(tracking.click_times[0], -1.0);
  EXPECT_EQ(tracking.click_times[1], -1.0);
  EXPECT_FALSE(tracking.drag);
  main->update_waiting(true);
  EXPECT_TRUE(main->input_open);
  // An open waiting state leaves a later gesture alone.
  tracking.focus = 4;
  main->update_waiting(true);
  EXPECT_TRUE(main->input_open);
  EXPECT_EQ(tracking.focus, 4);
  tracking = {};
}

TEST_F(RunningBattle, AHeldLeftButtonKeepsTheLastStepKind) {
  main->input_mode = 1;
  // With the button up, opening resets the mode to 0. While it is held, the mode survives, so a
  // step kind begun with the button carries on.
  keys.held_buttons.insert(tovrane::battle::mouse_left);
  main->update_waiting(true);
  ASSERT_TRUE(main->input_open);
  EXPECT_EQ(main->input_mode, 1);
}

TEST_F(RunningBattle, TheNoResultFlagFollowsTheLatestResult) {
  main->update_waiting(true);
  EXPECT_TRUE(main->no_result);
  // The flag is refreshed even when the waiting state is already open, as it is on this second
  // call.
  SetResult(2);
  main->update_waiting(true);
  EXPECT_FALSE(main->no_result);
  SetResult(-1);
}

// ---- The floor-start voice ----

class FloorStartVoice : public RunningBattle {
 protected:
  // The unit reads from now on a copy of its record whose byte 70 says it has voice lines.
  void Speaks(tovrane::battle::unit::unit_t& unit) {
    // The record is copied before it is changed, because units of the same kind can share it.
    // Otherwise giving the boss voice lines would give them to the silent boss too.
    records_.push_back(std::make_unique<tovrane::info::unitinf_t>(*unit.info));
    records_.back()->bytes[70] |= 0x20;
    unit.info = records_.back().get();
  }
  // The voice requests handed to the sound player, one list per call.
  std::vector<std::vector<std::uint32_t>> VoiceSpeakers() const {
    // Calls to the sound player without voices are skipped, so other sounds do not show up as
    // empty lists.
    std::vector<std::vector<std::uint32_t>> calls;
    for (const auto& play : sounds_->plays) {
      if (play.voices.empty()) continue;
      std::vector<std::uint32_t>& speakers = calls.emplace_back();
      for (const auto& voice : play.voices) {
        EXPECT_EQ(voice.id, 1u);  // the entry line
        speakers.push_back(voice.speaker);
      }
    }
    return calls;
  }
  // Waiting closes (a chain runs) and opens again.
  void Reopen() {
    // The floor voice is handled at the moment the waiting state opens, so a test has to close it
    // first to get another chance.
    presentation.busy = true;
    main->update_waiting(true);
    presentation.busy = false;
    main->update_waiting(true);
    ASSERT_TRUE(main->input_open);
  }
  static const tovrane::data::floor_state_t& Dungeon() {
    return tovrane::data::floor_state(tovrane::data::battle_state());
  }

  // The units point into these records. Each is allocated on its own, so growing the vector does
  // not move them.
  std::vector<std::unique_ptr<tovrane::info::unitinf_t>> records_;
};

TEST_F(FloorStartVoice, OnAnUnheardBossFloorOneOfTheBossesSpeaksOnce) {
  system.floor_mode.layout_key = tovrane::battle::with_floor_type(0, tovrane::battle::floor_boss);
  system.floor_mode.serial = 77;
  auto boss = MakeEnemy(1, unit_test::kEnemy, 0x200);
  auto minion = MakeEnemy(1, unit_test::kEnemy, 0x100);
  auto silent_boss = MakeEnemy(1, unit_test::kEnemy, 0x200);  // its record has no voice lines
  Speaks(*boss);
  Speaks(*minion);
  Speaks(*player);
  main->update_waiting(true);
  ASSERT_TRUE(main->input_open);
  // One call with one speaker: the player has voice lines as well but stays quiet on this floor.
  EXPECT_EQ(VoiceSpeakers(), (std::vector<std::vector<std::uint32_t>>{{unit_test::kEnemy}}));
  EXPECT_FALSE(system.floor_voice_pending);
  // The floor's serial is remembered, and this is what later tells a boss floor already heard from
  // a new one.
  EXPECT_EQ(tovrane::data::voiced_boss_floor(Dungeon()), 77);
  EXPECT_TRUE(tovrane::data::party_entry_voice_due(Dungeon()));  // still due on the next floor
  // The pending flag is down now, so opening again adds no voice.
  Reopen();
  EXPECT_EQ(VoiceSpeakers().size(), 1u);

  // Back on the same boss floor (a reload): the bosses were heard, the party speaks.
  system.floor_voice_pending = true;
  Reopen();
  EXPECT_EQ(VoiceSpeakers(), (std::vector<std::vector<std::uint32_t>>{{unit_test::kEnemy}, {unit_test::kHero}}));
}

TEST_F(FloorStartVoice, ElsewhereThePartySpeaksWhileItsEntryLineIsDue) {
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1);
  Speaks(*player);
  Speaks(*ally);
  Speaks(*enemy);
  main->update_waiting(true);
  ASSERT_TRUE(main->input_open);
  // Player and ally speak in the same call; the enemy has voice lines too but is left out.
  EXPECT_EQ(VoiceSpeakers(),
            (std::vector<std::vector<std::uint32_t>>{{unit_test::kHero, unit_test::kAlly}}));
  EXPECT_FALSE(tovrane::data::party_entry_voice_due(Dungeon()));
  // The next floor: the line was heard.
  system.floor_voice_pending = true;
  Reopen();
  EXPECT_EQ(VoiceSpeakers().size(), 1u);
  // The flag goes down even when nobody spoke, so the floor is not asked again at the next
  // opening.
  EXPECT_FALSE(system.floor_voice_pending);
}

TEST_F(FloorStartVoice, NothingSpeaksOnceTheFloorsVoiceWasHandled) {
  Speaks(*player);
  system.floor_voice_pending = false;
  main->update_waiting(true);
  ASSERT_TRUE(main->input_open);
  EXPECT_TRUE(VoiceSpeakers().empty());
  // With the flag already down nothing is used up: the party's entry line stays due for a later
  // floor.
  EXPECT_TRUE(tovrane::data::party_entry_voice_due(Dungeon()));
}

// ---- The battle end events ----

TEST_F(RunningBattle, WithoutThePlayerTheDefeatMessageOpensOnceAndItsCloseEndsTheBattle) {
  system.units.clear();
  player.reset();
  system.cache_player(nullptr);
  // The test's reference has to go, or the battle could not expire when the window closes.
  const std::weak_ptr<main_t> weak = Release();
  weak.lock()->show_win_event(true);
  ASSERT_EQ(presentation.message_windows.size(), 1u);
  EXPECT_EQ(presentation.message_windows[0].chain, "join");
  EXPECT_EQ(presentation.message_windows[0].title, u"Defeat");
  // The %s is filled through value 0, which holds kHeroName, and its text "Mina".
  EXPECT_EQ(presentation.message_windows[0].text, u"Mina has fallen");
  EXPECT_EQ(presentation.rebuilds, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(weak.lock()->is_busy());  // the window blocks
  // The open window is remembered: a second check neither opens another nor ends the battle, which
  // waits for the close.
  weak.lock()->show_win_event(true);
  EXPECT_EQ(presentation.message_windows.size(), 1u);
  presentation.message_windows[0].on_close();
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunningBattle, ADefeatWindowThatCannotOpenEndsTheBattleAfterTheRunningTails) {
  system.units.clear();
  player.reset();
  system.cache_player(nullptr);
  presentation.message_window_opens = false;
  const std::weak_ptr<main_t> weak = Release();
  weak.lock()->show_win_event(true);
  // Instead of a window, a call is put on the join chain. The battle is still alive at this point
  // but takes no input, and it ends when the chain reaches the call.
  EXPECT_EQ(presentation.commands, (std::vector<std::string>{"join: call 1"}));
  EXPECT_FALSE(weak.lock()->input_open);
  presentation.RunCalls();
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunningBattle, FinishingAtOnceEndsTwoSecondsAfterTheWinEventWithoutADefeatMessage) {
  system.finish_asap = true;
  // The counter stands at 1, so this check brings it to 0 and the event is queued.
  system.general_b = 1;
  const std::weak_ptr<main_t> weak = Release();
  weak.lock()->show_win_event(true);
  EXPECT_EQ(system.general_b, 0);
  // Finishing at once puts a wait of 2 s before the entry; without that flag the wait is 0.
  EXPECT_EQ(presentation.commands, (std::vector<std::string>{"join: wait 2", "join: entry win_event"}));
  ASSERT_EQ(presentation.queued.size(), 1u);
  EXPECT_EQ(presentation.queued[0].name, u"win_event");
  // The player falls before the entry plays: no defeat message.
  system.units.clear();
  player.reset();
  system.cache_player(nullptr);
  // The end is already queued, so the missing player no longer leads to the defeat message.
  weak.lock()->show_win_event(true);
  EXPECT_TRUE(presentation.message_windows.empty());
  presentation.queued[0].action();
  // The queued action is still stored in the presentation, so it cannot hold a strong reference to
  // the battle. That is why it can run a second time and find nothing to end.
  EXPECT_TRUE(weak.expired());
  presentation.queued[0].action();  // the battle already ended: nothing happens
}

TEST_F(RunningBattle, TheWinCheckWaitsWhileAnEnemyIsLeftAndQueuesTheEventAtOnceWithoutFinishing) {
  auto enemy = MakeEnemy(1);
  // Starting from 2, the check finds an enemy and leaves the counter at 1. A further call at 1
  // changes nothing, so the test sets 2 again once the enemy is gone.
  system.general_b = 2;
  main->show_win_event(true);
  EXPECT_EQ(system.general_b, 1);
  EXPECT_TRUE(presentation.queued.empty());
  main->show_win_event(true);  // still waiting, counter 1: no check
  EXPECT_EQ(system.general_b, 1);
  system.units.erase(enemy->id);
  system.general_b = 2;
  main->show_win_event(true);
  EXPECT_EQ(system.general_b, 0);
  EXPECT_EQ(presentation.commands, (std::vector<std::string>{"join: wait 0", "join: entry win_event"}));
  ASSERT_EQ(presentation.queued.size(), 1u);
  // Without finish_asap the entry carries no action of its own, so playing it does not end the
  // battle.
  EXPECT_FALSE(presentation.queued[0].action);
}

TEST_F(RunningBattle, TheCoreStepEndsTheBattleOnceWaitingWithAResult) {
  tovrane::inputter::state_t step;
  // Both flags are needed for a step that may take input, and the step passes them on to the
  // waiting update.
  step.accepts_input = step.active = true;
  const std::weak_ptr<main_t> weak = Release();
  // With no result, the first step merely opens the waiting state. The result set afterwards makes
  // the next step end the battle.
  weak.lock()->input(step);
  ASSERT_FALSE(weak.expired());
  EXPECT_TRUE(weak.lock()->input_open);
  SetResult(1);
  weak.lock()->input(step);
  EXPECT_TRUE(weak.expired());
  SetResult(-1);
}

// ---- The gain pop-ups ----

TEST_F(RunningBattle, IdenticalKotodamaGainsGiveOnePopUpWithTheirScriptValues) {
  auto& gains = tovrane::data::global_object().pending_kotodama;
  // The id is split for the script: the low 16 bits, 0x1234, become BtlArg0, and 0x00a31234 >> 20
  // = 0xa becomes BtlArg1.
  const std::int32_t id = 0x00a3'1234;
  // Three gains, two of them equal in id and cell, make two pop-ups and so two order numbers.
  gains = {{id, {2, 3}}, {id, {2, 3}}, {0x7, {4, 4}}};
  const std::uint64_t sequence = system.order_sequence;
  ASSERT_TRUE(system.show_kotodama_popups());
  EXPECT_TRUE(gains.empty());
  EXPECT_EQ(system.order_sequence, sequence + 2);
  ASSERT_EQ(presentation.queued.size(), 2u);
  EXPECT_EQ(presentation.queued[0].name, u"kotodama");
  // Script values, the log line and the pop-up itself come when the entry plays, not when it is
  // queued. Just the first entry is played here, so the second leaves no trace.
  presentation.queued[0].action();
  EXPECT_EQ(tovrane::script::get_script_var("BtlArg0"), 0x1234);
  EXPECT_EQ(tovrane::script::get_script_var("BtlArg1"), 0xa);
  EXPECT_EQ(presentation.commands,
            (std::vector<std::string>{"root: wait 0", "root: entry kotodama", "root: entry kotodama",
                                      "root: wait 0.25", "root: log * A kotodama",
                                      "root: popup gain " + std::to_string(id) + " at 2,3"}));
  // The first call emptied the list, so there is nothing to show.
  EXPECT_FALSE(system.show_kotodama_popups());
}

TEST_F(RunningBattle, CapturePopUpsBlockTheBattleUntilTheyPlayedAndABeyondGridCellPopsNowhere) {
  auto& captured = tovrane::data::global_object().captured_valets;
  const std::int32_t width = tovrane::stratum::grid_width;
  // The cell is a row-major index: 2 + 3 * width is column 2, row 3. grid_cell_count is the first
  // index past the grid, so its pop-up gets kNone for both coordinates.
  captured = {{41, 2 + 3 * width}, {42, tovrane::stratum::grid_cell_count}};
  tovrane::data::global_object().pending_kotodama = {{0x5, {1, 1}}};
  main->update_waiting(true);
  ASSERT_TRUE(main->fresh_input_ready(true));
  ASSERT_TRUE(system.show_capture_popups());
  // The waiting state is open, yet fresh input is refused while a capture entry is outstanding,
  // which also keeps the kotodama pop-ups from overlapping the captures.
  EXPECT_FALSE(main->fresh_input_ready(true));  // the kotodama wait for the capture token
  EXPECT_EQ(presentation.commands, (std::vector<std::string>{"root: wait 0", "root: wait 0", "root: entry capture",
                                                             "root: wait 0", "root: entry capture"}));
  // Dropping the queueing commands leaves just what the entries do when they play.
  presentation.commands.clear();
  for (auto& entry : presentation.queued) entry.action();
  EXPECT_EQ(presentation.commands,
            (std::vector<std::string>{"root: popup unit 41 at 2,3", "root: popup unit 42 at " +
                                                                         std::to_string(kNone) + "," +
                                                                         std::to_string(kNone)}));
  // Each entry overwrites the variable, so the last one played, unit 42, is what remains.
  EXPECT_EQ(tovrane::script::get_script_var("BtlArg0"), 42);
  // Playing an entry is not enough to unblock. The block lasts until the queue lets go of the
  // entries, and with them of the token they share.
  presentation.queued.clear();  // the entries have played
  EXPECT_TRUE(main->fresh_input_ready(true));
  EXPECT_TRUE(system.show_kotodama_popups());
}

// ---- The step runners ----

class StepRunners : public RunningBattle {
 protected:
  void SetUp() override {
    RunningBattle::SetUp();
    flagged = false;
  }
  bool flagged = false;
};

TEST_F(StepRunners, EveryStepButTheQuietOneConsumesTheInputAndAllMarkASaveDue) {
  // kind is the input mode the runner must leave behind; item and command share 2.
  struct case_t {
    const char* name;
    std::int32_t kind;
  };
  const std::vector<case_t> cases = {{"move", 1}, {"item", 2}, {"command", 2}, {"turn", 3}, {"action", 4}, {"quiet", 5}};
  for (const case_t& one : cases) {
    SCOPED_TRACE(one.name);
    // One battle serves all six cases, so whatever a runner changes is put back first. The phase
    // starts at 2 so that the reset to 0 can be seen.
    input.available = true;
    tovrane::battle::save_pending() = false;
    system.shared_state().skip_once = false;
    main->phase = 2;
    tovrane::battle::logic::act_orders_t orders;
    const std::uint64_t sequence = system.order_sequence;
    const std::string name = one.name;
    if (name == "move") main->step_player(orders, *player, flagged, input, 8);
    if (name == "item") main->run_item_step(orders, *player, flagged, input, 2, 1);
    if (name == "command") main->run_command_step(orders, *player, flagged, input, 2, 1);
    if (name == "turn") main->run_turn_step(orders, *player, flagged, input);
    if (name == "action") {
      tovrane::battle::logic::action_context_t context(nullptr);
      main->run_action_step(orders, *player, flagged, input, context);
    }
    if (name == "quiet") main->run_quiet_step(orders, *player, flagged, false);
    EXPECT_EQ(main->input_mode, one.kind);
    // One order number per step: the runner takes it, or the order step of the turn and the action.
    EXPECT_EQ(system.order_sequence - sequence, 1u);
    EXPECT_EQ(main->phase, 0);
    EXPECT_TRUE(tovrane::battle::save_pending());
    // The quiet step is not a player command, so it leaves the input available and sets skip_once
    // instead; the other runners do the opposite.
    EXPECT_EQ(input.available, name == "quiet");
    EXPECT_EQ(system.shared_state().skip_once, name == "quiet");
    EXPECT_TRUE(system.boosting());
  }
}

TEST_F(StepRunners, TheStillStepsStandThePlayerStillWithTheirValueAndFlag) {
  tovrane::battle::logic::act_orders_t orders;
  // The 3 arrives as the order's direction and the 1 as its animated flag.
  main->run_command_step(orders, *player, flagged, input, 3, 1);
  ASSERT_FALSE(orders.empty());
  const auto* still = dynamic_cast<const tovrane::battle::act::still_t*>(orders.entries.front().get());
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->figure, static_cast<tovrane::gameid::UNIT_ID>(player->id));
  EXPECT_EQ(still->direction, 3);
  EXPECT_TRUE(still->animated);
  ASSERT_EQ(presentation.played.size(), 1u);
  // The batch handed to the presentation holds the very orders collected in `orders`, compared by
  // pointer and in the same sequence.
  EXPECT_EQ(presentation.played[0].entries, orders.entries);
}

TEST_F(StepRunners, AMoveStepMovesThePlayerOneCell) {
  // Taken before the step, since the runner moves the unit at once and does not wait for the
  // animation.
  const auto before = player->area();
  tovrane::battle::logic::act_orders_t orders;
  main->step_player(orders, *player, flagged, input, 2);
  const auto step = tovrane::stratum::dir_offset(2);
  EXPECT_EQ(player->area().left, before.left + step.dx);
  EXPECT_EQ(player->area().top, before.top + step.dy);
  EXPECT_EQ(player->dir, 2);
  EXPECT_FALSE(orders.empty());
}

// A presentation whose batch fails once it has seen the orders.
class FailingPresentation : public RecordingPresentation {
 public:
  // The orders are noted before the throw, and weakly, because strong references here would keep
  // alive the orders whose release is being tested.
  chain_t play_orders(const tovrane::battle::logic::act_orders_t& orders) override {
    for (const auto& order : orders.entries) seen.push_back(order);
    throw std::runtime_error("batch failed");
  }
  std::vector<std::weak_ptr<tovrane::battle::act::order_t>> seen;
};

TEST_F(StepRunners, AWrapperReleasesItsOrdersAlsoWhenTheStepThrows) {
  FailingPresentation failing;
  system.presentation = &failing;
  // These wrappers take no order list from the caller, unlike the run_ functions, so they have to
  // free their own while the exception passes through.
  EXPECT_THROW(main->quiet_step(*player, flagged, false), std::runtime_error);
  EXPECT_THROW(main->turn_step(*player, flagged, input), std::runtime_error);
  // `failing` is a local and dies with this test, so the system must get the fixture's
  // presentation back before the teardown.
  system.presentation = &presentation;
  // Without this check the loop would pass even if no order had ever reached the presentation.
  ASSERT_FALSE(failing.seen.empty());
  for (const auto& order : failing.seen) EXPECT_TRUE(order.expired());
}

}  // namespace
}  // namespace battle_test
