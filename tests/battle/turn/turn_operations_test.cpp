// The turn operations: latches, turn commands, actions started at once or through the order
// step, queued follow-ups, the shortcut facility, waiting for menus and the youkon pop-ups.
#include <gtest/gtest.h>

#include "battle/turn/turn_fixture.h"
#include "script/variables/script_variables.h"
#include "data/state/tables/game_tables.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;
using tovrane::battle::shortcut_role;
using tovrane::info::skillinf_t;

skillinf_t Skill(std::int32_t id, std::uint8_t byte77 = 0, std::uint8_t byte87 = 0) {
  skillinf_t skill{};
  skill.set_field(0, id);
  skill.bytes[77] = byte77;
  skill.bytes[87] = byte87;
  return skill;
}

using TurnOperations = TurnTest;

TEST_F(TurnOperations, AShortcutPressedWhileBusyIsTakenWithinItsLifetimeOnly) {
  keys.Press(shortcut_role(4));
  main->turn_ready = false;  // an action is still being shown
  // With true the keys are read and the code is latched, even while busy. With false only the
  // latch is asked, and it gives up its code only when the turn is ready.
  EXPECT_EQ(main->read_shortcut_input(input, true).code, 4);
  EXPECT_EQ(main->read_shortcut_input(input, false).code, 0);  // not while busy: kept
  keys.Release();
  // At 0.28 s the latched code is still good, at 0.31 s it is not; the lifetime ends between the
  // two.
  Advance(0.28);
  main->turn_ready = true;
  EXPECT_EQ(main->read_shortcut_input(input, false).code, 4);
  EXPECT_EQ(main->read_shortcut_input(input, false).code, 0);  // taken once

  keys.Press(shortcut_role(2));
  main->read_shortcut_input(input, true);
  keys.Release();
  Advance(0.31);
  EXPECT_EQ(main->read_shortcut_input(input, false).code, 0);  // too old: dropped
  Advance(0.0);
  EXPECT_EQ(main->shortcut_latch.code, 0);
}

TEST_F(TurnOperations, TheFirstPressedShortcutIsReportedAndEveryOneAsked) {
  // Pressed in the order 7, 3 so that the answer 3 shows the lower number winning, whatever the
  // order of the presses.
  keys.Press(shortcut_role(7));
  keys.Press(shortcut_role(3));
  EXPECT_EQ(main->read_shortcut_input(input, true).code, 3);
  // Ten polls for ten shortcuts: the search goes on after it has found the 3.
  EXPECT_EQ(keys.polls.size(), 10u);
}

TEST_F(TurnOperations, ARepeatAfterAnActionIsDroppedOnceThenLatches) {
  // The flag says that an action has just used the key. The first repeat pays for it by being
  // dropped and clears the flag; the second is latched as usual.
  main->consumed_by_action = true;
  keys.Press(shortcut_role(1), 1, true);
  main->read_shortcut_input(input, true);
  EXPECT_EQ(main->shortcut_latch.code, 0);
  EXPECT_FALSE(main->consumed_by_action);
  main->read_shortcut_input(input, true);
  EXPECT_EQ(main->shortcut_latch.code, 1);
  EXPECT_TRUE(main->shortcut_latch.repeat);
  EXPECT_EQ(main->read_shortcut_input(input, false).code, 1);
}

TEST_F(TurnOperations, PadShortcutsFollowThePadMode) {
  struct case_t {
    int mode;
    int button;
    std::int32_t code;
  };
  // Mode 1 gives codes 1 to 5 and mode 2 gives 6 to 10, with buttons 4 and 5 sharing the last code
  // of each. Modes 0 and 3 give no shortcut.
  for (const case_t c : {case_t{1, 0, 1}, case_t{1, 3, 4}, case_t{1, 4, 5}, case_t{1, 5, 5}, case_t{2, 0, 6},
                         case_t{2, 4, 10}, case_t{2, 5, 10}, case_t{0, 4, 0}, case_t{3, 5, 0}, case_t{3, 0, 0}}) {
    keys.mode = c.mode;
    keys.pad = {c.button};
    EXPECT_EQ(main->read_shortcut_input(input, true).code, c.code) << c.mode << " " << c.button;
    // Empties the latch so that no case starts with the code of the one before.
    main->shortcut_latch = {};
  }
}

TEST_F(TurnOperations, SkillCommandsReadTheKeyboardAndThePadOnlyInModeZero) {
  keys.Press(tovrane::battle::skill_role(2), 2);
  // The code is 0x1000004F plus the command number: 2 gives 0x10000051 and 3 gives 0x10000052.
  EXPECT_EQ(main->read_skill_command_input(input, true).code, 0x10000051);
  keys.mode = 1;
  main->skill_latch = {};
  EXPECT_EQ(main->read_skill_command_input(input, true).code, 0);
  // The pad's press of command 2 is still set, but in mode 1 only this keyboard press is seen.
  keys.Press(tovrane::battle::skill_role(3), 1);
  EXPECT_EQ(main->read_skill_command_input(input, true).code, 0x10000052);
  keys.captured = true;
  // The latch was not emptied here, so the 0 is the result of this read and not of what was
  // latched before.
  EXPECT_EQ(main->read_skill_command_input(input, true).code, 0);
}

TEST_F(TurnOperations, ABlockedWalkShowsItsNoticeAndPassesNoTurn) {
  logic.can_walk = false;
  // The first refusal shows the general notice. With the condition added and the player's caches
  // dropped, the second shows the bound one.
  EXPECT_FALSE(main->perform_move_command(input, {1, 2, false}));
  AddCondition(PlayerStatus().conditions, 0x24000007);
  player->drop_caches();
  EXPECT_FALSE(main->perform_move_command(input, {1, 2, false}));
  EXPECT_EQ(presentation.notices, (std::vector<std::u16string>{u"You cannot move", u"You are bound"}));
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se001", u"se001"}));
  // One entry for each notice; the refused walks are waited for even though no step was started.
  EXPECT_EQ(main->watch_list.size(), 2u);
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_FALSE(main->consumed_by_action);
}

TEST_F(TurnOperations, AWalkKeepsTheWalkTokenAndStartsTheStep) {
  // Sets a pending click and the action flag so that the walk can be seen clearing both.
  main->pending_click = main_t::pointer_record_t{3, 1, 0.0f, 0.0};
  main->action_flag = 1;
  Advance(1.0);
  EXPECT_TRUE(main->perform_move_command(input, {1, 6, false}));
  EXPECT_EQ(lists.steps, (std::vector<std::string>{"walk 6"}));
  ASSERT_TRUE(system.walk_token);
  ASSERT_EQ(presentation.kept.size(), 1u);
  // The presentation keeps the very token that the system holds, not a second one.
  EXPECT_EQ(presentation.kept[0], system.walk_token);
  EXPECT_FALSE(main->pending_click);
  EXPECT_EQ(main->last_move_time, Now());
  EXPECT_TRUE(main->consumed_by_action);
  EXPECT_EQ(main->action_flag, 0);

  const auto token = system.walk_token;
  main->perform_move_command(input, {1, 5, false});
  EXPECT_EQ(system.walk_token, token);  // made once
}

TEST_F(TurnOperations, AttackAndWaitCommands) {
  logic.flagged = true;
  EXPECT_TRUE(main->perform_move_command(input, {2, -1, false}));
  EXPECT_TRUE(main->perform_move_command(input, {3, -1, false}));
  logic.can_act = false;
  // The earlier commands set this flag, so it is cleared to show that the refused ones leave it
  // alone.
  main->consumed_by_action = false;
  EXPECT_FALSE(main->perform_move_command(input, {3, -1, false}));
  EXPECT_FALSE(main->perform_move_command(input, {4, -1, false}));
  EXPECT_EQ(lists.steps, (std::vector<std::string>{"attack -1 flagged", "wait"}));
  EXPECT_FALSE(main->consumed_by_action);
  system.units.clear();
  player.reset();
  // Acting is allowed again, so the last refusal can only come from the missing player.
  logic.can_act = true;
  EXPECT_FALSE(main->perform_move_command(input, {3, -1, false}));
}

TEST_F(TurnOperations, TheSkillAimedAtNobodyTargetsThePartner) {
  auto& players = tovrane::data::lazy_change(tovrane::data::game_tables().player_table);
  const skillinf_t partnered = Skill(0x14000001);
  const skillinf_t plain = Skill(0x13000001);
  struct case_t {
    const skillinf_t* skill;
    std::int32_t actor;
    int players;
    std::int32_t target;
  };
  // With both players in the table the target is the other one: 20 for the hero, 10 for the ally.
  // A lone player, an actor who is not in the table or a skill without a partner gives 0.
  for (const case_t c : {case_t{&partnered, unit_test::kHero, 2, 20}, case_t{&partnered, unit_test::kAlly, 2, 10},
                         case_t{&partnered, unit_test::kHero, 1, 0}, case_t{&partnered, unit_test::kEnemy, 2, 0},
                         case_t{&plain, unit_test::kHero, 2, 0}}) {
    players.clear();
    players.insert(10);
    if (c.players == 2) players.insert(20);
    // The enemy case is a player unit too, made from an enemy's record, so the record and not the
    // unit's type decides.
    auto actor = Enter<tovrane::battle::unit::player_unit_t>(Record(c.actor, 1, {5, 5}));
    lists.steps.clear();
    tovrane::battle::logic::action_context_t context(c.skill);
    main->start_action(*actor, input, context);
    EXPECT_EQ(lists.steps, (std::vector<std::string>{"order " + std::to_string(c.target)})) << c.actor;
    // Takes the actor off the floor again, since each case enters a new one on the same cell.
    system.units.erase(actor->id);
  }
  // The player table is shared by the whole process and must not carry these entries into later
  // tests.
  players.clear();
}

TEST_F(TurnOperations, AnImmediateActionPlaysItsOrdersAndKeepsTheFollowUpItAsksFor) {
  const skillinf_t skill = Skill(0x13000002, 0x20, 0x02);
  logic.immediate_orders.entries.push_back(battle_test::LabelledOrder("resolved"));
  tovrane::battle::logic::action_context_t context(&skill);
  main->start_action(*player, input, context);
  // The orders are played straight away and no order step is started, which the empty step list
  // below confirms.
  EXPECT_EQ(presentation.played.size(), 1u);
  EXPECT_EQ(lists.saves, (std::vector<std::array<bool, 3>>{{true, true, false}}));
  EXPECT_EQ(main->input_mode, 4);
  EXPECT_FALSE(input.available);
  EXPECT_EQ(lists.after_input_checks, 1);
  ASSERT_TRUE(main->follow_up);
  EXPECT_EQ(main->follow_up->steps, 0);
  EXPECT_EQ(main->follow_up->flag, 1);
  // The follow-up takes the player's cell, {3, 4}.
  EXPECT_EQ(main->follow_up->x, 3);
  EXPECT_EQ(main->follow_up->y, 4);
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(TurnOperations, AnIncapacitatedPlayersImmediateActionCostsTheTurn) {
  const skillinf_t skill = Skill(0x13000003, 0, 0x02);
  tovrane::battle::logic::action_context_t context(&skill);
  logic.incapacity = 3;
  // Without orders the action has no effect: the turn counter stays at 0 and the input remains
  // available.
  main->start_action(*player, input, context);  // no orders: nothing happens
  EXPECT_EQ(system.pc, 0);
  EXPECT_TRUE(input.available);
  logic.immediate_orders.entries.push_back(battle_test::LabelledOrder("resolved"));
  main->start_action(*player, input, context);
  EXPECT_EQ(system.pc, 1);
  // Byte 77 is zero in this skill, so it asks for no follow-up of its own.
  EXPECT_FALSE(main->follow_up);

  logic.follow_up = std::make_unique<tovrane::battle::logic::follow_up_t>();
  logic.follow_up->steps = 3;
  main->start_action(*player, input, context);  // a follow-up keeps the turn
  // The orders are still there and are resolved again, but the counter stays at 1 because the
  // logic handed over a follow-up.
  EXPECT_EQ(system.pc, 1);
  ASSERT_TRUE(main->follow_up);
  EXPECT_EQ(main->follow_up->steps, 3);

  // An empty list still counts as targets chosen, unlike no list at all, so the skill goes through
  // the order step although it could resolve at once.
  context.targets = std::vector<std::int32_t>{};  // targets chosen: the normal action
  main->start_action(*player, input, context);
  EXPECT_EQ(lists.steps, (std::vector<std::string>{"order 0"}));
}

TEST_F(TurnOperations, AMissingCommandSkillPlaysTheRefusal) {
  // No skill has this id. The refusal sound is the only effect, and the player can still act.
  EXPECT_FALSE(main->use_command_skill(input, 0x13000099));
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_TRUE(input.available);
  EXPECT_FALSE(main->consumed_by_action);
}

TEST_F(TurnOperations, QueuedActionsResolveAtOnceUpToTheLastWhichTakesTheOrderStep) {
  // The queue holds pointers to these skills, so they must outlive the run.
  const skillinf_t first = Skill(0x13000011), second = Skill(0x13000012), last = Skill(0x13000013);
  system.queued_actions = {{&first, false}, {&second, true}, {&last, false}};
  main->run_queued_actions(*player, input);
  // One reset comes first, then one before each of the two actions resolved at once. The last
  // action goes to the order step without a reset of its own.
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"reset", "reset", "queued " + std::to_string(first.id()), "reset",
                                                   "queued " + std::to_string(second.id()),
                                                   "order " + std::to_string(last.id())}));
  ASSERT_EQ(presentation.played.size(), 1u);
  // Three entries in a single play: the queued actions are shown together, not one after another.
  EXPECT_EQ(presentation.played[0].entries.size(), 3u);
  EXPECT_EQ(lists.saves, (std::vector<std::array<bool, 3>>{{false, true, false}}));
  EXPECT_EQ(lists.boosts, (std::vector<double>{0.1}));
  EXPECT_EQ(main->input_mode, 4);
  EXPECT_FALSE(input.available);
  EXPECT_TRUE(system.queued_actions.empty());
}

TEST_F(TurnOperations, AShortcutCodeOpensTheShortcutFacilityAndWaitsForIt) {
  const std::uint64_t sequence = system.order_sequence;
  EXPECT_TRUE(main->use_shortcut(input, 3));
  // The facility gets the shortcut as an index from zero, so code 3 arrives as 2.
  EXPECT_EQ(lists.camps, (std::vector<std::array<std::int32_t, 2>>{{10, 2}}));
  ASSERT_EQ(lists.bridges.size(), 1u);
  EXPECT_EQ(lists.bridges[0]->main, main.get());
  // Opening the facility takes one sequence number.
  EXPECT_EQ(system.order_sequence, sequence + 1);
  ASSERT_EQ(lists.waiting.size(), 1u);
  // The facility is held weakly both here and in the test of whether it opened, so an expired one
  // cannot keep the turn waiting.
  EXPECT_EQ(lists.waiting[0].lock(), lists.camp);
  EXPECT_EQ(main->watch_list.size(), 1u);
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_FALSE(input.available);
  EXPECT_TRUE(main->consumed_by_action);

  lists.camp.reset();  // a facility that did not open is not waited for
  // The first call took the input and set the flag; both are put back so that the second call can
  // be seen leaving them alone.
  input.available = true;
  main->consumed_by_action = false;
  EXPECT_FALSE(main->use_shortcut(input, 1));
  EXPECT_TRUE(input.available);
  EXPECT_FALSE(main->consumed_by_action);
}

TEST_F(TurnOperations, TheOperationGuideIsWaitedForOnlyWhenItOpened) {
  main->open_operation_guide(input);
  EXPECT_TRUE(input.available);
  presentation.guide = std::make_shared<int>(0);
  main->open_operation_guide(input);
  EXPECT_FALSE(input.available);
  // Both calls asked for the guide, but only the second got one, so the watch list has a single
  // entry.
  EXPECT_EQ(presentation.guides_opened, 2);
  EXPECT_EQ(main->watch_list.size(), 1u);
}

TEST_F(TurnOperations, YoukonPopUpsQueueOneEntryPerCellWithItsCount) {
  EXPECT_FALSE(main->popup_youkon());
  const std::int32_t width = tovrane::stratum::grid_width;
  // The width divides the cell numbers below, so a zero has to stop the test first.
  ASSERT_GT(width, 0);
  // The cell count is the first index past the grid, so this id has no cell on the floor.
  const std::uint32_t beyond = static_cast<std::uint32_t>(tovrane::stratum::grid_cell_count);
  // Cell 5 appears twice and becomes one entry with a count of 2; cell 7 and the id past the grid
  // have one each. That makes three entries and three sequence numbers.
  tovrane::data::global_object().id_queue = {5, 7, 5, beyond};
  const std::uint64_t sequence = system.order_sequence;
  EXPECT_TRUE(main->popup_youkon());
  EXPECT_TRUE(tovrane::data::global_object().id_queue.empty());
  EXPECT_EQ(system.order_sequence, sequence + 3);
  ASSERT_EQ(presentation.roots.size(), 1u);
  ASSERT_EQ(main->watch_list.size(), 1u);
  EXPECT_EQ(main->watch_list[0].lock(), presentation.roots[0]);
  ASSERT_EQ(presentation.queued.size(), 3u);
  for (auto& entry : presentation.queued) {
    EXPECT_EQ(entry.name, u"youkon");
    // The entries are only queued by the call; running them here produces the commands compared
    // below.
    entry.action();
  }
  // A cell number turns into x by the remainder and y by the quotient of the width.
  const std::string at5 = std::to_string(5 % width) + "," + std::to_string(5 / width);
  const std::string at7 = std::to_string(7 % width) + "," + std::to_string(7 / width);
  // A count of 2 uses the text with the number filled in, a count of 1 the single form. The id
  // past the grid still gets its log line, but its pop-up position is the smallest 32-bit integer
  // on both axes.
  EXPECT_EQ(presentation.commands,
            (std::vector<std::string>{"root: wait 0.25", "root: log * 2 youkon{0a}Gathered", "root: popup at " + at5,
                                      "root: wait 0.25", "root: log * A youkon", "root: popup at " + at7,
                                      "root: wait 0.25", "root: log * A youkon",
                                      "root: popup at -2147483648,-2147483648"}));
  ASSERT_EQ(presentation.log_commands.size(), 3u);
  // Even the first log command carries the number reached after all three entries, not its own
  // place in the row.
  EXPECT_EQ(presentation.log_commands[0].sequence, sequence + 3);
  // The last entry run has a count of 1, while the first had 2.
  EXPECT_EQ(tovrane::script::get_script_var("BtlArg1"), 1);
}

}  // namespace
}  // namespace battle_test
