// The timed playback of the act unit views on the rig: when reactions start, the HP number and
// the extra's, the caller's node after a shown change, the pile displays and where they rise,
// a quiet target's mark, and the resources a target shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/placement.h"

namespace view_playback_test {

using orders_fixture::kFrame;
using orders_fixture::OrdersTest;
using orders_fixture::UNIT_ID;
namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

constexpr tovrane::h_rect_t<int> kArea{3, 3, 4, 4};

class ViewPlayback : public OrdersTest {
 protected:
  // The target starts with nothing to show: no HP record, pile or resources. Each test adds just
  // what it looks at. The three moments are all different, so the time at which something appears
  // tells which one started it. User and target both have display 0x01, which matters to the voice
  // test.
  void SetUp() override {
    OrdersTest::SetUp();
    SetUpDrawers();
    walker = Walker(2);
    target.unit = UNIT_ID{2};
    target.display = 0x01;
    target.area_before = kArea;
    target.area_after = kArea;
    action.user.unit = UNIT_ID{1};
    action.user.display = 0x01;
    timing.moment1 = 0.25;
    timing.moment3 = 0.5;
    timing.moment4 = 0.75;
  }
  // The change is passed apart from before and after because they may disagree: a blow of 30 on 10
  // HP goes from 10 to 0 with a change of -30.
  static std::shared_ptr<act::hp_ex> Hp(double before, double after, double max, double change) {
    return std::make_shared<act::hp_ex>(act::hp_ex{before, after, max, change, false, 0});
  }
  // The time the `count`-th effect request came (from 1); -1 when it never did.
  double RequestTime(std::size_t count, double limit = 3.0) {
    return When([&] { return Requests().size() >= count; }, limit);
  }
  // Each call plays on a fresh node and context, so a test can play the same target again after
  // changing it. The answer is that of the view: false when the target was quiet.
  bool Play() {
    act::play_context_t ctx(Iface(), Iface().pre_root()->push(nullptr));
    return target.play(Iface(), ctx, timing, action);
  }
  // Where a pop-up between the two areas, or a mark raised by `height`, shows for unit 2.
  D3DXVECTOR3 NumberAt(const tovrane::h_rect_t<int>& first, const tovrane::h_rect_t<int>& second) {
    const std::size_t count = Requests().size();
    Iface().root()->push(ui::make_area_number_popup_callback(Impl(), first, second, UNIT_ID{2}, 1.0, false));
    Step();
    return Requests().size() > count ? Requests().back().request.position : D3DXVECTOR3{};
  }
  D3DXVECTOR3 MarkAt(float height) {
    const std::size_t count = Requests().size();
    Iface().root()->push(ui::make_subject_marker_callback(Impl(), kArea, UNIT_ID{2}, height));
    Step();
    return Requests().size() > count ? Requests().back().request.position : D3DXVECTOR3{};
  }

  std::shared_ptr<ui::actor_t> walker;
  act::subject_t target;
  act::action_t action;
  act::timing_t timing;
};

// The span from moment 1 to 4 is 1.1 - 0.3 = 0.8 s. Flag 0x20 gives a lead of all of it (start at
// 0.3), 0x40 half (0.7), 0x80 a quarter (0.9) and no flag none (1.1). With 0x60 both 0x20 and 0x40
// are set, and the larger lead wins.
TEST_F(ViewPlayback, TheSkillsLeadFlagsStartTheReactionsEarlierByTheSpanFromMomentOneToFour) {
  struct lead_case_t {
    std::uint8_t flags;
    double start;
  };
  for (const lead_case_t& c : {lead_case_t{0x20, 0.3}, lead_case_t{0x40, 0.7}, lead_case_t{0x80, 0.9},
                               lead_case_t{0x00, 1.1}, lead_case_t{0x60, 0.3}}) {
    action.skill.bytes[0x53] = c.flags;
    timing.moment1 = 0.3;
    timing.moment4 = 1.1;
    // The flags are turned into an int for the message, since a uint8_t would print as a
    // character.
    EXPECT_NEAR(act::reaction_lead(action, timing), 1.1 - c.start, 1e-12) << int{c.flags};
  }
  // Moments 1 and 4 still hold 0.3 and 1.1 from the loop, so the number must appear 0.3 s after
  // the play. The rig moves in frames, hence the tolerance of one.
  action.skill.bytes[0x53] = 0x20;
  target.hp = Hp(100.0, 90.0, 500.0, -10.0);
  const double start = now;
  EXPECT_TRUE(Play());
  EXPECT_NEAR(RequestTime(1) - start, 0.3, kFrame);
}

// When the HP reaches 0 the number is the full 30, though only 10 HP were left to lose. The number
// carries no sign: the effect id says that it is a loss.
TEST_F(ViewPlayback, ABlowThatEmptiesTheHpShowsTheWholeBlowAndAnyOtherTheRealChange) {
  target.hp = Hp(10.0, 0.0, 500.0, -30.0);
  EXPECT_TRUE(Play());
  ASSERT_GE(RequestTime(1), 0.0);
  EXPECT_EQ(Requests().back().request.id, ui::effect_number_down);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 30);
  target.hp = Hp(10.0, 5.0, 500.0, -5.0);
  EXPECT_TRUE(Play());
  ASSERT_GE(RequestTime(2), 0.0);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 5);
  // The gauge goes to the HP after the blow, whatever number pops up.
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 5);
}

// The number shown is the change less the extra, and 20 - 20 = 0 pops nothing. The gauges must
// still move, to 420 of 500 or 84 percent, and the extra must still come 0.4 s later, as if a
// number had been shown first.
TEST_F(ViewPlayback, AnExtraThatLeavesNoNumberKeepsTheGaugesAndPopsOnItsOwnLater) {
  target.hp = Hp(400.0, 420.0, 500.0, 20.0);
  target.extra_hp = 20.0;
  Play();
  const double shown = When([&] { return Cockpit().pc_drawer->hp.target == 420; });
  ASSERT_GE(shown, 0.0);
  EXPECT_EQ(FooterPercent(walker), 84);
  EXPECT_EQ(EffectCount(ui::effect_number_up) + EffectCount(ui::effect_number_down), 0) << "20 - 20 shows no number";
  const double extra = RequestTime(1);
  EXPECT_NEAR(extra - shown, 0.4, kFrame);
  EXPECT_EQ(Requests().back().request.id, ui::effect_number_up);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 20);
}

// The change already contains the extra, so -50 less 20 gives 70 lost, followed by 20 gained. The
// two together make up the real change of -50.
TEST_F(ViewPlayback, ANumberLessItsExtraShowsFirstAndTheExtraAfterIt) {
  target.hp = Hp(400.0, 350.0, 500.0, -50.0);
  target.extra_hp = 20.0;
  Play();
  const double first = RequestTime(1);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 70) << "-50 less 20";
  EXPECT_NEAR(RequestTime(2) - first, 0.4, kFrame);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 20);
  EXPECT_EQ(Requests().back().request.id, ui::effect_number_up) << "the extra is no damage";
}

// The node is passed by reference and belongs to the caller. With nothing to show, it must come
// back untouched. After a shown change it points to a later node, so whatever the caller hangs
// there runs 0.4 s after the number appears.
TEST_F(ViewPlayback, AShownChangeMovesTheCallersNodeToAWaitAfterItsNumber) {
  ui::node_handle_t at = Iface().pre_root()->push(nullptr);
  const ui::node_handle_t given = at;
  EXPECT_FALSE(target.react(Iface(), at, action, 0.0)) << "nothing to show";
  EXPECT_EQ(at, given);
  target.hp = Hp(100.0, 90.0, 500.0, -10.0);
  EXPECT_TRUE(target.react(Iface(), at, action, 0.0));
  EXPECT_NE(at, given);
  at->push(Mark("after"));
  const double popped = RequestTime(1);
  const double after = When([&] { return MarkTime("after") >= 0.0; });
  EXPECT_NEAR(after - popped, 0.4, kFrame);
}

// Two choices are combined: the action's switch selects the user instead of the target, and bit 0
// of skill byte 0x51 selects the area before the move. The user's two areas differ, so a wrong
// choice of either kind puts the number elsewhere.
TEST_F(ViewPlayback, NumbersShowAtTheUserWhenTheActionSaysSoAndBeforeTheMoveWhenTheSkillDoes) {
  const D3DXVECTOR3 own = NumberAt(kArea, kArea);
  const tovrane::h_rect_t<int> user_before{6, 6, 7, 7};
  const D3DXVECTOR3 at_user = NumberAt(user_before, user_before);
  // If both probes gave the same place, the final comparison could not tell user from target.
  ASSERT_FALSE(own == at_user);
  action.user.area_before = user_before;
  action.user.area_after = {8, 8, 9, 9};
  action.numbers_at_user = true;
  action.skill.bytes[0x51] = 0x01;
  target.hp = Hp(100.0, 90.0, 500.0, -10.0);
  const std::size_t count = Requests().size();
  Play();
  ASSERT_GE(RequestTime(count + 1), 0.0);
  EXPECT_EQ(Requests().back().request.position, at_user);
}

class PileDisplays : public ViewPlayback {
 protected:
  // A record of unit `unit` with a 7-point blow, standing where it was.
  static act::pile_record_t Record(std::int32_t unit, double hp_change) {
    act::pile_record_t record;
    record.unit = UNIT_ID{unit};
    record.hp = {50.0, 50.0 + hp_change, 100.0, hp_change, false, 0};
    record.area_before = kArea;
    record.area_after = kArea;
    return record;
  }
  // The time the pop-up of `value` came, from `start`.
  double PopTime(int value, double start) {
    const double time = When([&] {
      for (const auto& record : Requests())
        if (record.request.ValueAsInt() == value) return true;
      return false;
    });
    return time - start;
  }
};

// The records hang in three places: on the target itself, on its chain entry and on the entry
// after that. Each is shown at moment 4, 0.75 s, plus the time of the entry it refers to. The lead
// that brings the other reactions forward to 0.25 s must not touch them.
TEST_F(PileDisplays, APileEntrysRecordShowsItsTimeAfterMomentFourWhateverTheLead) {
  action.skill.bytes[0x53] = 0x20;  // a lead of 0.5 s: the reactions start at 0.25 s
  auto entry = std::make_shared<act::pileup_t>();
  entry->time = 0.3;
  entry->pile = std::make_unique<act::pile_record_t>(Record(5, -7.0));
  // The record finds its time through this reference back to its entry: 0.75 + 0.3 = 1.05 s.
  entry->pile->entry = entry;
  auto gone = std::make_shared<act::pileup_t>();
  gone->pile_more = std::make_unique<act::pile_record_t>(Record(6, -8.0));
  {
    // The only owner of this entry ends with the block. The record keeps a reference that has
    // expired, and must still be shown.
    auto lost = std::make_shared<act::pileup_t>();
    gone->pile_more->entry = lost;
  }
  entry->chain = gone;
  target.chain = entry;
  target.pile = std::make_unique<act::pile_record_t>(Record(2, -9.0));
  target.result = 2;  // no quiet mark
  EXPECT_TRUE(Play());
  const double start = now;
  // The pops are asked for in the order they come, because waiting for one runs the clock on past
  // the earlier ones.
  EXPECT_NEAR(PopTime(8, start), 0.75, kFrame) << "an entry that is gone counts as time 0";
  EXPECT_NEAR(PopTime(9, start), 0.75 + 0.05, kFrame) << "the subject's own unit at time 0: 0.05 s late";
  EXPECT_NEAR(PopTime(7, start), 0.75 + 0.3, kFrame);
}

// Direction 2 steps one cell in x, so the area behind is the target's area moved by -1 in x, and
// the middle between the two lies half a cell back. Directions 9 and -1 give no step and leave the
// number at the centre. A unit whose area changed shows its number at the centre of the new area,
// even with direction 2.
TEST_F(PileDisplays, AUnitThatStoodStillShowsItsNumberHalfACellAgainstItsDirection) {
  const tovrane::h_rect_t<int> behind{2, 3, 3, 4};  // direction 2 steps (1, 0)
  const D3DXVECTOR3 half = NumberAt(kArea, behind);
  const D3DXVECTOR3 centre = NumberAt(kArea, kArea);
  const tovrane::h_rect_t<int> pushed{5, 3, 6, 4};
  const D3DXVECTOR3 pushed_centre = NumberAt(pushed, pushed);
  struct case_t {
    std::int32_t direction;
    bool pushed;
    D3DXVECTOR3 at;
  };
  target.result = 2;  // no quiet mark
  for (const case_t& c : {case_t{2, false, half}, case_t{9, false, centre}, case_t{-1, false, centre},
                          case_t{2, true, pushed_centre}}) {
    target.pile = std::make_unique<act::pile_record_t>(Record(2, -9.0));
    target.pile->direction = c.direction;
    if (c.pushed) target.pile->area_after = pushed;
    const std::size_t count = Requests().size();
    Play();
    ASSERT_GE(RequestTime(count + 1), 0.0);
    EXPECT_EQ(Requests().back().request.position, c.at) << c.direction << " " << c.pushed;
  }
}

// Starting from direction 4 at height 1, the mark rises by 1 for each next direction: 5, 6 and 7
// give 2, 3 and 4, and 0 follows 7 with 5. A target that does not turn (-1) gets the same 3 as
// direction 6. The play answers false even though the mark is shown.
TEST_F(ViewPlayback, AQuietTargetShowsAMarkRaisedByTheDirectionItTurnsTo) {
  struct mark_case_t {
    std::int32_t turn_to;
    float height;
  };
  for (const mark_case_t& c : {mark_case_t{4, 1.0f}, mark_case_t{6, 3.0f}, mark_case_t{-1, 3.0f},
                               mark_case_t{0, 5.0f}, mark_case_t{7, 4.0f}, mark_case_t{5, 2.0f}}) {
    const D3DXVECTOR3 expected = MarkAt(c.height);
    target.turn_to = c.turn_to;
    const std::size_t count = Requests().size();
    EXPECT_FALSE(Play());
    ASSERT_GE(RequestTime(count + 1), 0.0);
    EXPECT_EQ(Requests().back().request.id, ui::effect_subject_marker);
    EXPECT_EQ(Requests().back().request.position, expected) << c.turn_to;
  }
}

// Evading and a result of 2 both suppress the mark, but with different answers: an evaded target
// still counts as quiet for the caller, an effective one does not. The wait of 1.5 runs well past
// moment 4 at 0.75, so a late mark would be seen.
TEST_F(ViewPlayback, AnEvadedOrEffectiveTargetShowsNoMark) {
  target.evaded = true;
  EXPECT_FALSE(Play());
  Steps(1.5);
  EXPECT_TRUE(Requests().empty());
  target.evaded = false;
  target.result = 2;
  EXPECT_TRUE(Play()) << "an effective target is not quiet";
  Steps(1.5);
  EXPECT_TRUE(Requests().empty());
}

// The user is shown (0x01) throughout, so a target display of 0 is the case where exactly one side
// is shown. Evading or being silenced stops that voice. The action's force makes the target speak
// when both sides are shown, and even when it evaded.
TEST_F(ViewPlayback, AQuietTargetSpeaksAtMomentThreeWhenExactlyOneSideIsShownOrTheActionForcesIt) {
  struct voice_case_t {
    std::uint32_t target_display;
    bool evaded;
    bool silenced;
    bool force;
    bool voiced;
  };
  for (const voice_case_t& c : {voice_case_t{0x00, false, false, false, true}, voice_case_t{0x01, false, false, false, false},
                                voice_case_t{0x01, false, false, true, true}, voice_case_t{0x00, true, false, false, false},
                                voice_case_t{0x01, true, false, true, true}, voice_case_t{0x00, false, true, false, false}}) {
    target.display = c.target_display;
    target.evaded = c.evaded;
    target.silenced = c.silenced;
    action.force_voice = c.force;
    // Built here and not through Play, because the test must look into the context afterwards. It
    // is new for each case, so no follower from an earlier case is counted.
    act::play_context_t ctx(Iface(), Iface().pre_root()->push(nullptr));
    EXPECT_FALSE(target.play(Iface(), ctx, timing, action));
    // The waits are keyed by their time. The voice is the one follower expected on the wait for
    // moment 3; without it that wait may not exist at all.
    const auto moment3 = ctx.b.waits.find(timing.moment3);
    const bool voiced = moment3 != ctx.b.waits.end() && moment3->second->followers().size() == 1;
    EXPECT_EQ(voiced, c.voiced) << c.target_display << c.evaded << c.silenced << c.force;
  }
}

// The answer and the display are separate: an entry makes the play answer true even for a target
// that is not shown, while the cockpit changes only for the shown one. Each step gets a new
// record, so an earlier entry is not played again.
TEST_F(ViewPlayback, ResourcesShowForThePlayerAndADpEntryAnswersTrue) {
  target.resources = std::make_unique<act::resource_record_t>();
  target.resources->dp = {1, 42};
  EXPECT_TRUE(Play());
  EXPECT_NE(When([&] { return Cockpit().dp_value == 42; }), -1.0);
  target.resources = std::make_unique<act::resource_record_t>();
  target.resources->tp = {1, 70, 100, 0};
  EXPECT_TRUE(Play()) << "a TP entry clears the quiet";
  EXPECT_NE(When([&] { return Cockpit().tp_drawer->tp.target == 70; }), -1.0);
  EXPECT_TRUE(Requests().empty()) << "no mark";
  target.display = 0;
  target.resources = std::make_unique<act::resource_record_t>();
  target.resources->dp = {1, 7};
  EXPECT_TRUE(Play()) << "an entry of another unit shows nothing and still answers";
  Steps(1.0);
  // Still the 42 from the first play: the 7 of the target with display 0 must not reach the
  // cockpit.
  EXPECT_EQ(Cockpit().dp_value, 42);
}

}  // namespace view_playback_test
