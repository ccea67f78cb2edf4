// The figure life orders on the rig: deaths with their script hook and waits, the departure
// suborder, figures removed, entering, changing their model, faded, let go and mirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/death_staging.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/act/timing.h"
#include "battle/system/battle_queue.h"
#include "battle/presentation/actor/actor.h"

namespace life_orders_test {

using orders_fixture::EffectOf;
using orders_fixture::kFrame;
using orders_fixture::OrdersTest;
using orders_fixture::UNIT_ID;
namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

// Plays orders that remove, hide or change figures and watches what is left of them: whether the
// actor exists, its opacity, the effects and sounds asked for, and the hooks in the battle queue.
// An ordinary death queues a script hook and stands still there. The test then has to call
// RunHook, in the battle main's place, before the wait, the fade and the removal can follow. The
// departure suborder and the hookless tail reach the same fade without that step. Fades hang on an
// owner object, so a test that needs one must keep its owner alive.
class LifeOrders : public OrdersTest {
 protected:
  // The reason picks the hook, its result, the pose and the effect, while the kind sets how long
  // the fade waits for the pose.
  std::shared_ptr<act::dead_to_hide_t> Death(std::int32_t kind, std::int32_t reason, bool killed = true) {
    auto order = std::make_shared<act::dead_to_hide_t>(0);
    order->figure = UNIT_ID{2};
    order->kind_id = kind;
    order->cell = {3, 3, 4, 4};
    order->killed = killed;
    // Cast from a plain number so that a test can also pass a value such as -1.
    order->reason = static_cast<act::dead_reason>(reason);
    return order;
  }
  std::deque<tovrane::battle::battle_queue_t::entry_t>& Queue() { return rig_->queue.entries; }
  // The battle main's part: the queued hook runs and is done.
  void RunHook() {
    // A failed ASSERT leaves only this helper; the calling test goes on, so its later checks may
    // fail as well.
    ASSERT_FALSE(Queue().empty());
    tovrane::battle::run_queued_entries(rig_->queue);
    EXPECT_TRUE(Queue().empty());
    // The count is kept beside the entries and has to come back to zero with them.
    EXPECT_EQ(rig_->queue.count, 0);
  }
  // Steps until the figure has begun to fade out (at most `limit` seconds); the clock then, or -1.
  double FadeStart(const std::shared_ptr<ui::actor_t>& actor, double limit = 4.0) {
    // Anything below full opacity counts, so this is the first frame of the fade and not its end.
    // With a limit of two frames a late fade gives -1, which fails a check for at least 0.0.
    return When([&] { return actor_fixture::CombinedOpacity(*actor) < 1.0f; }, limit);
  }
};

// One death and what it must leave behind: the text of the queued hook, the value for BtlResult,
// whether a pose token is kept on the actor and whether effect 31 plays.
struct death_case_t {
  const char* name;
  std::int32_t reason;
  bool killed;
  const char16_t* hook;
  std::int32_t result;
  bool pose;
  bool effect;
};

class StageDeath : public LifeOrders, public ::testing::WithParamInterface<death_case_t> {};

// The order of events is the point: hook and pose come in the first frame, then nothing until the
// hook has run, then the effect where there is one, the fade and the removal.
TEST_P(StageDeath, QueuesItsHookWithTheScriptVariablesPosesAndFades) {
  const death_case_t& c = GetParam();
  const auto walker = Walker(2);
  // This kind does not wait for the pose, so the fade may be expected within two frames of the
  // hook.
  Play({Death(orders_fixture::kNoWaitKind, c.reason, c.killed)});
  Step();
  // Stops the test here, since front() on an empty deque is undefined.
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue().front().text, c.hook);
  EXPECT_EQ(walker->life_keep.size(), c.pose ? 1u : 0u) << "the dead pose's token goes to the actor";
  // Half a second with the hook left in the queue: the figure must stay and effect 31 must hold
  // back.
  Steps(0.5);
  EXPECT_TRUE(HasActor(2)) << "the chain waits for the hook";
  EXPECT_EQ(EffectCount(EffectOf(31)), 0);
  RunHook();
  // BtlParam carries the dead unit's kind and BtlResult the outcome from the table row.
  EXPECT_EQ(tovrane::script::get_script_var("BtlParam"), orders_fixture::kNoWaitKind);
  EXPECT_EQ(tovrane::script::get_script_var("BtlResult"), c.result);
  EXPECT_GE(FadeStart(walker, 2 * kFrame), 0.0) << "the fade-out starts once the hook has run";
  EXPECT_EQ(EffectCount(EffectOf(31)), c.effect ? 1 : 0);
  // When gives -1 if the figure never leaves, so this checks that the removal happens and not how
  // soon.
  EXPECT_GE(When([&] { return !HasActor(2); }), 0.0);
}

// Reason 0 and a negative one are kills, whose result follows killed. Reasons 1 to 5 seize, and
// their result goes by the reason alone: 1 and 4 give 1, while 2, 3 and 5 give 0. The seize rows
// set killed to the opposite of the result, so a mix-up of the two would fail. Reason 3 has no
// pose, and 4 and 5 add the effect.
INSTANTIATE_TEST_SUITE_P(
    Reasons, StageDeath,
    ::testing::Values(death_case_t{"KillKilled", 0, true, u"kill", 1, true, false},
                      death_case_t{"KillNotKilled", 0, false, u"kill", 0, true, false},
                      death_case_t{"NegativeIsAKill", -1, true, u"kill", 1, true, false},
                      death_case_t{"Reason1Seizes", 1, false, u"seize", 1, true, false},
                      death_case_t{"Reason2SeizesWithZero", 2, true, u"seize", 0, true, false},
                      death_case_t{"Reason3HasNoPose", 3, true, u"seize", 0, false, false},
                      death_case_t{"Reason4SeizesWithOneAndEffect", 4, false, u"seize", 1, true, true},
                      death_case_t{"Reason5SeizesWithZeroAndEffect", 5, true, u"seize", 0, true, true}),
    [](const ::testing::TestParamInfo<death_case_t>& info) { return std::string(info.param.name); });

TEST_F(LifeOrders, AGoneUnitHasNoPoseHookOrWaitAndLeavesAtOnce) {
  const auto walker = Walker(2);
  // This kind would otherwise hold the figure for the pose and half a second more, so leaving
  // after one step shows that gone overrules the wait.
  auto order = Death(orders_fixture::kWaitKind, 4);
  order->gone = true;
  Play({order});
  EXPECT_EQ(EffectCount(EffectOf(31)), 1) << "the effect of reason 4 still plays";
  Step();
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(walker->life_keep.empty());
  EXPECT_FALSE(HasActor(2));
}

TEST_F(LifeOrders, NoHookLeavesTheQueueAlone) {
  Walker(2);
  auto order = Death(orders_fixture::kNoWaitKind, 0);
  order->no_hook = true;
  Play({order});
  Step();
  EXPECT_TRUE(Queue().empty());
  // No hook is run here, so the figure can leave only if the chain does not wait for one.
  EXPECT_GE(When([&] { return !HasActor(2); }), 0.0);
}

// wait is the time in seconds from the hook to the start of the fade.
struct motion_wait_case_t {
  const char* name;
  std::int32_t kind;
  double wait;
};

class DeathMotionWait : public LifeOrders, public ::testing::WithParamInterface<motion_wait_case_t> {};

TEST_P(DeathMotionWait, TheFadeWaitsForTheDeadPoseAfterTheHook) {
  WriteWalkerMotions(1.2, 0.6);
  const auto walker = Walker(2);
  // The expected waits are built on a dead pose of 1.2 s, so the test stops if the motion was not
  // taken up.
  ASSERT_DOUBLE_EQ(Iface().motion_length_by_code(UNIT_ID{2}, act::dead_motion_code), 1.2);
  Play({Death(GetParam().kind, 0)});
  // The hook is answered 0.25 s late and the wait counts from there: ShortWait expects the full
  // 1.2 s after the hook, not 0.95 s.
  Steps(0.25);
  const double hook = now;
  RunHook();
  // Two frames of tolerance, as the start and the end of the span are each seen at a frame step.
  EXPECT_NEAR(FadeStart(walker) - hook, GetParam().wait, 2 * kFrame);
}

// With a pose of 1.2 s the kinds give 1.2 + 0.5 = 1.7 s, the bare 1.2 s, and no wait.
INSTANTIATE_TEST_SUITE_P(Kinds, DeathMotionWait,
                         ::testing::Values(motion_wait_case_t{"WithTheExtraHalfSecond", orders_fixture::kWaitKind, 1.7},
                                           motion_wait_case_t{"ShortWait", orders_fixture::kShortWaitKind, 1.2},
                                           motion_wait_case_t{"NoWait", orders_fixture::kNoWaitKind, 0.0}),
                         [](const ::testing::TestParamInfo<motion_wait_case_t>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LifeOrders, TheDepartureSuborderAlwaysWaitsThePoseAndTheExtraHalfSecond) {
  WriteWalkerMotions(1.2, 0.6);
  const auto walker = Walker(2);
  act::dead_to_hide_like_so departure;
  departure.figure = UNIT_ID{2};
  // In an ordinary death this kind waits the bare 1.2 s; the departure must still take 1.2 + 0.5 =
  // 1.7 s.
  departure.kind_id = orders_fixture::kShortWaitKind;
  departure.staged = true;
  // The moments count from the end of this node: 0.25 s of waiting and a moment 7 of 0.25 s put
  // the pose at 0.5 s and the fade at about 2.2 s.
  act::play_context_t ctx(Iface(), Iface().pre_root()->push(Iface().wait_time(0.25)));
  act::timing_t timing;
  timing.moment7 = 0.25;
  departure.run(Iface(), ctx, timing);
  const double posed = When([&] { return !walker->life_keep.empty(); });
  EXPECT_NEAR(posed, 0.5, kFrame) << "at moment 7";
  EXPECT_NEAR(FadeStart(walker) - posed, 1.7, 2 * kFrame);
}

TEST_F(LifeOrders, AnUnstagedDepartureOnlyFadesOut) {
  const auto walker = Walker(2);
  act::dead_to_hide_like_so departure;
  departure.figure = UNIT_ID{2};
  // With staged left unset even the kind with the longest wait brings neither pose nor delay.
  departure.kind_id = orders_fixture::kWaitKind;
  act::play_context_t ctx(Iface(), Iface().pre_root()->push(nullptr));
  departure.run(Iface(), ctx, act::timing_t{});
  EXPECT_GE(FadeStart(walker, 2 * kFrame), 0.0);
  EXPECT_TRUE(walker->life_keep.empty());
}

TEST_F(LifeOrders, TheDeadPoseAndTheHooklessDeathComeAfterTheirDelays) {
  WriteWalkerMotions(1.2, 0.6);
  const auto walker = Walker(2);
  const auto other = Walker(3, 5, 5);
  auto pose = std::make_shared<act::dead_anime_t>(0);
  pose->figure = UNIT_ID{2};
  pose->delay = 0.5;
  auto tail = std::make_shared<act::dead_to_hide_like_t>(0);
  tail->figure = UNIT_ID{3};
  tail->kind_id = orders_fixture::kShortWaitKind;
  tail->delay = 0.5;
  Play({pose, tail});
  EXPECT_NEAR(When([&] { return !walker->life_keep.empty(); }), 0.5, kFrame);
  // The sum is the delay of 0.5 s and the pose length of 1.2 s. The length is waited for although
  // no pose plays, and this kind adds no extra half second.
  EXPECT_NEAR(FadeStart(other), 1.7, 2 * kFrame);
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(other->life_keep.empty()) << "the tail plays no pose";
}

TEST_F(LifeOrders, AQuickModelChangeDoesEverythingInOneFrame) {
  const auto walker = Walker(2);
  Busy(2, 0.25);  // its node is reached inside a frame
  auto order = Serial(std::make_shared<act::modify_actor_t>(0), 2);
  order->target = {UNIT_ID{2}, {3, 3, 4, 4}};
  // The second value is the scale, which the test reads back from the actor.
  order->model = {2, 2.0f, 1.0f, false, 8};
  order->quick = true;
  order->hp_after = 25.0;
  order->hp_max = 100.0;
  Play({order});
  // The checks after this one read the same frame without a step between, so an effect, sound or
  // model change put off by one frame would fail.
  const double first = When([&] { return EffectCount(EffectOf(40)) == 1; });
  EXPECT_NEAR(first, 0.25, kFrame);
  for (const std::int32_t id : {41, 42, 43}) EXPECT_EQ(EffectCount(EffectOf(id)), 1) << id;
  ASSERT_FALSE(rig_->sounds.plays.empty());
  EXPECT_EQ(rig_->sounds.plays.back().name, u"sc112");
  EXPECT_EQ(walker->scale, 2.0f) << "the model change in the same frame";
  EXPECT_EQ(FooterPercent(walker), 25);
}

TEST_F(LifeOrders, ASlowModelChangeWaitsHalfASecondAfterItsEffects) {
  const auto walker = Walker(2);
  auto order = std::make_shared<act::modify_actor_t>(0);
  order->target = {UNIT_ID{2}, {3, 3, 4, 4}};
  order->model = {2, 2.0f, 1.0f, false, 8};
  // Here the footer takes a given text; the quick change above fills it from the HP values
  // instead.
  order->footer = tovrane::to_basic_string_t(u"changed");
  Play({order});
  const double effects = When([&] { return EffectCount(EffectOf(43)) == 1; });
  const double changed = When([&] { return walker->scale == 2.0f; });
  EXPECT_NEAR(changed - effects, 0.5, kFrame);
  ASSERT_TRUE(walker->footer_overlay && walker->footer_overlay->text);
  EXPECT_EQ(std::u16string(walker->footer_overlay->text->text.c_str()), u"changed");
}

TEST_F(LifeOrders, AnImmediateModelChangeOrOneOfAFadingFigureHasNoEffects) {
  const auto walker = Walker(2);
  auto immediate = std::make_shared<act::modify_actor_t>(0);
  immediate->target = {UNIT_ID{2}, {3, 3, 4, 4}};
  immediate->model = {2, 2.0f, 1.0f, false, 8};
  immediate->immediate = true;
  Play({immediate});
  // Checked straight after Play, with no step: an immediate change has to be done by then.
  EXPECT_EQ(walker->scale, 2.0f);
  // The fade lasts as long as its owner lives, so keeper has to outlive the second order.
  auto keeper = std::make_shared<int>(0);
  Run(Iface().fade_actor(UNIT_ID{2}, keeper, ui::fade_speed_t(false), ui::fade_speed_t(false), 1, 0.5));
  ASSERT_TRUE(Iface().is_actor_fading(UNIT_ID{2}));
  auto fading = std::make_shared<act::modify_actor_t>(0);
  fading->target = {UNIT_ID{2}, {3, 3, 4, 4}};
  fading->model = {2, 1.5f, 1.0f, false, 8};
  Play({fading});
  EXPECT_EQ(walker->scale, 1.5f);
  // Counts over both orders, the immediate one and the one on the fading figure.
  EXPECT_EQ(EffectCount(EffectOf(40)), 0);
}

TEST_F(LifeOrders, ARemovalWithAFadeErasesTheFigureWhenTheFadeTimeHasPassed) {
  Walker(2);
  Walker(3, 5, 5);
  auto faded = std::make_shared<act::del_unit_actor_t>(0);
  faded->figure = UNIT_ID{2};
  faded->fade = 0.4;
  auto plain = std::make_shared<act::del_unit_actor_t>(0);
  plain->figure = UNIT_ID{3};
  Play({faded, plain});
  // Without a fade time the figure is gone when Play returns, while the other one is still there
  // and fading until 0.4 s.
  EXPECT_FALSE(HasActor(3));
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{2}));
  EXPECT_NEAR(When([&] { return !HasActor(2); }), 0.4, kFrame);
}

TEST_F(LifeOrders, AnEntryDropsTheFigureFromAboveAndPutsTheUnitBackWhereItWas) {
  const auto unit = BattleUnit(orders_fixture::kNoWaitKind, {5, 5});
  // Noted before playing, because the order names another cell and facing than the unit's own;
  // both must read the same afterwards.
  const tovrane::h_rect_t<int> area = unit->area();
  const std::int32_t dir = unit->dir;
  const auto walker = Walker(unit->id, 3, 3);
  auto order = std::make_shared<act::add_unit_actor_t>(0);
  order->battle_unit = unit;
  order->x = 3;
  order->y = 3;
  order->facing = 6;
  order->appear = 1;
  Play({order});
  EXPECT_EQ(unit->area(), area);
  EXPECT_EQ(unit->dir, dir);
  // The fall starts 10 above the ground, and the landing effect must not be there yet.
  EXPECT_FLOAT_EQ(walker->base_position.y, 10.0f);
  EXPECT_EQ(EffectCount(EffectOf(41)), 0);
  Step();
  EXPECT_LT(walker->base_position.y, 10.0f) << "falling";
  const double landed = When([&] { return EffectCount(EffectOf(41)) == 1; });
  EXPECT_GT(landed, kFrame) << "the effect waits for the landing";
  EXPECT_FLOAT_EQ(walker->base_position.y, 0.0f);
}

TEST_F(LifeOrders, AnEntryOfAGoneUnitOrWithoutAppearanceDropsNothing) {
  auto unit = BattleUnit(orders_fixture::kNoWaitKind, {5, 5});
  const auto walker = Walker(unit->id, 5, 5);
  auto plain = std::make_shared<act::add_unit_actor_t>(0);
  plain->battle_unit = unit;
  auto gone = std::make_shared<act::add_unit_actor_t>(0);
  gone->battle_unit = BattleUnit(orders_fixture::kNoWaitKind, {6, 6});  // its only owner is the order
  // This order does ask for an appearance, so it is the lost unit that stops the drop. The plain
  // order keeps its unit but asks for none.
  gone->appear = 1;
  Play({plain, gone});
  Steps(0.25);
  EXPECT_FLOAT_EQ(walker->base_position.y, 0.0f);
  EXPECT_EQ(EffectCount(EffectOf(41)), 0);
}

TEST_F(LifeOrders, AMirrorOutsideABatchOnlyPlaysItsSoundEffectAndWait) {
  Walker(2);
  act::mirror_t mirror(0);
  mirror.figure = UNIT_ID{2};
  mirror.cell = {3, 3, 4, 4};
  act::push_handle_t last;
  mirror.work(last, Iface(), Iface().root());
  ASSERT_FALSE(rig_->sounds.plays.empty());
  EXPECT_EQ(rig_->sounds.plays.back().name, u"ef906");
  EXPECT_EQ(EffectCount(EffectOf(46)), 1);
  // A mark pushed on the node handed back measures how long the order holds whatever follows it.
  last->push(Mark("mirrored"));
  EXPECT_NEAR(When([&] { return MarkTime("mirrored") >= 0.0; }), 0.5, kFrame);
}

TEST_F(LifeOrders, AMirrorInABatchLetsTheNextStepStartWithoutTheLastOnes) {
  act::act_batch_t batch(Iface());
  batch.seq_kind = 2;
  batch.seq_key = 9;
  batch.movers = {UNIT_ID{4}};
  // The test keeps this node alive, so an expired seq_node afterwards means that run cleared it
  // and not that the node died.
  auto start = Iface().root()->push(nullptr);
  batch.seq_node = start;
  act::mirror_t mirror(0);
  mirror.figure = UNIT_ID{2};
  mirror.run(batch);
  EXPECT_EQ(batch.seq_kind, 0);
  EXPECT_EQ(batch.seq_key, 0);
  EXPECT_TRUE(batch.seq_node.expired());
  EXPECT_TRUE(batch.movers.empty());
  EXPECT_EQ(batch.mirror_unit, UNIT_ID{2});
}

TEST_F(LifeOrders, FadesAreAskedWhileTheirOwnersLiveAndExpiredOwnersAreSkipped) {
  Walker(2);
  Walker(3, 5, 5);
  Walker(4, 7, 7);
  auto owner = std::make_shared<int>(0);
  // The temporary dies at the end of this statement, so the weak pointer starts out expired and
  // the entry for unit 3 must be passed over.
  std::weak_ptr<int> expired = std::make_shared<int>(0);
  auto hides = std::make_shared<act::hides_t>(0);
  hides->entries = {{owner, 0.5, UNIT_ID{2}}, {expired, 0.5, UNIT_ID{3}}};
  auto hide = std::make_shared<act::hide_t>(0);
  hide->owner = owner;
  hide->opacity = 0.2;
  hide->figure = UNIT_ID{4};
  hide->priority = 2;
  Play({hides, hide});
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{2}));
  EXPECT_FALSE(Iface().is_actor_fading(UNIT_ID{3}));
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{4}));
  // The end of the owner ends the fade at once, with no step needed.
  owner.reset();
  EXPECT_FALSE(Iface().is_actor_fading(UNIT_ID{2}));
}

TEST_F(LifeOrders, TheEndOfAHugPutsTheFigureBackAndHoldsTheNextSerialOrder) {
  const auto walker = Walker(2);
  auto order = Serial(std::make_shared<act::end_hug_t>(0), 2);
  order->figure = UNIT_ID{2};
  order->position = {6, 4};
  order->facing = 2;
  act::push_handle_t last;
  const act::push_handle_t after = Iface().root();
  order->work(last, Iface(), after);
  // A new node in place of after is what makes the next serial order wait.
  EXPECT_NE(last, after) << "blocking";
  // The figure stands on its cell when work returns, with no step between.
  EXPECT_EQ(walker->marker_state.cell_x, 6);
  EXPECT_EQ(walker->marker_state.cell_y, 4);
}

}  // namespace life_orders_test
