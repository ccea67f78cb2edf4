// The pose callbacks: the pose keep list, the watched motion request and its watcher, the dead
// pose kept for the actor's life, the scale, the face and the end of a direct play.
#include "battle/presentation/callbacks/pose_callbacks.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/presentation/actor/actor_fixture.h"
#include "core/services/general_holders.h"
#include "puppet/animation/player.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

constexpr UNIT_ID lancer{1};
constexpr std::int32_t motion_dead = 7;

class PoseCallbacksTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    Facade(presentation_rig::rig_t::form_t::full);  // the model and its animations load with a device
    actor = Add(1, 1, 2, 2);
    ASSERT_TRUE(actor && actor->puppet);
  }
  void TearDown() override {
    actor.reset();  // before the scene and its device go
    ActorTest::TearDown();
  }
  void Run(std::shared_ptr<tovrane::driver::node_t> command) { rig_->facade.root()->push(std::move(command)); }
  int Watchers() const {
    int count = 0;
    for (const auto& node : rig_->core().holder_list())
      count += dynamic_cast<tovrane::general::watcher_1_t*>(node.get()) != nullptr ? 1 : 0;
    return count;
  }
  tovrane::puppet::implement_t& Figure() const { return *actor->puppet->get(); }

  std::shared_ptr<ui::actor_t> actor;
};

TEST_F(PoseCallbacksTest, AnEmptyAnimationStillReplacesThePoseKeepList) {
  auto old_pose = std::make_shared<int>(1);
  actor->pose_keep.push_back(old_pose);
  const std::weak_ptr<int> old_watch = old_pose;
  old_pose.reset();
  auto keep = std::make_shared<int>(2);
  Run(rig_->facade.play_animation(lancer, {}, false, keep, -1, 0, 0.0));
  EXPECT_TRUE(old_watch.expired());
  ASSERT_EQ(actor->pose_keep.size(), 1u);
  EXPECT_EQ(actor->pose_keep.front(), keep);
  ASSERT_NE(Figure().player(), nullptr);
  EXPECT_FALSE(Figure().player()->direct);
}

TEST_F(PoseCallbacksTest, WatchingCodeZeroOrAnExpiredTokenPlaysNothingButReplacesThePose) {
  actor->pose_keep.push_back(std::make_shared<int>(0));
  const auto token = std::make_shared<int>(0);
  Run(rig_->facade.animate_and_watch(lancer, 0, token, nullptr, false));
  EXPECT_EQ(Watchers(), 0);
  EXPECT_TRUE(actor->pose_keep.empty());

  auto gone = std::make_shared<int>(0);
  auto command = rig_->facade.animate_and_watch(lancer, motion_dead, gone, nullptr, false);
  gone.reset();
  Run(command);
  EXPECT_EQ(Watchers(), 0);
}

TEST_F(PoseCallbacksTest, TheDeadPoseIsRequestedForAsLongAsTheActorLives) {
  // The dying order: the motion watched by a fresh token that the actor keeps for its life.
  auto token = std::make_shared<int>(0);
  Run(rig_->facade.animate_and_watch(lancer, motion_dead, token, nullptr, false));
  Run(rig_->facade.keep_alive(lancer, token));
  const std::weak_ptr<int> watched = token;
  token.reset();
  ASSERT_EQ(Watchers(), 1);
  rig_->step(0.125);
  ASSERT_NE(Figure().current_request(), nullptr);
  EXPECT_EQ(Figure().current_request()->key, tovrane::string_t("DEAD"));
  const std::weak_ptr<tovrane::puppet::implement_t::passive_t> request = Figure().current_request();

  Facade().erase_actor(lancer);
  actor.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_FALSE(request.expired());  // until the watcher's next running frame
  rig_->step(0.125);
  EXPECT_TRUE(request.expired());
  EXPECT_EQ(Watchers(), 0);
}

TEST_F(PoseCallbacksTest, ATokenExpiringInAFrameThatDoesNotRunIsNoticedOneRunningFrameLater) {
  auto token = std::make_shared<int>(0);
  Run(rig_->facade.animate_and_watch(lancer, motion_dead, token, nullptr, true));
  auto modal = std::make_shared<int>(0);  // while it lives, the scene's frames do not run
  rig_->core().shared_state().modal_lock = modal;
  token.reset();
  rig_->step(0.125);
  EXPECT_EQ(Watchers(), 1);
  modal.reset();
  rig_->step(0.125);
  EXPECT_EQ(Watchers(), 0);
}

TEST_F(PoseCallbacksTest, ThePuppetEventEndsADirectPlayAndLeavesTheRequestsAlone) {
  actor->set_motion(motion_dead, true, false);
  Run(rig_->facade.play_animation_switched(lancer, tovrane::string_t("DAMAGE"), -1, false, 0.0, nullptr));
  ASSERT_NE(Figure().player(), nullptr);
  EXPECT_TRUE(Figure().player()->direct);
  Run(ui::make_puppet_event_callback(Facade(), lancer));
  ASSERT_NE(Figure().player(), nullptr);
  EXPECT_FALSE(Figure().player()->direct);
  ASSERT_NE(Figure().current_request(), nullptr);
  EXPECT_EQ(Figure().current_request()->key, tovrane::string_t("DEAD"));
  // Without a direct play the event changes nothing.
  const auto* const player = Figure().player();
  Run(ui::make_puppet_event_callback(Facade(), lancer));
  EXPECT_EQ(Figure().player(), player);
}

TEST_F(PoseCallbacksTest, TheScaleFaceAndPassiveCallbacksReachTheActor) {
  Run(ui::make_scale_callback(Facade(), lancer, 2.0f, 0.0));
  EXPECT_EQ(actor->base_scale_factor, 2.0f);
  Run(ui::make_change_face_callback(Facade(), lancer, 2));
  ASSERT_NE(Figure().face_table(), nullptr);  // the lancer has faces
  EXPECT_TRUE(actor->face);
  Run(rig_->facade.set_passive(lancer, motion_dead, true, false));
  ASSERT_TRUE(actor->motion_requests);
  EXPECT_TRUE(actor->motion_requests->contains(motion_dead));
  // A unit without an actor: nothing happens.
  Run(rig_->facade.keep_alive(UNIT_ID{9}, std::make_shared<int>(0)));
}

}  // namespace
