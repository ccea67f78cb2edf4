// Hugs drawn by the rig's 3D part (the hug places the hugger's puppet just before each drawing):
// the point on the target, the hop and the lean, a target at another scale, hugging again, the
// release and its hop back, a target that dies, and the hugger's puppet restored afterwards.
#include "battle/presentation/actor/hug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "battle/presentation/actor/actor_fixture.h"
#include "puppet/holders/holder.h"

namespace {

using tovrane::Interface::actor_t;

// Follows a hug from the hop towards the target through the hold to the hop back, by stepping the
// rig's clock and drawing frames. Stepping advances the hug's time, while drawing places the
// hugger's puppet, so a test draws before it reads a drawn position. The hugger keeps its own base
// position throughout; the drawn point lives in the puppet and in an override that the hug owns.
// The later tests cover who keeps a hug alive when either actor is erased.
constexpr float kLean = -(20.0f * 0.017453292f);
// The tests step by halves of this time: after 0.15 the hop is at its middle, after 0.3 it has
// landed.
constexpr double kApproach = 0.3;  // the configuration gives none

class HugTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // Look 4: the walker with hug floats (1 cell ahead, half a cell up, the scale-2 values
    // derived, a lean of 20°).
    test_support::FldRecord hugged = actor_fixture::LookRecord(4, 'S', 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN stands for a value that is not given. The scale-2 pair then follows from the scale-1
    // pair: the distance grows by sqrt(2) from 1 to 1.414 cells, the height doubles from 0.5 to 1
    // cell. The lean is given in degrees and reaches the puppet as radians with the sign turned.
    hugged.Set(92, 1.0f).Set(96, 0.5f).Set(100, nan).Set(104, nan).Set(108, 20.0f);
    WriteLooks({hugged});
    Facade(presentation_rig::rig_t::form_t::full);
  }

  // Draws a frame: the hug places the puppet as the frame is prepared.
  void Draw() { rig_->picture(); }

  // Returns a reference into the live puppet, so a test that needs the value after later frames
  // copies it first. The actor must have a puppet.
  static const D3DXVECTOR3& Drawn(const actor_t& actor) { return actor.puppet->get()->base_position; }
};

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// Facing direction 4 (half a turn): "in front" is toward -z.
TEST_F(HugTest, AtOnceTheHuggerIsOnTheTargetPointInTheFirstFrameWithTheFullLean) {
  const auto target = Add(1, 4, 5, 5);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger && hugger->puppet);
  hugger->hug(*target, true);
  ASSERT_TRUE(hugger->is_hugging());
  EXPECT_FALSE(target->is_hugging());
  Draw();
  // One cell is 5 world units, so 1 cell ahead and 0.5 up become -5 in z and 2.5 in y.
  const D3DXVECTOR3 expected = target->position + D3DXVECTOR3(0.0f, 2.5f, -5.0f);
  ExpectNear(Drawn(*hugger), expected, "5 units in front, 2.5 up");
  const tovrane::puppet::implement_t& body = *hugger->puppet->get();
  EXPECT_FLOAT_EQ(body.tilt, kLean);
  EXPECT_FLOAT_EQ(body.tilt_pivot, 0.0f);
  // The hugger stands on the -z side of the target, so looking back at it means yaw 0, towards +z.
  EXPECT_NEAR(body.holder()->facing, 0.0f, 1e-5) << "the hugger faces the target";
  EXPECT_EQ(body.render_pull(), 0.0f);
  EXPECT_EQ(hugger->base_position, tovrane::Interface::cell_to_world(3, 5)) << "its own point stays";
  // The override is a weak entry owned by the hug; it carries the drawn point while the base
  // position stays on the hugger's cell.
  ASSERT_EQ(hugger->position_overrides.size(), 1u);
  ExpectNear(*hugger->position_overrides.front().lock(), expected, "the override follows");
}

TEST_F(HugTest, TheHopRaisesTheHuggerThreeUnitsHalfWayWithHalfTheLean) {
  const auto target = Add(1, 4, 5, 5);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger);
  const D3DXVECTOR3 from = hugger->position;
  hugger->hug(*target, false);
  Draw();
  ExpectNear(Drawn(*hugger), from, "the hop starts on the ground");
  rig_->step(kApproach / 2.0);
  Draw();
  const D3DXVECTOR3 point = target->position + D3DXVECTOR3(0.0f, 2.5f, -5.0f);
  // The hop is a straight line between start and target point with a height added on top, 3 units
  // at its middle. The lean grows along with it, to 10 of its 20 degrees here.
  ExpectNear(Drawn(*hugger), (from + point) * 0.5f + D3DXVECTOR3(0.0f, 3.0f, 0.0f), "half-way, 3 units up");
  EXPECT_NEAR(hugger->puppet->get()->tilt, kLean * 0.5f, 1e-5);
  rig_->step(kApproach / 2.0);
  Draw();
  ExpectNear(Drawn(*hugger), point, "landed");
  EXPECT_EQ(hugger->current_hug.lock()->state, actor_t::hug_t::holding);
}

TEST_F(HugTest, ALargerTargetIsHuggedFurtherOutAndAMovingTargetIsFollowed) {
  const auto target = Add(1, 4, 5, 5, 4, 1, 1.5f);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger);
  hugger->hug(*target, true);
  Draw();
  // Scale 1.5 lies half-way between the values for scale 1 and scale 2: 1 + 0.4142 * 0.5 = 1.2071
  // cells out and 0.75 cells up, which is about 6.04 and 3.75 units.
  const float distance = 1.0f + (std::numbers::sqrt2_v<float> - 1.0f) * 0.5f;
  const float height = 0.5f + (1.0f - 0.5f) * 0.5f;
  ExpectNear(Drawn(*hugger), target->position + D3DXVECTOR3(0.0f, height * 5.0f, -distance * 5.0f), "scale 1.5");

  // No step follows the move, only a drawing, so the target point has to be computed anew for each
  // frame.
  target->set_base_position(target->base_position + D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  Draw();
  ExpectNear(Drawn(*hugger), target->position + D3DXVECTOR3(0.0f, height * 5.0f, -distance * 5.0f), "followed");
}

TEST_F(HugTest, TheSameTargetKeepsTheHugAndAnotherEndsItAtOnce) {
  const auto first = Add(1, 4, 5, 5);
  const auto second = Add(3, 4, 7, 7);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(first && second && hugger);
  hugger->hug(*first, false);
  // Held weakly so that the test does not keep the hug alive; the expiry checked below then shows
  // that it was really dropped.
  const std::weak_ptr<actor_t::hug_t> running = hugger->current_hug;
  rig_->step(0.1);
  hugger->hug(*first, false);
  EXPECT_EQ(hugger->current_hug.lock(), running.lock());
  // A restarted hug would be back at 0 and would hop a second time.
  EXPECT_NEAR(running.lock()->time, 0.1, 1e-12);

  hugger->hug(*second, false);
  EXPECT_TRUE(running.expired()) << "ended at once, no hop back";
  ASSERT_TRUE(hugger->current_hug.lock());
  EXPECT_EQ(hugger->current_hug.lock()->target, second.get());
  ASSERT_EQ(hugger->position_overrides.size(), 1u) << "the ended hug's entry left from the back";
  EXPECT_FALSE(hugger->position_overrides.front().expired());

  hugger->hug_at_once(*second);
  // The time 10 lies far beyond the approach of 0.3, so the hug counts as landed without a hop.
  EXPECT_EQ(hugger->current_hug.lock()->time, 10.0);
}

TEST_F(HugTest, TheReleaseHopsBackOnceAndRestoresTheHuggersPuppet) {
  const auto target = Add(1, 4, 5, 5);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger);
  hugger->hug(*target, true);
  Draw();
  const D3DXVECTOR3 held = Drawn(*hugger);
  // Owning the hug lets the test read its state after it has left the scene. This reference must
  // go before the expiry check at the end can hold.
  std::shared_ptr<actor_t::hug_t> hug = hugger->current_hug.lock();
  hug->end(false);
  EXPECT_EQ(hug->state, actor_t::hug_t::releasing);
  EXPECT_FALSE(hug->hug_request);
  rig_->step(0.1);
  hug->end(false);
  EXPECT_NEAR(hug->time, 0.1, 1e-12) << "a second end changes nothing";
  // 0.1 + 0.05 = 0.15 is the middle of the hop back, which takes as long as the approach. The next
  // 0.15 completes it.
  rig_->step(0.05);
  Draw();
  ExpectNear(Drawn(*hugger), (held + hugger->position) * 0.5f + D3DXVECTOR3(0.0f, 3.0f, 0.0f), "half-way back");
  EXPECT_NEAR(hugger->puppet->get()->tilt, kLean * 0.5f, 1e-5);
  rig_->step(0.15);
  Draw();
  EXPECT_EQ(hug->state, actor_t::hug_t::finished);
  // Reaching the finished state is not the end: the puppet is checked for its own values, and the
  // hug for having left the scene, after one more step.
  rig_->step(1.0 / 60.0);
  const tovrane::puppet::implement_t& body = *hugger->puppet->get();
  ExpectNear(body.base_position, hugger->position, "back on its own point");
  EXPECT_EQ(body.holder()->facing, hugger->rest_yaw);
  EXPECT_EQ(body.holder_parameter, 0.01f);
  EXPECT_EQ(body.render_pull(), 1.0f);
  EXPECT_FALSE(hug->holder_list()) << "the hug left the scene";
  const std::weak_ptr<actor_t::hug_t> gone = hug;
  hug.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_FALSE(hugger->is_hugging());
}

TEST_F(HugTest, ATargetThatDiesLeavesTheHuggerOnItsLastPoint) {
  auto target = Add(1, 4, 5, 5);
  const auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger);
  hugger->hug(*target, true);
  Draw();
  const D3DXVECTOR3 last = Drawn(*hugger);
  rig_->make_interface().impl->erase_actor(tovrane::gameid::UNIT_ID{1});
  // The facade and the test each hold the target, so both references must go before the hug meets
  // a target that no longer exists.
  target.reset();
  rig_->step(1.0 / 60.0);
  Draw();
  ExpectNear(Drawn(*hugger), last, "the last snapshot holds");
  EXPECT_TRUE(hugger->is_hugging());
}

TEST_F(HugTest, AHugWhoseHuggerDiesLeavesTheScene) {
  const auto target = Add(1, 4, 5, 5);
  auto hugger = Add(2, 2, 3, 5);
  ASSERT_TRUE(target && hugger);
  hugger->hug(*target, true);
  const std::weak_ptr<actor_t::hug_t> hug = hugger->current_hug;
  rig_->make_interface().impl->erase_actor(tovrane::gameid::UNIT_ID{2});
  // With the hugger gone the scene is what still owns the hug, and the next step has to let it go.
  hugger.reset();
  ASSERT_FALSE(hug.expired()) << "the scene holds it";
  rig_->step(1.0 / 60.0);
  EXPECT_TRUE(hug.expired());
}

}  // namespace
