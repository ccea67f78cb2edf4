// What the effect parts launch: the effect's aim points by aim code (the subjects, the flagged
// hits, the origin, a range through the logic's cells), the attachment it ignores, and the hit
// marks' effect ids by grade and critical hit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/effects/trajectory.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/effect_range_hook.h"

namespace effect_aim_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
namespace stratum = tovrane::stratum;
using tovrane::h_rect_t;
using tovrane::horizontal_t;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

constexpr std::int32_t aimed_effect = 7;       // a "btEffect" record: one trajectory per aim point
constexpr std::int32_t hit_aimed_effect = 8;   // the same, one per hit point
// Requests report this id, while the part names a record by its key, 7 or 8, so a test that
// compares request ids must use 120.
constexpr std::int32_t launched_id = 120;      // the effect both launch

// Gives a rectangle of one cell whose right and bottom edges lie one past it. The aim point of
// such an area is the cell's own coordinates: CellArea(3, 1) is aimed at as (3, 1), while the
// two-cell span from 6 to 8 is aimed at as 6.5, since (6 + 8 - 1) / 2 = 6.5.
h_rect_t<int> CellArea(const int x, const int y) { return {x, y, x + 1, y + 1}; }

// The recorded call of the range hook.
struct range_call_t {
  // The values are copies, so they can be checked after the emission that made the call has ended.
  std::int32_t range_id = 0, size = 0, direction = 0;
  h_rect_t<int> origin{};
  std::set<std::int32_t> kinds;
};

// Builds one action by hand, emits a single effect part against it and compares the launched
// requests with a reference launch at known points through the same facade. Tests add subjects
// first, then collect the hits, then emit.
class EffectAim : public effect_fixture::EffectTest {
 protected:
  // The base setup, the looks and the facade come first, because the lines after them write into
  // the data this fixture provides and the tests emit through its facade.
  void SetUp() override {
    EffectTest::SetUp();
    WriteLooks();
    Facade();
    // The two records differ in their key and in the byte at 9, where 0x20 makes the effect take
    // the hit points in place of the aim points.
    std::vector<test_support::FldRecord> effects;
    effects.push_back(test_support::FldRecord(92).Set(0, aimed_effect).Set(4, launched_id).Set(12, 1.0f));
    effects.push_back(test_support::FldRecord(92).Set(0, hit_aimed_effect).Set(4, launched_id).Set(12, 1.0f)
                          .Set(9, std::uint8_t{0x20}));
    WriteLoose("data/btEffect.dat", test_support::Fld1(92, effects).Bytes());
    // The table is dropped after the file is written, so that records held from an earlier test do
    // not stand in for the two written here.
    tovrane::master_table<ui::effectinf_t>().reset();
    // The hook is a global that outlives the test, so its value is kept here and put back in
    // TearDown.
    saved_hook_ = tovrane::battle::effect_range_cells_hook();
    // The user stands on one cell before and after the action, so a launch has the same start
    // whichever of the two areas is read.
    action.user.unit = UNIT_ID{1};
    action.user.area_before = action.user.area_after = CellArea(1, 1);
    action.direction = 2;
  }
  void TearDown() override {
    // Runs even when an ASSERT has ended the test early, so a lambda that refers to the test's
    // locals does not stay installed for the next test.
    tovrane::battle::effect_range_cells_hook() = saved_hook_;
    tovrane::master_table<ui::effectinf_t>().reset();
    EffectTest::TearDown();
  }
  // Result 2 stands for a hit and 0 for a miss. The display bits are independent of that, which
  // lets a test flag a subject that was not hit.
  act::subject_t& Subject(const UNIT_ID unit, const int x, const int y, const bool hit, const std::uint32_t display = 0) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.unit = unit;
    subject.area_before = subject.area_after = CellArea(x, y);
    subject.result = hit ? 2 : 0;
    subject.display = display;
    return subject;
  }
  // Call this after the last Subject call: the list holds pointers into action.subjects and does
  // not pick up subjects added later. It is cleared first, so a repeated call adds no duplicates.
  void CollectHits() {
    action.effective.clear();
    for (act::subject_t& subject : action.subjects)
      if (subject.effective()) action.effective.push_back(&subject);
  }
  // Emits the part and runs what it pushed; the number of commands pushed.
  std::size_t EmitAndRun(const act::part_t& part) {
    // One node serves as both heads, so whatever the part pushes, on the movement or the show
    // side, ends up in a single follower list.
    const node_ptr head = rig_->facade.wait_time(0.0);
    part.emit({head, head}, rig_->facade, action, 0.0, timing, motion, false);
    // Only direct followers that are callbacks are invoked. The returned count takes in the other
    // followers too.
    for (const node_ptr& pushed : head->followers())
      if (auto command = std::dynamic_pointer_cast<ui::callback_t>(pushed)) command->invoke();
    return head->followers().size();
  }
  // The cursor holds no arguments, so the fields that matter to a launch are set by hand. A test
  // changes attach or from_area afterwards when its case needs it.
  std::unique_ptr<act::effect_t> Effect(const std::int32_t id, const std::int32_t aim) {
    act::arg_cursor args(nullptr, nullptr, 0);
    auto part = std::make_unique<act::effect_t>(args);
    part->effect = id;
    part->aim = aim;
    part->attach = false;
    part->from_area = false;
    return part;
  }
  // Each request's two points, bit for bit (so that no number compares too).
  std::vector<std::array<std::uint32_t, 6>> Shown() {
    std::vector<std::array<std::uint32_t, 6>> shown;
    for (const auto& each : Requests()) {
      const D3DXVECTOR3& at = each.request.position;
      const D3DXVECTOR3& from = each.request.target;
      // Comparing bits makes equal NaN patterns match, but it also tells 0.0 from -0.0, so both
      // sides of a comparison have to come from the same arithmetic.
      shown.push_back({std::bit_cast<std::uint32_t>(at.x), std::bit_cast<std::uint32_t>(at.y),
                       std::bit_cast<std::uint32_t>(at.z), std::bit_cast<std::uint32_t>(from.x),
                       std::bit_cast<std::uint32_t>(from.y), std::bit_cast<std::uint32_t>(from.z)});
    }
    return shown;
  }
  // What the effect shows when launched from the user straight at the points (and hit points).
  std::vector<std::array<std::uint32_t, 6>> LaunchedAt(const std::int32_t id,
                                                        const std::vector<stratum::grid_fpoint>& points,
                                                        const std::vector<stratum::grid_fpoint>& hits = {}) {
    // The request log is shared with the part under test. It is set aside, emptied for the
    // reference launch and restored at the end, so a comparison of Shown() with LaunchedAt() works
    // whichever of the two is evaluated first.
    const auto saved = Requests();
    Requests().clear();
    ui::effect_origin_t origin;
    origin.rect = action.user.area_before;
    // These point into the caller's vectors, which live long enough because the command is invoked
    // before this function returns.
    std::vector<const stratum::grid_fpoint*> aims, hit_aims;
    for (const auto& point : points) aims.push_back(&point);
    for (const auto& point : hits) hit_aims.push_back(&point);
    rig_->facade.effect_to_targets(id, origin, action.direction, aims, hit_aims, {}, {})->invoke();
    const auto shown = Shown();
    Requests() = saved;
    return shown;
  }

  act::action_t action;
  act::timing_t timing;
  act::motion_t motion;

 private:
  tovrane::battle::effect_range_cells_t saved_hook_;
};

// The three codes select differently from the same subjects: 0x220000F3 takes the miss as well and
// gives three points, while 0x220000F8 needs both a hit and display bit 0x02, which leaves unit 3
// at (4, 2).
TEST_F(EffectAim, EverySubjectOrOnlyTheFlaggedHitsAreAimedAt) {
  Subject(UNIT_ID{2}, 3, 1, true);
  Subject(UNIT_ID{3}, 4, 2, true, 0x02);
  Subject(UNIT_ID{4}, 5, 3, false, 0x02);  // flagged but not hit
  CollectHits();
  // One command is pushed for the whole effect; the three trajectories appear when it is invoked.
  ASSERT_EQ(EmitAndRun(*Effect(aimed_effect, 0x220000F3)), 1u);
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Shown(), LaunchedAt(aimed_effect, {{3.0f, 1.0f}, {4.0f, 2.0f}, {5.0f, 3.0f}}));
  for (const auto& request : Requests()) EXPECT_EQ(request.request.id, launched_id);
  Requests().clear();
  EmitAndRun(*Effect(aimed_effect, 0x220000F8));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Shown(), LaunchedAt(aimed_effect, {{4.0f, 2.0f}}));
  Requests().clear();
  EmitAndRun(*Effect(aimed_effect, 0x220000FC));
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(EffectAim, TheOriginAimIsTheUsersPlaceOrTheTargetArea) {
  // This area spans two cells each way, so its centre (6.5, 6.5) falls between cells and cannot be
  // mistaken for a corner cell.
  action.target_area = {6, 6, 8, 8};
  const std::unique_ptr<act::effect_t> part = Effect(aimed_effect, 0);
  EmitAndRun(*part);
  part->aim = 0x220000F1;
  part->from_area = true;
  EmitAndRun(*part);
  // The log is not cleared between the two emissions, so index 0 belongs to the user's place and
  // index 1 to the target area.
  ASSERT_EQ(Requests().size(), 2u);
  const auto user_place = LaunchedAt(aimed_effect, {{1.0f, 1.0f}});
  const auto target_area = LaunchedAt(aimed_effect, {{6.5f, 6.5f}});
  EXPECT_EQ(Shown()[0], user_place.at(0));
  EXPECT_EQ(Shown()[1], target_area.at(0));
}

TEST_F(EffectAim, HitOnlyAimsGoStraightAtTheHitsWithoutAttachment) {
  Subject(UNIT_ID{2}, 3, 1, true);
  Subject(UNIT_ID{3}, 4, 2, false);
  Subject(UNIT_ID{4}, 5, 3, true);
  CollectHits();
  Add(1, 1, 1, 1);  // the user's figure: an attachment would follow its first named point
  // With these codes the miss at (4, 2) is left out, so two requests are expected from three
  // subjects.
  for (const std::int32_t aim : {0x220000F4, 0x220000F6, 0x220000F7, 0x220000FD}) {
    SCOPED_TRACE(aim);
    Requests().clear();
    const std::unique_ptr<act::effect_t> part = Effect(aimed_effect, aim);
    // The comparison below is with a launch that has no attachment, so it fails if the flag has an
    // effect.
    part->attach = true;
    ASSERT_EQ(EmitAndRun(*part), 1u);
    ASSERT_EQ(Requests().size(), 2u);
    // At the hits, the user's side unmoved.
    EXPECT_EQ(Shown(), LaunchedAt(aimed_effect, {{3.0f, 1.0f}, {5.0f, 3.0f}}));
  }
}

TEST_F(EffectAim, ARangeAimAsksTheLogicsCellsAndUnsetCoordinatesAreNoNumber) {
  std::vector<range_call_t> calls;
  // The second answer has an unset x, which must reach the request as NaN and not as the number
  // behind grid_none. The lambda refers to the local calls vector, so it must not be run after
  // this test.
  tovrane::battle::effect_range_cells_hook() =
      [&calls](tovrane::battle::system_t*, const std::int32_t range_id, const std::int32_t size,
               const std::int32_t direction, const h_rect_t<int>& origin, const std::set<std::int32_t>& kinds) {
        calls.push_back({range_id, size, direction, origin, kinds});
        return std::vector<horizontal_t<int>>{{2, 3}, {stratum::grid_none, 4}};
      };
  action.cell_filter = {60};
  action.target_area = CellArea(4, 4);
  const std::unique_ptr<act::effect_t> part = Effect(aimed_effect, 0x22000011);
  // With from_area set, the range is asked for around the target area at (4, 4) and not around the
  // user at (1, 1).
  part->from_area = true;
  ASSERT_EQ(EmitAndRun(*part), 1u);
  ASSERT_EQ(calls.size(), 1u);
  // The aim code itself is handed to the hook as the range id, and the action's direction and cell
  // filter go with it.
  EXPECT_EQ(calls[0].range_id, 0x22000011);
  EXPECT_EQ(calls[0].size, 1);
  EXPECT_EQ(calls[0].direction, 2);
  EXPECT_EQ(calls[0].origin, CellArea(4, 4));
  EXPECT_EQ(calls[0].kinds, std::set<std::int32_t>{60});
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Shown(), LaunchedAt(aimed_effect, {{2.0f, 3.0f}, {std::nanf(""), 4.0f}}));

  // Without the logic's answer the effect still launches, at nothing.
  tovrane::battle::effect_range_cells_hook() = nullptr;
  // Without this, the two requests of the first emission would hide whether the second one
  // launched anything.
  Requests().clear();
  EXPECT_EQ(EmitAndRun(*part), 1u);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(EffectAim, AnItemOfAnotherKindLaunchesNothing) {
  tovrane::info::skillinf_t item{};
  // The record's byte decides before anything is pushed: 3 gives no command at all, and 1 gives
  // one, with the same part settings both times.
  item.bytes[28] = 3;  // effect type 3
  action.item_record = &item;
  EXPECT_EQ(EmitAndRun(*Effect(aimed_effect, 0)), 0u);
  item.bytes[28] = 1;
  EXPECT_EQ(EmitAndRun(*Effect(aimed_effect, 0)), 1u);
}

// Runs hit marks through to the requests and reads the effect ids, so a test sees which mark was
// chosen as well as how many were pushed.
class HitMarkIds : public effect_fixture::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLooks();
    Facade();
    // Each mark maps to an effect id 100 higher, so a shown 151 means that mark 51 was used.
    WriteSingly({effect_fixture::Singly(50, 150), effect_fixture::Singly(51, 151), effect_fixture::Singly(52, 152),
                 effect_fixture::Singly(53, 153)});
    action.user.unit = UNIT_ID{1};
    action.user.area_before = CellArea(1, 1);
    action.user.area_after = CellArea(2, 1);
  }
  void Hit(const UNIT_ID unit, const std::int32_t result, const bool critical, const int x) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.unit = unit;
    subject.result = result;
    subject.critical = critical;
    subject.area_before = subject.area_after = CellArea(x, 5);
  }
  // Takes every subject as effective without asking effective(), and rebuilds the list on each
  // call, so one set of subjects can be tried with several marks. The ids come back in the order
  // the commands were pushed.
  std::vector<std::int32_t> Marked(const std::int32_t mark, const bool at_user = false) {
    action.effective.clear();
    for (act::subject_t& subject : action.subjects) action.effective.push_back(&subject);
    act::arg_cursor args(nullptr, nullptr, 0);
    act::hitmark_t part(args);
    part.mark = mark;
    part.at_user = at_user;
    const node_ptr head = rig_->facade.wait_time(0.0);
    part.emit({head, head}, rig_->facade, action, 0.0, timing, motion, false);
    // Cleared between emitting and invoking, so the ids come from the invoked commands alone.
    Requests().clear();
    for (const node_ptr& pushed : head->followers())
      if (auto command = std::dynamic_pointer_cast<ui::callback_t>(pushed)) command->invoke();
    std::vector<std::int32_t> ids;
    for (const auto& request : Requests()) ids.push_back(request.request.id);
    return ids;
  }

  act::action_t action;
  act::timing_t timing;
  act::motion_t motion;
};

TEST_F(HitMarkIds, OneHitShowsTheCriticalOrStrongMarkInPlaceOfAGradedOne) {
  struct mark_case_t {
    std::int32_t mark;
    std::int32_t result;
    bool critical;
    std::int32_t shown;
  };
  // For marks 52 and 53 a critical hit shows 151, even at result 3, where 150 would otherwise
  // show. Result 3 without a critical shows 150, and result 2 keeps the mark's own id. Marks 50
  // and 51 keep theirs whatever the hit.
  const mark_case_t cases[] = {{52, 2, true, 151}, {52, 3, false, 150}, {52, 2, false, 152}, {53, 3, true, 151},
                               {51, 3, false, 151}, {50, 2, true, 150}};
  for (const mark_case_t& c : cases) {
    SCOPED_TRACE(c.mark);
    // This leaves the pointers in action.effective dangling until Marked rebuilds the list, so
    // nothing may be emitted in between.
    action.subjects.clear();
    Hit(UNIT_ID{2}, c.result, c.critical, 4);
    EXPECT_EQ(Marked(c.mark), std::vector<std::int32_t>{c.shown});
  }
}

TEST_F(HitMarkIds, SeveralHitsSplitIntoTheMarkThenTheStrongMarkWithoutCriticals) {
  Hit(UNIT_ID{2}, 2, true, 4);   // critical is not read on this path
  Hit(UNIT_ID{3}, 3, false, 6);
  // Unit 2 with result 2 keeps 152 although it is critical, and unit 3 with result 3 gets 150. The
  // weaker group comes first.
  EXPECT_EQ(Marked(52), (std::vector<std::int32_t>{152, 150}));
  EXPECT_EQ(Marked(50), (std::vector<std::int32_t>{150, 150}));  // not graded: one group
}

TEST_F(HitMarkIds, MarksAtTheUserTakeTheSeveralUnitsPath) {
  // On the path for one unit this critical hit would show 151, so the expected 150 proves that
  // at_user alone switches paths.
  Hit(UNIT_ID{2}, 3, true, 4);
  EXPECT_EQ(Marked(52, true), std::vector<std::int32_t>{150});  // the several-units path: no critical mark
}

}  // namespace effect_aim_test
