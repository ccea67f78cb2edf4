// Trajectory effects: the timing per cell, the nearest target, the trajectories' angles, offsets,
// heights, square rule and swap, the values the request carries, and the launch (which trajectory
// sounds, the flash, the flying figures, the sign of the values, the origin-side adjustment).
#include "battle/presentation/effects/trajectory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/settings/volume_levels.h"
#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/callbacks/screen_flash.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/effects/fly.h"
#include "battle/stratum/grid.h"
#include "core/graphic/camera_pull.h"
#include "core/scene/core.h"
#include "device/d3d/d3d_application.h"

namespace {

namespace ui = tovrane::Interface;
using grid_point = tovrane::stratum::grid_fpoint;
using grid_rect = tovrane::h_rect_t<int>;

constexpr float pi_f = std::numbers::pi_v<float>;
// An ordinary effect number, which ends in an effect request; 0x10000 to 0x10002, used further
// down, lead to the flash and the flying figures instead.
constexpr std::int32_t some_effect = 120;

// A "btEffect" record; everything not set is 0.
struct EffectRecord {
  explicit EffectRecord(std::int32_t id, std::int32_t effect = some_effect) : record(92) {
    // The scale starts at 1 instead of 0 so that a record which says nothing about it still yields
    // a visible factor in the products.
    record.Set(0, id).Set(4, effect).Set(12, 1.0f);
  }
  EffectRecord& Flags(std::uint8_t f0, std::uint8_t f1 = 0, std::uint8_t f2 = 0) {
    // Three separate bytes of bits. As the tests below use them, the first holds the delay per
    // cell (0x01), the swap (0x02), the scale by width (0x04), in place (0x10) and integer storage
    // for the first and second value (0x40, 0x80). The second holds the square rule (0x08), the
    // target list (0x10, 0x20) and last first (0x40). The third holds the height by look (0x10)
    // and the muted step (0x20).
    record.Set(8, f0).Set(9, f1).Set(10, f2);
    return *this;
  }
  EffectRecord& Scale(float scale, float height = 0.0f) {
    // This height is in world units and lifts both ends of the request alike: 1.5 gives y = 1.5.
    // The heights of Start and End count in cells, where 1 gives 5.
    record.Set(12, scale).Set(16, height);
    return *this;
  }
  EffectRecord& Start(float angle, float offset, float height) {
    // Offset and height are in cells of 5 world units, and the angle is added to the trajectory's
    // base angle.
    record.Set(20, angle).Set(24, offset).Set(28, height);
    return *this;
  }
  EffectRecord& End(float angle, float offset, float height) {
    // The four bytes at 32, between the start's fields and these, are not written and stay 0.
    record.Set(36, angle).Set(40, offset).Set(44, height);
    return *this;
  }
  EffectRecord& Values(float first, float second) {
    record.Set(52, first).Set(56, second);
    return *this;
  }
  EffectRecord& Times(double delay, double t1, double t2, double t3) {
    // The times must go in as doubles: four of 8 bytes from 60 on end exactly at the record's 92
    // bytes.
    record.Set(60, delay).Set(68, t1).Set(76, t2).Set(84, t3);
    return *this;
  }
  test_support::FldRecord record;
};

// Each effect step with the number of requests made before it and the sound level of the moment.
class CountingSteps : public tovrane::core::effect_runtime_t {
 public:
  // Keeps only the pointer, so the request list must outlive this object and stay the same vector;
  // clearing it between launches is fine.
  explicit CountingSteps(const std::vector<tovrane::efEffect::test::effect_request_record_t>* requests)
      : requests_(requests) {}
  struct step_t {
    std::size_t requests_before;
    int sound_level, voice_level;
  };
  void update_view() override {}
  void apply_lights() override {}
  void update_all(double) override {
    // The levels are read at the moment of the step, because the launch changes them only for a
    // while and they are back to normal by the time a test can look.
    steps.push_back({requests_->size(), tovrane::VolumeLevels().sound, tovrane::VolumeLevels().voice});
  }
  void draw_layer(std::int32_t, std::uint32_t) override {}
  std::vector<step_t> steps;

 private:
  const std::vector<tovrane::efEffect::test::effect_request_record_t>* requests_;
};

class Trajectory : public effect_fixture::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLooks();
    Facade();
    steps = std::make_unique<CountingSteps>(&Requests());
    // Installed after the base set-up, so that this runtime is the one the launches step. It is
    // passed as a raw pointer, and the member keeps it alive for the test.
    tovrane::core::install_effect_runtime(steps.get());
    // Two different levels, neither of them 0, so that muting, restoring and a mix-up of sound and
    // voice can all be told apart.
    tovrane::VolumeLevels().sound = 800;
    tovrane::VolumeLevels().voice = 700;
  }
  void TearDown() override {
    // The table keeps the records it has read; without the reset the next test could find this
    // test's effects.
    tovrane::master_table<ui::effectinf_t>().reset();
    EffectTest::TearDown();
  }
  void WriteEffects(const std::vector<EffectRecord>& records) {
    std::vector<test_support::FldRecord> rows;
    for (const EffectRecord& r : records) rows.push_back(r.record);
    WriteLoose("data/btEffect.dat", test_support::Fld1(92, rows).Bytes());
    // Makes the next lookup read the file just written. Take references from Record() only after
    // this call.
    tovrane::master_table<ui::effectinf_t>().reset();
  }
  const ui::effectinf_t& Record(std::int32_t id) {
    const ui::effectinf_t* const record = ui::find_effect(id);
    EXPECT_NE(record, nullptr);
    return *record;
  }
  // The command of `id` from the origin to the points, run at once.
  void Launch(std::int32_t id, const ui::effect_origin_t& origin, std::int32_t direction,
              const std::vector<const grid_point*>& targets,
              const std::function<void(D3DXVECTOR3&)>& adjust = nullptr) {
    // The alternatives and the cells stay empty, so a record launched this way has to use the
    // plain points. The command runs within the call, so the pointed-to targets need not live
    // longer.
    Run(rig_->facade.effect_to_targets(id, origin, direction, targets, {}, {}, adjust));
  }
  // Right and bottom edges are exclusive: Origin(2, 2, 2) covers columns 2 and 3, and its centre
  // as a grid point is (2.5, 2).
  static ui::effect_origin_t Origin(int x, int y, int width = 1) { return {{x, y, x + width, y + 1}, {}, {0, 0}}; }
  // A flying figure of the core's holder list, or null.
  template <class Node>
  Node* Held() {
    // Returns the first node of the type in list order, so an older figure hides a newer one until
    // it has left the list. The list keeps the ownership.
    for (const auto& held : rig_->core().holder_list())
      if (auto* node = dynamic_cast<Node*>(held.get())) return node;
    return nullptr;
  }

  std::unique_ptr<CountingSteps> steps;
};

TEST_F(Trajectory, ADelayPerCellCountsTheCellsToTheTargetOnEveryTime) {
  // The two records differ only in the per-cell bit. From (2, 2) to (5, 2) are 3 cells, so record
  // 1's delay becomes 3 * 0.1 = 0.3 and this is added to the other times as well, 0.5 becoming
  // 0.8. Record 2 keeps its times as stored.
  WriteEffects({EffectRecord(1).Flags(0x01).Times(0.1, 0.5, 1.0, 2.0), EffectRecord(2).Times(0.1, 0.5, 1.0, 2.0)});
  const ui::effect_timing_t per_cell = ui::effect_timing(1, Origin(2, 2), {5, 2});
  EXPECT_NEAR(per_cell.delay, 0.3, 1e-9);
  EXPECT_NEAR(per_cell.time1, 0.8, 1e-9);
  EXPECT_NEAR(per_cell.time2, 1.3, 1e-9);
  EXPECT_NEAR(per_cell.time3, 2.3, 1e-9);
  const ui::effect_timing_t fixed = ui::effect_timing(2, Origin(2, 2), {5, 2});
  EXPECT_EQ(fixed.delay, 0.1);
  EXPECT_EQ(fixed.time3, 2.0);
  // No record has the number 3; the timing is then all zero.
  const ui::effect_timing_t none = ui::effect_timing(3, Origin(2, 2), {5, 2});
  EXPECT_EQ(none.delay, 0.0);
  EXPECT_EQ(none.time3, 0.0);
}

TEST_F(Trajectory, TheNearestTargetIsTheFirstOfEqualsAndTheCentreWithoutAny) {
  const grid_point right{5, 2}, below{2, 5}, far{9, 9};
  // The far point comes first, so taking the head of the list would fail. The other two are both 3
  // cells away, and the earlier one must win.
  const grid_point nearest = ui::nearest_target(Origin(2, 2), {&far, &right, &below});
  EXPECT_EQ(nearest.x, 5.0f);
  EXPECT_EQ(nearest.y, 2.0f);
  const grid_point centre = ui::nearest_target(Origin(2, 2, 2), {});
  EXPECT_EQ(centre.x, 2.5f);
  EXPECT_EQ(centre.y, 2.0f);
}

TEST_F(Trajectory, BaseAnglesFollowTheTargetOrTheFacing) {
  // Angles turn from +x toward growing grid y, which is -z in the world. In place the base angle
  // is the facing's angle less a quarter turn: facing 2 gives pi/2 - pi/2 = 0.
  EXPECT_FLOAT_EQ(ui::trajectory_base_angle({1, 1}, {1, 1}, true, 2), 0.0f);
  EXPECT_FLOAT_EQ(ui::trajectory_base_angle({1, 1}, {1, 4}, true, 4), pi_f / 2.0f);  // in place: the facing
  EXPECT_FLOAT_EQ(ui::trajectory_base_angle({1, 1}, {1, 4}, false, 0), pi_f / 2.0f);
  // 0.05 of a cell is too short to give a direction, so the facing 0 decides: 0 - pi/2.
  EXPECT_FLOAT_EQ(ui::trajectory_base_angle({1, 1}, {1.05f, 1}, false, 0), -pi_f / 2.0f);  // too near
  // A facing is an eighth of a turn and runs from 0 to 7; 8 and -1 lie outside and give NaN.
  EXPECT_TRUE(std::isnan(ui::trajectory_base_angle({1, 1}, {1, 1}, true, 8)));
  EXPECT_FLOAT_EQ(ui::facing_angle(2), pi_f / 2.0f);
  EXPECT_FLOAT_EQ(ui::facing_angle(0), 0.0f);
  EXPECT_TRUE(std::isnan(ui::facing_angle(-1)));
}

TEST_F(Trajectory, OffsetsHeightsTheSquareRuleAndTheSwapShapeTheTrajectories) {
  WriteEffects({EffectRecord(1).Flags(0x10).Start(0.0f, 1.0f, 1.0f).End(0.0f, 0.0f, 2.0f),
                EffectRecord(2).Flags(0x00, 0x08).End(0.0f, 1.0f, 1.0f),
                EffectRecord(3).Flags(0x02).Start(0.0f, 0.0f, 1.0f),
                EffectRecord(4).Flags(0x00, 0x00, 0x10).Start(0.0f, 0.0f, 1.0f)});
  const grid_point target{5, 2};
  // In place facing 2 (base angle 0): the start one cell along +x, raised 5; the end raised 10.
  const auto in_place = ui::build_trajectories(Record(1), Origin(2, 2), 2, {&target}, {}, {});
  ASSERT_EQ(in_place.size(), 1u);
  EXPECT_EQ(in_place[0].start, D3DXVECTOR3(-10.0f, 5.0f, 10.0f));
  EXPECT_EQ(in_place[0].end, D3DXVECTOR3(-15.0f, 10.0f, 10.0f));
  // Toward a diagonal target the end lies on the corner of the square of half side 1 around the
  // start, 5 above it.
  const grid_point diagonal{5, 5};
  // The direction is 45 degrees, where a circle of radius 5 would put the end about 3.54 away on
  // each axis. The square rule stretches it to the full 5, from (-15, 10) to (-10, 5).
  const auto square = ui::build_trajectories(Record(2), Origin(2, 2), 0, {&diagonal}, {}, {});
  ASSERT_EQ(square.size(), 1u);
  EXPECT_NEAR(square[0].end.x, -10.0f, 1e-4f);
  EXPECT_NEAR(square[0].end.z, 5.0f, 1e-4f);
  EXPECT_EQ(square[0].end.y, 5.0f);
  // Swapped: the target side first.
  const auto swapped = ui::build_trajectories(Record(3), Origin(2, 2), 0, {&target}, {}, {});
  EXPECT_EQ(swapped[0].start, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(swapped[0].end, D3DXVECTOR3(-15.0f, 5.0f, 10.0f));
  // The start height by the origin's look (the lancer is 8 high).
  ui::effect_origin_t lancer = Origin(2, 2);
  // The record's height of 1 is multiplied by the look's 8 and by 5 world units per cell, which
  // makes 40.
  lancer.race = tovrane::gameid::RACE_ID{1};
  EXPECT_EQ(ui::build_trajectories(Record(4), lancer, 0, {&target}, {}, {})[0].start.y, 40.0f);
}

TEST_F(Trajectory, TheRecordChoosesItsTargetListAndUnsetCellsGiveNanPoints) {
  WriteEffects({EffectRecord(1).Flags(0, 0x10), EffectRecord(2).Flags(0, 0x20), EffectRecord(3)});
  const grid_point a{5, 2}, b{2, 5}, c{7, 7};
  const std::vector<const grid_point*> points{&a, &b}, alternatives{&c};
  // The three lists have 3, 2 and 1 entries, so the number of trajectories tells which one was
  // used.
  const std::vector<tovrane::horizontal_t<int>> cells{{1, 1}, {tovrane::stratum::grid_none, 3}, {4, 4}};
  const auto by_cells = ui::build_trajectories(Record(1), Origin(2, 2), 0, points, alternatives, cells);
  ASSERT_EQ(by_cells.size(), 3u);
  // An unset column makes only x NaN; the row still gives z, and the entry keeps its place so that
  // the count matches the cells.
  EXPECT_TRUE(std::isnan(by_cells[1].end.x));
  EXPECT_FALSE(std::isnan(by_cells[1].end.z));
  EXPECT_EQ(ui::build_trajectories(Record(2), Origin(2, 2), 0, points, alternatives, cells).size(), 1u);
  EXPECT_EQ(ui::build_trajectories(Record(3), Origin(2, 2), 0, points, alternatives, cells).size(), 2u);
  // An empty list of points gives no trajectories, even though the other two lists have entries.
  EXPECT_EQ(ui::build_trajectories(Record(3), Origin(2, 2), 0, {}, alternatives, cells).size(), 0u);
}

TEST_F(Trajectory, TheValuesComeFromThePlayerTheDelayOrTheRecord) {
  WriteEffects({EffectRecord(1).Flags(0x80, 0x02, 0x0C).Values(7.5f, 3.0f),
                EffectRecord(2).Flags(0x40, 0x02, 0x0C).Values(7.5f, 3.0f),
                EffectRecord(3).Flags(0x08).Values(7.5f, 3.0f),
                EffectRecord(4).Flags(0x40, 0x04).Values(7.5f, 3.0f), EffectRecord(5).Flags(0xC0).Values(3e9f, NAN)});
  const ui::effect_timing_t timing{0.25, 0, 0, 0};
  // One request is reused throughout, so a value can only be right if the call before its check
  // wrote it.
  tovrane::EffectRequest request;
  // Player 15 cut down to 10: the first value 10, the second 20 (as an integer).
  ui::set_trajectory_values(request, Record(1), 15, timing);
  EXPECT_EQ(request.ValueAsFloat(), 10.0f);
  // extra is a float field; as an integer value its bits are the number, so it has to be read back
  // by bit_cast and not by conversion.
  EXPECT_EQ(std::bit_cast<std::int32_t>(request.extra), 20);
  // Player 25 is cut down to 20 and the second value is again the other one, 10. The storage is
  // reversed too: here the first is the integer and the second the float.
  ui::set_trajectory_values(request, Record(2), 25, timing);
  EXPECT_EQ(request.ValueAsInt(), 20);
  EXPECT_EQ(request.extra, 10.0f);
  // The first value is the timing's delay of 0.25 in place of the record's 7.5, while the second
  // still comes from the record.
  ui::set_trajectory_values(request, Record(3), 15, timing);
  EXPECT_EQ(request.ValueAsFloat(), 0.25f);
  EXPECT_EQ(request.extra, 3.0f);
  ui::set_trajectory_values(request, Record(4), 15, timing);
  // The record's 7.5 is not used here; cut to an integer it would have given 7.
  EXPECT_EQ(request.ValueAsInt(), 0);
  // Integers saturate; NaN gives 0.
  ui::set_trajectory_values(request, Record(5), 15, timing);
  // 3e9 is above the largest 32-bit integer, 2147483647. A plain cast of such a value or of NaN is
  // undefined in C++, so the conversion has to treat both separately.
  EXPECT_EQ(request.ValueAsInt(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(std::bit_cast<std::int32_t>(request.extra), 0);
  // No battle player in the rig.
  EXPECT_EQ(ui::trajectory_player_id(&rig_->facade), 0);
}

TEST_F(Trajectory, AllButTheFirstTrajectoryAreMadeSilentlyFirst) {
  WriteEffects({EffectRecord(1), EffectRecord(2).Flags(0, 0x40)});
  const grid_point t1{3, 0}, t2{0, 3}, t3{3, 3};
  Launch(1, Origin(0, 0), 4, {&t1, &t2, &t3});
  ASSERT_EQ(Requests().size(), 3u);
  const D3DXVECTOR3 at1 = tovrane::stratum::fpoint_to_world(t1), at2 = tovrane::stratum::fpoint_to_world(t2),
                    at3 = tovrane::stratum::fpoint_to_world(t3);
  EXPECT_EQ(Requests()[0].request.position, at2);
  EXPECT_EQ(Requests()[1].request.position, at3);
  EXPECT_EQ(Requests()[2].request.position, at1);
  ASSERT_EQ(steps->steps.size(), 1u);
  // The count shows the order: two requests, then a step at level 0, then the first trajectory's
  // request. A step later than that would mute the first one too.
  EXPECT_EQ(steps->steps[0].requests_before, 2u);  // after the second and third, before the first
  EXPECT_EQ(steps->steps[0].sound_level, 0);
  EXPECT_EQ(steps->steps[0].voice_level, 0);
  EXPECT_TRUE(Requests()[2].in_group_2);
  // Both levels must be back after the launch, or the rest of the program would stay silent.
  EXPECT_EQ(tovrane::VolumeLevels().sound, 800);
  EXPECT_EQ(tovrane::VolumeLevels().voice, 700);

  // The last first, with its sounds, then the others backwards, muted.
  Requests().clear();
  // Steps record the size of the request list, so both lists are emptied together to let the
  // counts start from 0 again.
  steps->steps.clear();
  Launch(2, Origin(0, 0), 4, {&t1, &t2, &t3});
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests()[0].request.position, at3);
  EXPECT_EQ(Requests()[1].request.position, at2);
  EXPECT_EQ(Requests()[2].request.position, at1);
  ASSERT_EQ(steps->steps.size(), 1u);
  // The only step comes after all three requests, unlike the count of 2 for record 1.
  EXPECT_EQ(steps->steps[0].requests_before, 3u);
  EXPECT_EQ(steps->steps[0].sound_level, 0);

  // One trajectory sounds alone.
  Requests().clear();
  steps->steps.clear();
  Launch(1, Origin(0, 0), 4, {&t1});
  EXPECT_EQ(Requests().size(), 1u);
  // With no others to silence there is no extra step at all.
  EXPECT_TRUE(steps->steps.empty());
}

TEST_F(Trajectory, ARecordThatAsksMakesItsEffectMutedAndStepsIt) {
  // A single trajectory normally causes no step, so the one seen here comes from the record's bit
  // alone.
  WriteEffects({EffectRecord(1).Flags(0, 0, 0x20)});
  const grid_point t1{3, 0};
  Launch(1, Origin(0, 0), 4, {&t1});
  ASSERT_EQ(Requests().size(), 1u);
  ASSERT_EQ(steps->steps.size(), 1u);
  // The step follows the request, so the muted level applies to an effect that already exists.
  EXPECT_EQ(steps->steps[0].requests_before, 1u);
  EXPECT_EQ(steps->steps[0].sound_level, 0);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 800);
}

TEST_F(Trajectory, TheRequestRunsFromTheEndBackToTheStartWithItsAngleAndHeight) {
  WriteEffects({EffectRecord(1).Scale(2.0f, 1.5f).Values(0.5f, 3.0f),
                EffectRecord(2).Flags(0x10, 0x01), EffectRecord(3).Flags(0x04).Scale(2.0f)});
  const grid_point target{3, 0};
  Launch(1, Origin(0, 0), 4, {&target});
  ASSERT_EQ(Requests().size(), 1u);
  // The reference is good only until the next Launch, which may grow the vector and move its
  // records.
  const tovrane::EffectRequest& request = Requests()[0].request;
  EXPECT_EQ(request.id, some_effect);
  EXPECT_EQ(request.position, D3DXVECTOR3(-10.0f, 1.5f, 20.0f));  // the target side
  EXPECT_EQ(request.target, D3DXVECTOR3(-25.0f, 1.5f, 20.0f));
  EXPECT_FLOAT_EQ(request.param.x, pi_f / 2.0f);  // atan2(dx, dz) toward the end
  EXPECT_EQ(request.scale, 2.0f);                 // no camera to pull toward
  EXPECT_EQ(request.ValueAsFloat(), 0.5f);
  EXPECT_EQ(request.extra, 3.0f);
  // In place, start and end share x and z: the facing's angle, turned half round.
  Launch(2, Origin(0, 0), 2, {});
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_FLOAT_EQ(Requests()[1].request.param.x, pi_f / 2.0f + pi_f);
  // The scale times the origin's width.
  Launch(3, Origin(0, 0, 3), 4, {&target});
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests()[2].request.scale, 6.0f);
}

TEST_F(Trajectory, ValuesTurnTheirSignOnTheLeftWhenTheRecordAsks) {
  WriteEffects({EffectRecord(1).Flags(0x40, 0x80, 0x01).Values(4.0f, 2.5f)});
  // Origin column 1 lies between the targets' columns 3 and 0 in the same row, so only the side
  // differs between the two launches.
  const grid_point right{3, 5}, left{0, 5};
  Launch(1, Origin(1, 5), 4, {&right});
  Launch(1, Origin(1, 5), 4, {&left});
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[0].request.ValueAsInt(), 4);
  EXPECT_EQ(Requests()[0].request.extra, 2.5f);
  // Both values change sign, the first as an integer and the second as a float.
  EXPECT_EQ(Requests()[1].request.ValueAsInt(), -4);
  EXPECT_EQ(Requests()[1].request.extra, -2.5f);
}

TEST_F(Trajectory, TheFlashAndTheFlyingFiguresTakeThePlaceOfEffects) {
  WriteEffects({EffectRecord(1, 0x10000).Flags(0x10).Values(1.0f, 0.3f), EffectRecord(2, 0x10000).Flags(0x10),
                EffectRecord(3, 0x10001).Flags(0x02).Values(0.5f, 3.0f),
                EffectRecord(4, 0x10002).Flags(0x02).Values(0.5f, 3.0f)});
  // For the flash the two values are read differently: the first, 1, chooses the fast speed and
  // the second is the fade-out time. Record 2 leaves both at 0 and gets the normal speed.
  Launch(1, Origin(0, 0), 4, {});
  const ui::white_t* flash = Held<ui::white_t>();
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->speed, ui::ScreenFlashSpeed::fast);
  EXPECT_FLOAT_EQ(static_cast<float>(flash->fade_out), 0.3f);
  // Long enough for the first flash to end; otherwise Held would find it again instead of the
  // second one. The pointer taken above must not be used after this.
  rig_->run(1.0);
  Launch(2, Origin(0, 0), 4, {});
  ASSERT_NE(Held<ui::white_t>(), nullptr);
  EXPECT_EQ(Held<ui::white_t>()->speed, ui::ScreenFlashSpeed::normal);
  rig_->run(1.0);

  const grid_point target{3, 0};
  Launch(3, Origin(0, 0), 4, {&target});
  const ui::fly_appearance_t* item = Held<ui::fly_appearance_t>();
  ASSERT_NE(item, nullptr);
  // A figure flies from the trajectory's second point to its first, as a request runs from the end
  // to the start. The swap therefore makes it leave the origin's cell and arrive at the target.
  EXPECT_EQ(item->from, D3DXVECTOR3(-25.0f, 0.0f, 20.0f));  // swapped: from the thrower
  EXPECT_EQ(item->to, D3DXVECTOR3(-10.0f, 0.0f, 20.0f));
  // The first value is the flight time in this case.
  EXPECT_EQ(item->duration, 0.5);
  Launch(4, Origin(0, 0), 4, {&target});
  ASSERT_NE(Held<ui::fly_temari_t>(), nullptr);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(Trajectory, WithoutARecordTheCommandIsIdleAndTheAdjustmentMovesTheOriginSide) {
  const grid_point target{3, 0};
  Launch(9, Origin(0, 0), 4, {&target});
  EXPECT_TRUE(Requests().empty());

  WriteEffects({EffectRecord(1), EffectRecord(2).Flags(0x02)});
  // Moves a point up by 7, so the y values show which of the two was adjusted.
  const auto lift = [](D3DXVECTOR3& point) { point.y += 7.0f; };
  Launch(1, Origin(0, 0), 4, {&target}, lift);
  Launch(2, Origin(0, 0), 4, {&target}, lift);
  ASSERT_EQ(Requests().size(), 2u);
  // The adjustment follows the origin, not a fixed end: unswapped it is the first point, which the
  // request carries as its target, and swapped it is the second, which becomes the position.
  EXPECT_EQ(Requests()[0].request.target.y, 7.0f);  // the start, the origin side
  EXPECT_EQ(Requests()[0].request.position.y, 0.0f);
  EXPECT_EQ(Requests()[1].request.position.y, 7.0f);  // swapped: the second point
  EXPECT_EQ(Requests()[1].request.target.y, 0.0f);

  // The trajectories are handed out once.
  const auto command = rig_->facade.effect_to_targets(1, Origin(0, 0), 4, {&target}, {}, {}, nullptr);
  command->invoke();
  // The first call uses up the trajectories, so the second adds nothing and the total is 2 + 1 =
  // 3.
  command->invoke();
  EXPECT_EQ(Requests().size(), 3u);
}

TEST_F(Trajectory, TheRequestIsPulledTowardTheCameraAndShrinksWithIt) {
  // The rig from SetUp has no camera, so it is dropped and a full one built in its place.
  rig_.reset();
  Facade(presentation_rig::rig_t::form_t::full);
  rig_->look_at(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  rig_->step(0.0);
  const tovrane::D3DApplication* app = tovrane::GetD3DApplication();
  ASSERT_NE(app, nullptr);
  WriteEffects({EffectRecord(1).Scale(2.0f)});
  const grid_point target{3, 0};
  Launch(1, Origin(0, 0), 4, {&target});
  ASSERT_EQ(Requests().size(), 1u);
  // The two ends before the pull: target cell (3, 0) and origin cell (0, 0).
  D3DXVECTOR3 position(-10.0f, 0.0f, 20.0f), start(-25.0f, 0.0f, 20.0f);
  float scale = 2.0f, unused = 1.0f;
  // Both points are pulled by the same share toward the eye, but the request has one scale, and it
  // belongs to its position; the start's scale is thrown away.
  tovrane::graphic::pull_toward_camera(start, unused, 0.5f, app->eye);
  tovrane::graphic::pull_toward_camera(position, scale, 0.5f, app->eye);
  const tovrane::EffectRequest& request = Requests()[0].request;
  EXPECT_EQ(request.position, position);
  EXPECT_EQ(request.target, start);
  EXPECT_EQ(request.scale, scale);
  // The expected scale comes from the same function as the launch's own, so this line is what
  // shows that the scale shrank at all.
  EXPECT_LT(request.scale, 2.0f);
}

}  // namespace
