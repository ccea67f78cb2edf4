// Traps and exits the player meets: the firing rules of an avoidable trap, protection items,
// time stop, skills that restart the phases, the exit questions and leaving the floor.
#include <gtest/gtest.h>

#include "battle/turn/floor_phases_fixture.h"
#include "data/state/tables/value_stores.h"

namespace battle_test {
namespace {

using FloorTriggers = FloorPhasesTest;

// Exit numbers that lead to different question and log texts. The two with the high bit set do not
// fit a positive int32, so they are written unsigned and cast; as stored they are negative.
constexpr std::int32_t kPlainExit = 5;
constexpr std::int32_t kOnwardExit = static_cast<std::int32_t>(0x80000007u);
constexpr std::int32_t kBackExit = static_cast<std::int32_t>(0x80000008u);

// Hands one trap straight to trigger_lower, without the list, its ordering or the phase filter, so
// a test sees the trigger's own decision. The batch outlives the call because tests read the lines
// that the trigger added or replaced.
class TrapTrigger : public FloorTriggers {
 protected:
  // Triggers the object stepped on, as the phases do: its step-on lines first.
  main_t::floor_step_result_t Trigger(tovrane::battle::unit::ltrap_t& trap, bool indirect = false) {
    // A new batch for every trigger keeps the lines of an earlier trap out of the result.
    batch_.emplace(system);
    batch_->add_lower_message(trap);
    return main->trigger_lower(trap, *player, *batch_, indirect);
  }
  // Needs a preceding Trigger call, since the optional holds no batch before that.
  std::vector<std::string> BatchLines() const { return Lines(*batch_); }

 private:
  std::optional<main_t::log_batch_t> batch_;
};

// With entry 30 at 0 the trap fires unless a negative modifier wins its roll; with 1 it is dodged
// unless a positive modifier wins. For example, entry 0 and -0.5 rolls chance(0.5): seed 1
// succeeds and the trap is dodged, while kFailing fails and it fires. Entry 1 and +0.5 reverses
// this: seed 1 fires and kFailing dodges. A modifier pointing the same way as the entry changes
// nothing.
TEST_F(TrapTrigger, AnAvoidableTrapFiresByTheConfiguredRollAndTheModifier) {
  constexpr std::uint64_t kFailing = tovrane::Xorshift::xorshift_t<64>::default_state;
  struct case_t {
    double entry;           // configuration entry 30
    std::int32_t modifier;  // a condition of the player: 0 none
    bool ally_clumsy;       // an ally adds -0.5 more
    std::uint64_t seed;     // the first chance(0.5) succeeds with seed 1, fails with kFailing
    bool fires;
  };
  for (const case_t c : {case_t{0, 0, false, 1, true}, case_t{0, kLucky, false, 1, true},
                         case_t{0, kClumsy, false, 1, false}, case_t{0, kClumsy, false, kFailing, true},
                         case_t{0, kClumsy, true, 1, false}, case_t{1, 0, false, 1, false},
                         case_t{1, kClumsy, false, 1, false}, case_t{1, kLucky, false, 1, true},
                         case_t{1, kLucky, false, kFailing, false}}) {
    Config({{30, c.entry}});
    // The loaded configuration is dropped so that the next read takes this case's entry 30 and not
    // the previous one.
    tovrane::btconfig_unload();
    PlayerStatus().conditions = {};
    if (c.modifier != 0) GiveCondition(c.modifier);
    system.allies.clear();
    std::shared_ptr<tovrane::battle::unit::valet_unit_t> ally;
    if (c.ally_clumsy) {
      ally = MakeAlly(1);
      AddCondition(ally->conditions_for_change(), kClumsy);
      ally->drop_caches();
    }
    // Reseeded for every case because the expected outcome depends on the first draw, and an
    // earlier case may already have drawn.
    system.generator = tovrane::Xorshift::xorshift_t<64>(c.seed);
    logic.calls.clear();
    auto pit = LayTrap(kPitfall, {3, 4});
    Trigger(*pit);
    const bool fired = logic.calls == std::vector<std::string>{"lower 97 skill 97 fired"};
    EXPECT_EQ(fired, c.fires) << c.entry << " " << c.modifier << " " << c.seed;
    if (!fired) {
      EXPECT_TRUE(logic.calls.empty());
      EXPECT_EQ(BatchLines().back(), "Dodged [40ff40]Pitfall[].");
    }
    // Clearing system.allies at the top of the loop does not touch system.units, so the ally is
    // taken out of there separately.
    if (ally) system.units.erase(ally->id);
  }
}

// The locked ring comes first in the bag to show that the search goes on past a record it may not
// spend. The second, unlocked ring is used up and the pit's skill never runs.
TEST_F(TrapTrigger, AProtectionItemSpendsTheFirstRecordThatIsNotFixedToItsWearer) {
  GiveCondition(kWarded);
  PutInBag(kRing, 1, 10, true);  // fixed to the player: passed over
  PutInBag(kRing, 1);
  auto pit = LayTrap(kPitfall, {3, 4});
  Trigger(*pit);
  EXPECT_TRUE(logic.calls.empty());  // negated: no skill
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_TRUE(Bag()[0].is_locked_worn());
  EXPECT_EQ(BatchLines().back(), "[ffff40]{00}Ring[] kept you safe.");
  // The negated pit plays effect 9, the second one in its record, and not effect 8. The pit still
  // fades in, so being protected reveals it too.
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"batch 1: wait 0", "batch 1: voice player 14",
                                                     "second: watch", "batch 1: effect 9 at 3,4", "batch 1: wait 0",
                                                     "batch 1: release", "batch 1: fade in Pitfall"}));

  Trigger(*pit);  // only the fixed record is left: the trap fires
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"lower 97 skill 97 fired"}));
  EXPECT_EQ(Bag().size(), 1u);
}

// The passive names the ring in both cases, but 0.7 rounds to 1 and NaN does not count as zero.
// Neither entry protects, so the pit fires and the ring stays in the bag.
TEST_F(TrapTrigger, AProtectionEntryCountsOnlyWhenItsValueRoundsToZero) {
  for (const std::int32_t condition : {kWardedNotZero, kWardedNaN}) {
    PlayerStatus().conditions = {};
    GiveCondition(condition);
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.clear();
    PutInBag(kRing, 1);
    logic.calls.clear();
    auto pit = LayTrap(kPitfall, {3, 4});
    Trigger(*pit);
    EXPECT_EQ(logic.calls.size(), 1u) << condition;  // fired
    EXPECT_EQ(Bag().size(), 1u) << condition;
  }
}

// The stopped trap returns the root chain itself, with a sound on it and a line in the batch. That
// line's text uses the <unit> tag, filled here with the trap's name. The spike, of kind 3, then
// fires under the same time stop.
TEST_F(TrapTrigger, DuringTimeStopOnlyTrapsOfKindThreeFire) {
  if (!system.flags) system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  tovrane::battle::test::set_floor_effects(*system.flags, {.time_stop = tovrane::battle::time_stop_state_t{1}});
  auto pit = LayTrap(kPitfall, {3, 4});
  const main_t::floor_step_result_t result = Trigger(*pit);
  EXPECT_EQ(result.chain, presentation.root_chain());
  EXPECT_EQ(BatchLines().back(), "Time stands still over [ff8000]Pitfall[].");
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: se se001 1"}));
  EXPECT_TRUE(logic.calls.empty());

  auto spike = LayTrap(kSpike, {3, 4});
  Trigger(*spike);
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"lower 96 skill 96 fired"}));
}

// The first Step lists both nets and the second triggers one of them. Code -1 discards the
// remaining list and puts the phase back to 0, so the second net is not handled from a list that
// the skill may have made outdated.
TEST_F(FloorTriggers, ANegativeSkillCodeSendsThePhasesBackToTheLookUnderfoot) {
  LayTrap(kNet, {3, 4});
  LayTrap(kNet, {3, 4});
  logic.lower_resolution.code = -1;
  logic.lower_resolution.orders.entries.push_back(battle_test::LabelledOrder("skill"));
  Step();
  Step();
  EXPECT_EQ(main->phase, 0);
  EXPECT_FALSE(main->lowers);  // the second net waits for the next look
  ASSERT_EQ(presentation.played.size(), 1u);
  // The step-on line becomes an order in front of the skill's own order, giving two entries. It is
  // therefore recorded as a log order, and no log command is written to a chain.
  EXPECT_EQ(presentation.played[0].entries.size(), 2u);  // the step-on line before the skill's orders
  ASSERT_EQ(presentation.log_orders.size(), 1u);
  EXPECT_EQ(Utf8(presentation.log_orders[0].text), "Stepped on [40ff40]Net[].");
  EXPECT_TRUE(presentation.log_commands.empty());
}

TEST_F(FloorTriggers, SkillThenExitAppliesTheSkillFirstThenAsksWithTheMessageWindow) {
  auto portal = LayTrap(kPortal, {3, 4}, static_cast<std::int32_t>(0x80000003u));
  // 99 is a value the hook cannot produce here, so a skill that never ran is told apart from one
  // that ran before any question was open.
  std::size_t queries_at_skill = 99;
  logic.on_lower_action = [&] { queries_at_skill = presentation.queries.size(); };
  tovrane::data::set_ivalue(22, 0);
  Step();
  Step();
  EXPECT_EQ(queries_at_skill, 0u);
  EXPECT_EQ(tovrane::data::get_signed(22), 1);
  EXPECT_TRUE(system.cells.entries().empty());  // removed when it fired
  ASSERT_EQ(presentation.queries.size(), 1u);
  EXPECT_EQ(Utf8(presentation.queries[0].title), "Into [40ff40]Portal[]?");
  EXPECT_EQ(Utf8(presentation.queries[0].body), "There is no way back.");
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: erase Portal", "root: end regard",
                                                     "root: drop player 0.5 sc183", "root: animate player 11",
                                                     "root: log * Stepped on [40ff40]Portal[].", "root: wait 0.5"}));
  EXPECT_EQ(main->watch_list.size(), 1u);
  EXPECT_EQ(lists.waiting.size(), 2u);

  // Yes alone does not end the battle for this exit: it only starts the player's animation. The
  // battle ends when the message window closes, and by then result 4 with the exit number is
  // recorded.
  presentation.AnswerYes();
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"join: animate player 11"}));
  EXPECT_EQ(main->watch_list.size(), 2u);
  EXPECT_EQ(lists.battles_ended, 0);
  presentation.CloseWindow();
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"root: animate player 11", "root: release"}));
  EXPECT_EQ(system.waiting_tokens.size(), 1u);
  EXPECT_EQ(tovrane::data::latest_result().result, 4);
  // The exit number has its high bit set and is negative as stored, so it is compared as unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(tovrane::data::latest_result().value), 0x80000003u);
  EXPECT_EQ(lists.battles_ended, 1);
}

// The texts follow the exit number, not the stairs object, which is the same master each time. The
// back exit has no body text of its own in the fixture, so the system text "Leave the floor?"
// appears. No question is answered, which is why the battle count stays 0.
TEST_F(FloorTriggers, EachExitNumberAsksWithItsOwnTexts) {
  struct case_t {
    std::int32_t exit;
    const char* title;
    const char* body;
    const char* log;
  };
  for (const case_t c : {case_t{kPlainExit, "Go down?", "The stairs lead down.", "Took the stairs."},
                         case_t{kOnwardExit, "Go on?", "The way goes on.", "Went on."},
                         case_t{kBackExit, "Go back?", "Leave the floor?", "Went back."}}) {
    presentation.queries.clear();
    auto stairs = LayTrap(kStairs, {3, 4}, c.exit);
    main_t::log_batch_t batch(system);
    const main_t::floor_step_result_t result = main->trigger_lower(*stairs, *player, batch, false);
    EXPECT_FALSE(result.popup.expired());
    ASSERT_EQ(presentation.queries.size(), 1u);
    EXPECT_EQ(Utf8(presentation.queries[0].title), c.title);
    EXPECT_EQ(Utf8(presentation.queries[0].body), c.body);
    EXPECT_EQ(Lines(batch), (std::vector<std::string>{c.log}));
    // The stairs are removed after each case so that the next exit lies alone on the cell.
    system.cells.erase_id(stairs->id);
  }
  EXPECT_EQ(NewCommands()[0], "root: wait 0");  // the exit pause's voice
  EXPECT_EQ(lists.battles_ended, 0);
}

// Starts from a cleared result so that the first yes can record exit 5. The second exit leaves
// without a question, which shows in the expired popup and the battle count of 2, but it finds a
// result already there and does not overwrite it.
TEST_F(FloorTriggers, YesRecordsTheExitOnlyWhenNoResultIsRecordedAndEndsTheBattle) {
  tovrane::data::reset_latest_result();
  auto stairs = LayTrap(kStairs, {3, 4}, kPlainExit);
  main_t::log_batch_t batch(system);
  main->trigger_lower(*stairs, *player, batch, false);
  presentation.AnswerYes();
  EXPECT_EQ(tovrane::data::latest_result().result, 4);
  EXPECT_EQ(tovrane::data::latest_result().value, kPlainExit);
  EXPECT_EQ(lists.battles_ended, 1);

  presentation.query_opens = false;  // a question that cannot open leaves at once
  auto onward = LayTrap(kStairs, {3, 4}, kOnwardExit);
  const main_t::floor_step_result_t result = main->trigger_lower(*onward, *player, batch, false);
  EXPECT_TRUE(result.popup.expired());
  EXPECT_EQ(tovrane::data::latest_result().value, kPlainExit);  // the first result stays
  EXPECT_EQ(lists.battles_ended, 2);
}

}  // namespace
}  // namespace battle_test
