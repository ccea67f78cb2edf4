// Motion times and playback: the moment of each mark, the lists an action plays, the preparation
// pass and the motion's end, and the wait nodes the part groups hang off on the two tracks.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/motion/motion.h"
#include "battle/act/timing.h"

namespace motion_timing_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

// What a recording part saw.
struct seen_t {
  // The part's own name for an emit, and the same name after "prepare " for a preparation call.
  std::string name;
  // The absolute time handed to the part, after the mark's moment has been added to the group's
  // time.
  double moment = 0.0;
  // Both heads stay null for a preparation call, which is given no nodes.
  ui::node_handle_t move_head;
  ui::node_handle_t show_head;
};

// Takes the place of a real part and builds no nodes. It only appends what it was called with, so
// the order of the log is the order of the calls.
class recording_part_t : public act::part_t {
 public:
  recording_part_t(std::string name, std::vector<seen_t>& log) : name_(std::move(name)), log_(log) {}
  void prepare(ui::interface_t&, const act::action_t&, double moment, act::timing_t& timing) const override {
    log_.push_back({"prepare " + name_, moment, nullptr, nullptr});
    timing.moment5 += 0.0;
  }
  void emit(const act::heads_t& heads, ui::interface_t&, act::action_t&, double moment, act::timing_t&,
            const act::motion_t&, bool) const override {
    log_.push_back({name_, moment, heads.move_head, heads.show_head});
  }

 private:
  std::string name_;
  // Refers to the fixture's own list, so a test can clear that list between two plays and go on
  // using the parts already placed in the motion.
  std::vector<seen_t>& log_;
};

class MotionTiming : public act_fixture::ActRigTest {
 protected:
  // The moments are multiples of 0.25, which a double holds exactly, so sums can be compared with
  // EXPECT_EQ. Moments 6 and 7 start out equal, so a test can see whether 7 moved along with 6.
  void SetUp() override {
    timing.moment1 = 0.5;
    timing.moment3 = 1.0;
    timing.moment4 = 1.25;
    timing.moment5 = 1.5;
    timing.moment6 = 2.0;
    timing.moment7 = 2.0;
  }
  act::part_ptr Part(const std::string& name) { return std::make_shared<recording_part_t>(name, seen); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const seen_t& one : seen) names.push_back(one.name);
    return names;
  }

  act::timing_t timing;
  act::action_t action;
  act::motion_t motion;
  std::vector<seen_t> seen;
};

// 0x100 counts from zero, 0x200 from moment 1, 0x400 from moment 3, 0x800 from moment 4 and 0x1000
// from moment 5. With 0.25 added, 0x400 gives 1.0 + 0.25 = 1.25.
TEST_F(MotionTiming, EachMarkCountsFromItsMomentAndNoMarkFromMomentSix) {
  EXPECT_EQ(act::motion_time(timing, 0x100, 0.25), 0.25);
  EXPECT_EQ(act::motion_time(timing, 0x200, 0.25), 0.75);
  EXPECT_EQ(act::motion_time(timing, 0x400, 0.25), 1.25);
  EXPECT_EQ(act::motion_time(timing, 0x800, 0.25), 1.5);
  EXPECT_EQ(act::motion_time(timing, 0x1000, 0.25), 1.75);
  EXPECT_EQ(act::motion_time(timing, 0, 0.25), 2.25);
  EXPECT_EQ(act::motion_time(timing, 0x10000, -0.5), 1.5) << "bits outside the marks count as none";
}

// The groups are compared by their absolute time and not by their mark: 0.5 after moment 1 (0.5)
// and 0.0 after moment 3 (1.0) are both 1.0. Track a supplies the move head and track b the show
// head.
TEST_F(MotionTiming, GroupsAtOneAbsoluteTimeShareOneWaitNodeOnEachTrack) {
  act::play_context_t ctx(facade, facade.pre_root()->push(nullptr));
  motion.parts[0x200][0.5].push_back(Part("a"));
  motion.parts[0x400][0.0].push_back(Part("b"));
  motion.parts[0x400][0.25].push_back(Part("c"));
  act::emit_part_list(motion.parts, ctx, facade, action, timing, motion, false);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].moment, 1.0);
  EXPECT_EQ(seen[1].moment, 1.0);
  EXPECT_EQ(seen[0].move_head, seen[1].move_head);
  EXPECT_EQ(seen[0].show_head, seen[1].show_head);
  // Asking the context for a time it already has returns the existing node, so this compares
  // identity and adds no wait.
  EXPECT_EQ(seen[0].move_head, ctx.wait(ctx.a, 1.0));
  EXPECT_EQ(seen[0].show_head, ctx.wait(ctx.b, 1.0));
  EXPECT_NE(seen[0].move_head, seen[0].show_head);
  // One wait for 1.0, shared by two groups, and one for 1.25.
  EXPECT_EQ(ctx.a.waits.size(), 2u);
  EXPECT_EQ(seen[2].move_head, ctx.wait(ctx.a, 1.25));
  act::emit_part_list(motion.parts, ctx, facade, action, timing, motion, false);
  EXPECT_EQ(seen[3].move_head, seen[0].move_head) << "a second list uses the same wait";
}

// The four groups fall at 0.0, 0.5 - 0.75 = -0.25, 0.5 and 1.0 - 0.5 = 0.5. The first two need no
// wait and use the start nodes, and the last two share one.
TEST_F(MotionTiming, AGroupAtTimeZeroOrBeforeHangsOffTheTracksBases) {
  act::play_context_t ctx(facade, facade.pre_root()->push(nullptr));
  motion.parts[0x100][0.0].push_back(Part("start"));
  motion.parts[0x200][-0.75].push_back(Part("early"));
  motion.parts[0x200][0.0].push_back(Part("late"));
  motion.parts[0x400][-0.5].push_back(Part("same"));
  act::emit_part_list(motion.parts, ctx, facade, action, timing, motion, false);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].move_head, ctx.a.start);
  EXPECT_EQ(seen[0].show_head, ctx.b.start);
  // The part is told the negative time as it is; only the choice of node treats it like zero.
  EXPECT_EQ(seen[1].moment, -0.25);
  EXPECT_EQ(seen[1].move_head, ctx.a.start);
  EXPECT_EQ(seen[1].show_head, ctx.b.start);
  EXPECT_EQ(seen[2].move_head, ctx.wait(ctx.a, 0.5));
  EXPECT_EQ(seen[3].move_head, seen[2].move_head) << "an equal time keeps the pair";
  EXPECT_TRUE(ctx.a.waits.size() == 1u && ctx.b.waits.size() == 1u);
}

TEST_F(MotionTiming, TheGroupsWaitTheirTimeOnTheRig) {
  act::play_context_t ctx(facade, facade.pre_root()->push(nullptr));
  motion.parts[0x200][0.5].push_back(Part("a"));
  act::emit_part_list(motion.parts, ctx, facade, action, timing, motion, false);
  ASSERT_EQ(seen.size(), 1u);
  seen[0].show_head->push(Mark("show"));
  seen[0].move_head->push(Mark("move"));
  // Twelve frames of 0.125 s cover 1.5 s, enough to pass the wait of 1.0 s.
  Steps(12);
  EXPECT_NEAR(FrameOf("move"), 8, 1) << "1.0 s at 0.125 s a frame";
  EXPECT_EQ(FrameOf("show"), FrameOf("move"));
}

// Result 2 plays the effective list and result 1 the untargeted one. The move lists depend on
// whether the user's area after the action differs from the one before.
TEST_F(MotionTiming, TheActionsOutcomeAndTheUsersMoveChooseTheLists) {
  motion.parts[0x100][0.0].push_back(Part("main"));
  motion.parts_effective[0x100][0.0].push_back(Part("effective"));
  motion.parts_untargeted[0x100][0.0].push_back(Part("untargeted"));
  motion.parts_missed[0x100][0.0].push_back(Part("missed"));
  motion.parts_moved[0x100][0.0].push_back(Part("moved"));
  motion.parts_unmoved[0x100][0.0].push_back(Part("unmoved"));
  act::act_batch_t batch(facade);
  act::play_context_t ctx(facade, facade.pre_root()->push(nullptr));
  action.result = 2;
  act::play_motion(motion, ctx, batch, action, timing, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"main", "effective", "unmoved"}));
  seen.clear();
  action.result = 1;
  action.user.area_after = {1, 0, 2, 1};
  act::play_motion(motion, ctx, batch, action, timing, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"main", "untargeted", "moved"}));
  seen.clear();
  act::subject_t missed;
  // The result is still 1, yet with a missed subject the missed list plays in place of the
  // untargeted one.
  action.missed.push_back(&missed);
  action.user.area_after = action.user.area_before;
  // This edge differs from the area before, and the user still counts as unmoved.
  action.user.area_after.right = 9;
  act::play_motion(motion, ctx, batch, action, timing, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"main", "missed", "unmoved"})) << "only the first two coordinates";
}

// Parts are prepared in the order of their marks, so b at 0x100 comes before a at 0x200 although a
// was added first. The action keeps its default result, for which the untargeted list is prepared
// and the effective one is not.
TEST_F(MotionTiming, ThePreparationPassRunsOnlyWhenAPartAsksForIt) {
  motion.parts[0x200][0.5].push_back(Part("a"));
  motion.parts[0x100][0.0].push_back(Part("b"));
  motion.parts_untargeted[0x100][0.0].push_back(Part("c"));
  motion.parts_effective[0x100][0.0].push_back(Part("d"));
  act::act_batch_t batch(facade);
  act::prepare_motion(motion, batch, action, timing);
  EXPECT_TRUE(seen.empty());
  motion.needs_prepare = true;
  act::prepare_motion(motion, batch, action, timing);
  EXPECT_EQ(Names(), (std::vector<std::string>{"prepare b", "prepare a", "prepare c"}));
  EXPECT_EQ(seen[1].moment, 1.0);
}

// The motion's end e against moment 6 (2.0), and whether moments 5 and 7 follow it.
struct end_case_t {
  std::uint32_t flags;
  std::int32_t result;
  bool missed;
  // The end works out as this plus 0.5, because the test takes 1.0 off and the mark adds moment 5
  // (1.5): 2.5 ends at 3.0, and the last case's 1.0 ends at 1.5.
  double end_time;
  double moment5, moment6, moment7;
};

// A later end raises moment 6 whatever the flags are. Moments 5 and 7 follow only if the header
// has no outcome bit or one that fits the action: 0x10000 fits result 2, while 0x20000 and
// 0x4000000 fit an action with missed subjects.
TEST_F(MotionTiming, TheMotionsEndRaisesMomentSixAndByItsFlagsMomentsFiveAndSeven) {
  const std::vector<end_case_t> cases{
      {0x0, 0, false, 2.5, 3.0, 3.0, 3.0},            // no outcome bit: all three
      {0x10000, 2, false, 2.5, 3.0, 3.0, 3.0},        // effective end of an effective action
      {0x10000, 1, false, 2.5, 1.5, 3.0, 2.0},        // effective end of an action without effect
      {0x20000, 2, true, 2.5, 3.0, 3.0, 3.0},         // untargeted end with missed subjects
      {0x4000000, 3, true, 2.5, 3.0, 3.0, 3.0},       // missed end with missed subjects
      {0x20000, 2, false, 2.5, 1.5, 3.0, 2.0},        // untargeted end without missed subjects
      {0x0, 0, false, 1.0, 1.5, 2.0, 2.0},            // an end not after moment 6 changes nothing
  };
  for (const end_case_t& c : cases) {
    // prepare_motion writes into the record it is given. On a shared one the first case would
    // leave moment 5 at 3.0, and the next end would fall at 4.5.
    act::timing_t record = timing;
    act::action_t subject_action;
    // The action stores only a pointer to this subject, so it has to live until prepare_motion has
    // returned.
    act::subject_t missed;
    subject_action.result = c.result;
    if (c.missed) subject_action.missed.push_back(&missed);
    act::motion_t ending;
    ending.end_mark = 0x1000;  // moment 5 (1.5) + the time
    ending.end_time = c.end_time - 1.0;
    ending.end_flags = c.flags;
    act::act_batch_t batch(facade);
    // needs_prepare is not set here, so the end is applied even when no part asks for the
    // preparation pass.
    act::prepare_motion(ending, batch, subject_action, record);
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " result " << c.result << " missed " << c.missed);
    EXPECT_EQ(record.moment5, c.moment5);
    EXPECT_EQ(record.moment6, c.moment6);
    EXPECT_EQ(record.moment7, c.moment7);
  }
}

// Without a header the end mark is 0, which counts from moment 6, and the end falls exactly on
// 2.0. Only an end later than moment 6 moves anything.
TEST_F(MotionTiming, AMotionWithoutHeaderEndsAtMomentSixAndChangesNothing) {
  act::act_batch_t batch(facade);
  const act::timing_t before = timing;
  act::prepare_motion(motion, batch, action, timing);
  EXPECT_EQ(timing.moment5, before.moment5);
  EXPECT_EQ(timing.moment6, before.moment6);
  EXPECT_EQ(timing.moment7, before.moment7);
}

}  // namespace motion_timing_test
