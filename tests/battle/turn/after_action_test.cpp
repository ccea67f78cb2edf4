// The after-action steps on the hand-drawn floor: what one look underfoot collects, one object
// handled per step in the order the player meets them, the end of the player's turn with the
// computer-controlled units catching up, the battle-log batch, and the pick-up of every item
// under a unit.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/stratum/grid.h"
#include "battle/turn/floor_phases_fixture.h"
#include "battle/turn/pick_up.h"
#include "data/item/record/item_kinds.h"
#include "data/state/tables/value_stores.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"

namespace battle_test {
namespace {

using tovrane::data::get_signed;
using tovrane::data::set_ivalue;

using AfterActionPhases = FloorPhasesTest;

// Half-open cell rectangles given as left, top, right, bottom. The fixture puts the player at {3,
// 4}, so {3, 4, 4, 5} covers just that cell, and the east cell starts at column 5, two columns
// away. That distance makes objects there the farther ones in the ordering tests.
constexpr tovrane::h_rect_t<int> kPlayerCell{3, 4, 4, 5};
constexpr tovrane::h_rect_t<int> kEastCell{5, 4, 6, 5};

// The look underfoot runs in phase 0 and remembers the cell it served in last_step_cell. The
// pending entry for the player's cell was queued with stepped false, yet the single result has
// stepped true, so the entry made by the look wins over the queued one.
TEST_F(AfterActionPhases, ANewCellAddsOneSteppedEntryForThePlayersCellsAndTheSameCellNone) {
  LayNamedItem(unit_test::kHerb, 2, {3, 4});
  main->add_lower_cell(kPlayerCell, false);  // an older entry for the same cells is replaced
  main->add_lower_cell(kEastCell, false);    // nothing lies there
  Step();
  EXPECT_EQ(main->phase, 1);
  EXPECT_TRUE(main->lower_cells.empty());
  EXPECT_EQ(system.last_step_cell, tovrane::stratum::grid_index({3, 4}));
  ASSERT_TRUE(main->lowers);
  ASSERT_EQ(main->lowers->size(), 1u);
  EXPECT_TRUE(main->lowers->entries()[0].stepped);
  EXPECT_EQ(presentation.marker_refreshes.size(), 1u);

  // Clearing the list and the phase but not last_step_cell isolates the cell memory. The herb
  // still lies there, so only the remembered index can explain why no new list appears.
  main->lowers.reset();
  main->phase = 0;
  Step();  // still on the same cell
  EXPECT_FALSE(main->lowers);
  EXPECT_EQ(main->phase, 1);
}

// Value 40 set to 1 suppresses a single look: the herb is not collected, but last_step_cell still
// moves to the new cell. The value is cleared by the look that it suppressed and also by the
// finishing step, so it cannot leak into a later turn.
TEST_F(AfterActionPhases, VariableFortySkipsOneCellChangeAndTheFinishClearsIt) {
  LayNamedItem(unit_test::kHerb, 1, {3, 4});
  set_ivalue(40, 1);
  Step();
  EXPECT_EQ(get_signed(40), 0);
  EXPECT_FALSE(main->lowers);
  EXPECT_EQ(system.last_step_cell, tovrane::stratum::grid_index({3, 4}));

  set_ivalue(40, 1);
  main->phase = 3;
  Step();
  EXPECT_EQ(get_signed(40), 0);
  EXPECT_EQ(main->phase, 4);
  ASSERT_EQ(lists.saves.size(), 1u);
  EXPECT_EQ(lists.saves[0], (std::array<bool, 3>{false, true, false}));  // marked due only
  // One refresh came from the look in phase 0 and the second from the finishing step, so both
  // refresh the markers even when nothing was collected.
  EXPECT_EQ(presentation.marker_refreshes.size(), 2u);
  Step();  // done: nothing moves
  EXPECT_EQ(main->phase, 4);
}

// Kind decides first: both herbs are kind 10 and the spike is kind 3, so the spike comes last
// although it is underfoot. Among equal kinds distance decides, which puts the herb at {5, 4}
// before the one at {3, 4}. The first Step only builds the list; each later Step handles one
// object from it.
TEST_F(AfterActionPhases, ObjectsComeKindDescendingThenFartherFirstOnePerStepWithTheirLines) {
  auto spike = LayTrap(kSpike, {3, 4});
  auto near_herb = LayNamedItem(unit_test::kHerb, 2, {3, 4});
  auto far_herb = LayNamedItem(unit_test::kHerb, 3, {5, 4});
  main->add_lower_cell(kEastCell, false);
  Step();
  ASSERT_TRUE(main->lowers);
  ASSERT_EQ(main->lowers->size(), 3u);
  // Discards whatever the look pushed, so that each later NewCommands call returns the output of
  // exactly one object's step.
  NewCommands();

  Step();  // the farther herb: not stepped on, so it stays
  EXPECT_EQ(main->phase, 1);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: log * [ffff40]{00}Herb x3[] lies here.", "root: wait 0.5"}));
  EXPECT_TRUE(Bag().empty());

  Step();  // the herb underfoot is picked up
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: erase {00}Herb", "root: se sb050 1",
                                                     "root: log Picked up [ffff40]{00}Herb x2[].", "root: wait 0.5"}));
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_EQ(Bag()[0].stack(), 2);
  EXPECT_EQ(system.cells.objects_at_cell(tovrane::stratum::grid_index({3, 4})).size(), 1u);

  Step();  // the spike fires: its effect, its skill, its lines after the effect
  // 7 is the effect that the fixture writes into the spike's record, and the 96 in the skill call
  // is kSpike, 0x60. The log lines sit on "batch 1" and not on the root chain, which is what holds
  // them back until the effect.
  EXPECT_EQ(presentation.effect_actions, (std::vector<std::array<std::int32_t, 2>>{{player->id, 7}}));
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"lower 96 skill 96 fired"}));
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"batch 1: log * Stepped on [40ff40]Spike[].", "batch 1: wait 0.5"}));
  EXPECT_FALSE(main->lowers);
  EXPECT_EQ(main->phase, 1);
  // Three objects were handled and each wrote log lines, leaving three tails. A batch that flushed
  // nothing leaves none, as the batch test further down checks.
  EXPECT_EQ(system.pending_tails.size(), 3u);

  EXPECT_EQ(StepToEnd(), 2);  // nothing left: the turn ends and the steps finish
  EXPECT_EQ(presentation.residue_agings, 1);
  EXPECT_FALSE(main->phase_step_needed());
  EXPECT_TRUE(spike && far_herb);
}

// All three objects share the east cell, whose entry has stepped false. By descending kind the
// order is herb (10), net (5), pit (4). The same flag gives three outcomes: the item is only
// announced, the kind 5 trap fires, and the kind 4 trap gets a passed-by line in place of its
// step-on lines.
TEST_F(AfterActionPhases, TrapsOfKindFourAndFiveNotSteppedOnAreStillHandledButAnItemThereStays) {
  auto pit = LayTrap(kPitfall, {5, 4});
  LayTrap(kNet, {5, 4});
  LayNamedItem(unit_test::kHerb, 1, {5, 4});
  main->add_lower_cell(kEastCell, false);  // as a follow-up walk leaves it
  Step();
  NewCommands();
  Step();  // the herb
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: log * [ffff40]{00}Herb[] lies here.", "root: wait 0.5"}));
  Step();  // the net fires although nobody stepped on it
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"lower 98 skill 98 fired"}));
  NewCommands();
  Step();  // the pit is passed by: no effect, no skill, its step-on lines replaced
  EXPECT_EQ(logic.calls.size(), 1u);
  EXPECT_TRUE(presentation.effect_actions.empty());
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: fade in Pitfall", "root: log Passed by [40ff40]Pitfall[].",
                                                     "root: wait 0.5"}));
  EXPECT_FALSE(pit->ext);
  EXPECT_TRUE(Bag().empty());
}

TEST_F(AfterActionPhases, HoldingTheHeldKeyLeavesTheItemWithItsMessage) {
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  // The key array is indexed by virtual-key code, and the high bit 0x80 marks a key as down. The
  // input object is a shared instance, so it is released right after the steps; otherwise the held
  // key would carry over into other tests.
  tovrane::DIApplication::Instance()->keys[VK_LCONTROL] = 0x80;
  LayNamedItem(unit_test::kHerb, 1, {3, 4});
  StepToEnd();
  tovrane::DIApplication::Release();
  EXPECT_TRUE(Bag().empty());
  EXPECT_EQ(system.cells.entries().size(), 1u);
  EXPECT_EQ(presentation.commands[0], "root: log * [ffff40]{00}Herb[] lies here.");
}

// The net (5) and the pit (4) come before the spike (3), so both are passed over before the spike
// fires. The single log command shows that the phases skip them without a line, unlike a direct
// call of trigger_lower, which reports the time stop.
TEST_F(AfterActionPhases, DuringTimeStopOnlyTrapsOfKindThreeAreHandled) {
  if (!system.flags) system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  tovrane::battle::test::set_floor_effects(*system.flags, {.time_stop = tovrane::battle::time_stop_state_t{1}});
  LayTrap(kPitfall, {3, 4});
  LayTrap(kNet, {3, 4});
  LayTrap(kSpike, {3, 4});
  StepToEnd();
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"lower 96 skill 96 fired"}));
  EXPECT_EQ(presentation.log_commands.size(), 1u);
}

// With pc at 1 and en at 0 the enemies owe one turn. The hook stands in for that turn: it raises
// en to 1 and sends the phases back to 0.
TEST_F(AfterActionPhases, EnemiesOneTurnBehindRunTheirTurnAndTheTurnPairMovesOnlyWhenTheCountersAgree) {
  system.pc = 1;  // the player walked
  lists.on_turn_end = [&](tovrane::battle::unit::unit_t&, bool) {
    ++system.en;
    main->phase = 0;
  };
  main->phase = 2;
  Step();
  EXPECT_EQ(lists.steps, (std::vector<std::string>{"turn end catching up"}));
  // The pair is still {0, 0} because the counters differed when the turn end ran. The phase reads
  // 1, not 0, because a step moves on by one from whatever the hook left. Ageing the residues
  // waits for the pass on which the counters agree.
  EXPECT_EQ(main->turn_pair.get(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(main->phase, 1);
  EXPECT_EQ(presentation.residue_agings, 0);
  EXPECT_TRUE(main->phase_step_needed());
  // Busy lists hold the phases back even though work remains, so a caller has to ask again once
  // they are free.
  lists.busy = true;
  EXPECT_FALSE(main->phase_step_needed());
  lists.busy = false;

  EXPECT_EQ(StepToEnd(), 2);
  EXPECT_EQ(main->turn_pair.get(), (std::array<std::int32_t, 2>{1, 1}));
  // Still one entry: on the second pass both counters are 1, so nobody has to catch up and the
  // turn pair can move to {1, 1}.
  EXPECT_EQ(lists.steps.size(), 1u);
  EXPECT_EQ(presentation.residue_agings, 1);
  EXPECT_EQ(logic.turn_starts, 1);
  EXPECT_FALSE(main->phase_step_needed());
}

// Incapacity 3 writes the lost-turn line, 4 the cannot-move line, 5 both in that order, and 1
// none, yet all four let the others act. With incapacity 0 the counter matters: without the
// stubborn passive it is reset to 0 and nothing else happens; with the passive it stays at 2 and
// the others act, unless the flagged state prevents it.
TEST_F(AfterActionPhases, TheTurnEndWritesIncapacityLinesAndLetsTheOthersActWhenThePlayerCannot) {
  struct case_t {
    std::int32_t incapacity;
    std::int32_t counter;
    bool stubborn;
    bool flagged;
    std::vector<std::string> lines;
    bool turn_end;
  };
  const std::string lost = "[80ffff]Hero[] loses a turn.", still = "[80ffff]Hero[] cannot move.";
  for (const case_t& c : {case_t{3, 0, false, false, {lost}, true}, case_t{4, 0, false, false, {still}, true},
                          case_t{5, 0, false, false, {lost, still}, true}, case_t{1, 0, false, false, {}, true},
                          case_t{0, 2, false, false, {}, false}, case_t{0, 2, true, false, {}, true},
                          case_t{0, 2, true, true, {}, false}}) {
    if (c.stubborn) GiveCondition(kStubborn);
    logic.incapacity = c.incapacity;
    logic.counter = c.counter;
    logic.flagged = c.flagged;
    presentation.log.clear();
    lists.steps.clear();
    main->end_turn_step();
    std::vector<std::string> lines;
    for (const auto& line : presentation.log) lines.push_back(Utf8(line.text));
    EXPECT_EQ(lines, c.lines) << c.incapacity << " " << c.counter;
    EXPECT_EQ(lists.steps.size(), c.turn_end ? 1u : 0u) << c.incapacity << " " << c.counter;
    EXPECT_EQ(logic.counter, c.stubborn ? c.counter : 0);
    // Conditions and the caches derived from them must be reset together, or the stubborn passive
    // of one case would still count in the next.
    PlayerStatus().conditions = {};
    player->drop_caches();
  }
}

TEST_F(AfterActionPhases, WithoutTheIdentifyingPassiveAPickedUpItemStaysUnidentified) {
  auto herb = LayNamedItem(unit_test::kHerb, 1, {3, 4});
  // Both bits have to change: setting the unidentified flag alone could leave the record carrying
  // the identified flag as well.
  herb->item.flags = (herb->item.flags | tovrane::data::item_unidentified) & ~tovrane::data::item_identified;
  StepToEnd();
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_FALSE(tovrane::data::item_is_identified(Bag()[0]));
}

// The pc counter is ahead, so the turn end reaches the throwing hook. The exception passes through
// to the caller, yet the phase goes from 2 to 3, so the next step does not run the same failing
// turn end again.
TEST_F(AfterActionPhases, AStepLeftByAnExceptionStillMovesThePhaseOn) {
  system.pc = 1;
  lists.on_turn_end = [](tovrane::battle::unit::unit_t&, bool) { throw std::runtime_error("turn end failed"); };
  main->phase = 2;
  EXPECT_THROW(Step(), std::runtime_error);
  EXPECT_EQ(main->phase, 3);
}

TEST_F(AfterActionPhases, AVanishedObjectEndsItsStepAndThePhasesStillFinish) {
  auto far_herb = LayNamedItem(unit_test::kHerb, 1, {5, 4});
  LayNamedItem(unit_test::kHerb, 1, {3, 4});
  main->add_lower_cell(kEastCell, false);
  Step();
  ASSERT_EQ(main->lowers->size(), 2u);
  system.cells.erase_id(far_herb->id);
  // The test's own shared pointer would keep the herb alive after the cells let go of it, so it
  // must be dropped for the object to be really gone.
  far_herb.reset();
  // One step meets the vanished herb, which is first in the list as the farther one, and two more
  // finish the phases. The rest of the list goes with it: the herb underfoot is never picked up,
  // as the empty bag shows.
  EXPECT_EQ(StepToEnd(), 3);
  EXPECT_FALSE(main->lowers);
  EXPECT_FALSE(main->phase_step_needed());  // nothing keeps asking for steps that do nothing
  EXPECT_TRUE(Bag().empty());
}

// The pit's message is three texts, the middle one empty, so it adds two lines, and only the first
// of them carries the "* " mark. Dropping the last message removes everything from that mark on,
// here both lines, and leaves the spike's line alone.
TEST_F(AfterActionPhases, TheBatchSkipsEmptyLinesDropsTheLastMessageAndMovesLinesIntoOrders) {
  auto pit = LayTrap(kPitfall, {3, 4});
  auto spike = LayTrap(kSpike, {3, 4});
  main_t::log_batch_t batch(system);
  batch.add_lower_message(*spike);
  batch.add_lower_message(*pit);
  EXPECT_EQ(Lines(batch), (std::vector<std::string>{"* Stepped on [40ff40]Spike[].", "* Found [40ff40]Pitfall[].", "It gapes."}));
  batch.drop_last_message();
  EXPECT_EQ(Lines(batch), (std::vector<std::string>{"* Stepped on [40ff40]Spike[]."}));

  tovrane::battle::logic::act_orders_t orders;
  batch.move_lines_to(orders);
  EXPECT_EQ(orders.entries.size(), 1u);
  EXPECT_TRUE(batch.lines.empty());
  batch.finish(presentation.root_chain());  // nothing was flushed: no pause
  batch.flush_to_root(nullptr);             // nothing to write
  batch.finish(presentation.root_chain());
  EXPECT_TRUE(presentation.commands.empty());
  EXPECT_TRUE(system.pending_tails.empty());
}

TEST_F(AfterActionPhases, PickingUpUnderAUnitIsBlockedByATrapAndHappensOncePerCell) {
  auto herb = LayNamedItem(unit_test::kHerb, 2, {3, 4});
  herb->item.flags = (herb->item.flags | tovrane::data::item_unidentified) & ~tovrane::data::item_identified;
  auto spike = LayTrap(kSpike, {3, 4});
  tovrane::battle::picked_items_t picked = tovrane::battle::pick_up_items_at(*player);
  EXPECT_TRUE(picked.not_handled);
  EXPECT_TRUE(picked.taken.empty());
  EXPECT_TRUE(Bag().empty());

  // The blocked call did not use up the cell: with the spike gone, a second call on the same cell
  // still picks up the herb.
  system.cells.erase_id(spike->id);
  LayTrap(kSealed, {3, 4});  // ignored by the step
  // The ring goes in first so that the picked-up herb lands at index 1. The appraiser passive then
  // identifies both that record and the herb's kind as a whole.
  PutInBag(kRing, 1);
  GiveCondition(kAppraiser);
  picked = tovrane::battle::pick_up_items_at(*player);
  EXPECT_FALSE(picked.not_handled);
  ASSERT_EQ(picked.taken.size(), 1u);
  EXPECT_EQ(picked.taken[0], herb);
  ASSERT_EQ(Bag().size(), 2u);
  EXPECT_TRUE(tovrane::data::item_is_identified(Bag()[1]));  // the player identifies what is picked up
  EXPECT_EQ(tovrane::data::item_kind_state(tovrane::data::battle_state(), unit_test::kHerb).value,
            tovrane::data::item_kind_identified);
  EXPECT_EQ(system.cells.entries().size(), 1u);

  LayNamedItem(unit_test::kHerb, 1, {3, 4});
  picked = tovrane::battle::pick_up_items_at(*player);  // still on the same cell
  EXPECT_TRUE(picked.left.empty() && picked.taken.empty() && !picked.not_handled);
  // An index of -1 matches no cell, so the next call treats the player's cell as new. The held key
  // then moves the herb to the left list, and the bag keeps its two records.
  system.last_step_cell = -1;
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  tovrane::DIApplication::Instance()->keys[VK_LCONTROL] = 0x80;
  picked = tovrane::battle::pick_up_items_at(*player);
  tovrane::DIApplication::Release();
  EXPECT_EQ(picked.left.size(), 1u);
  EXPECT_EQ(Bag().size(), 2u);
}

// The batch keeps the value 41 that was current when it began, so both lines share it although the
// counter moves to 42 in between. The final 42 comes from the test's own increment alone: neither
// adding nor moving lines advances the counter.
TEST_F(AfterActionPhases, TheLinesOfOneBatchBecomeLogOrdersOfOneSequenceValueInTheirOrder) {
  system.order_sequence = 41;
  main_t::log_batch_t batch(system);
  batch.add(u"first", true);
  ++system.order_sequence;  // the counter moving on does not restamp the batch
  batch.add(u"second", false);
  tovrane::battle::logic::act_orders_t orders;
  orders.entries.push_back(nullptr);  // orders already there stay in front
  batch.move_lines_to(orders);
  EXPECT_EQ(orders.entries.size(), 3u);
  ASSERT_EQ(presentation.log_orders.size(), 2u);
  EXPECT_EQ(presentation.log_orders[0].text, u"first");
  EXPECT_EQ(presentation.log_orders[1].text, u"second");
  EXPECT_EQ(presentation.log_orders[0].sequence, 41u);
  EXPECT_EQ(presentation.log_orders[1].sequence, 41u);
  EXPECT_EQ(system.order_sequence, 42u);
}

// The walk returns true to stop at the first blocking object, and any_in_rect passes that on as
// its result. Objects are visited in the order they were laid: herb, seal, herb, spike. The items
// gathered before the stop stay valid, so a caller must read both stopped and items.
TEST_F(AfterActionPhases, ThePickWalkKeepsTheItemsBeforeTheFirstBlockingObject) {
  auto first = LayNamedItem(unit_test::kHerb, 2, {3, 4});
  LayTrap(kSealed, {3, 4});  // passable: passed by
  auto second = LayNamedItem(unit_test::kHerb, 1, {3, 4});
  LayTrap(kSpike, {3, 4});
  LayNamedItem(unit_test::kHerb, 3, {3, 4});  // after the blocking trap: never reached
  tovrane::battle::item_pick_walk walk;
  // The lambda captures the walk by reference so that the stop flag and the items end up in the
  // object checked below.
  EXPECT_TRUE(system.cells.any_in_rect(player->area(), [&walk](const tovrane::battle::unit::lower_t& object) {
    return walk(object);
  }));
  EXPECT_TRUE(walk.stopped);
  EXPECT_EQ(walk.items, (std::vector<std::shared_ptr<tovrane::battle::unit::litem_t>>{first, second}));
}

}  // namespace
}  // namespace battle_test
