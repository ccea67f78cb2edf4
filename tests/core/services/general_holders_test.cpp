// General holders: time that counts only in running steps, watchers of expired objects, and the
// release of everything held when the scene ends.
#include "core/services/general_holders.h"

#include <gtest/gtest.h>

#include "core/scene/scene_fixture.h"

namespace {

// Each test moves its object into a holder and keeps a weak pointer to it, so expiry shows the
// moment at which the holder let go. Holders are made with the core as first argument and the
// result is dropped: the core's own list keeps them alive.
class GeneralHoldersTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    core_ = MakeCore();
    core_->advance(&process_, false, 0.01);  // the first step runs without time
  }
  // Steps until the object is released; the number of steps taken (0 when never within 10).
  int StepsUntilReleased(const std::weak_ptr<int>& watch, const double step) {
    // The check follows the step, so 1 means that the very first step released the object.
    for (int taken = 1; taken <= 10; ++taken) {
      core_->advance(&process_, false, step);
      if (watch.expired()) return taken;
    }
    return 0;
  }

  test_process_t process_{"Scene"};
  std::shared_ptr<tovrane::core::core_t> core_;
};

TEST_F(GeneralHoldersTest, ZeroSecondsReleaseAtTheFirstRunningStep) {
  std::weak_ptr<int> watch;
  {
    auto object = std::make_shared<int>(1);
    watch = object;
    tovrane::pre_shared::make<tovrane::general::unsell_t>(*core_, 0.0, std::move(object));
  }
  // The block has ended and the object still lives, so the core's list owns the holder.
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(StepsUntilReleased(watch, 0.2), 1);
  EXPECT_TRUE(core_->holder_list().size() == 2u);  // only the letterbox and the restore node remain
}

// The elapsed time runs 0.2, 0.4, 0.6, and the third step is the first to reach 0.5.
TEST_F(GeneralHoldersTest, HalfASecondInStepsOfAFifthReleasesAtTheThird) {
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = object;
  tovrane::pre_shared::make<tovrane::general::unsell_t>(*core_, 0.5, std::move(object));
  EXPECT_EQ(StepsUntilReleased(watch, 0.2), 3);
}

TEST_F(GeneralHoldersTest, NoTimePassesWhileTheSceneDoesNotRun) {
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = object;
  tovrane::pre_shared::make<tovrane::general::unsell_t>(*core_, 0.0, std::move(object));
  // With zero seconds to wait, one running step would be enough; ten steps that release nothing
  // show that a stopped scene does not count at all.
  process_.alive = 0;
  EXPECT_EQ(StepsUntilReleased(watch, 0.2), 0);
  process_.alive = 1;
  EXPECT_EQ(StepsUntilReleased(watch, 0.2), 1);
}

TEST_F(GeneralHoldersTest, AWatcherReleasesWhenTheWatchedObjectIsGone) {
  auto watched = std::make_shared<int>(2);
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = object;
  tovrane::pre_shared::make<tovrane::general::watcher_1_t>(*core_, std::weak_ptr<const void>(watched),
                                                           std::move(object));
  // A step with the watched object alive must keep the held one; after the reset, a single step
  // lets it go.
  core_->advance(&process_, false, 0.1);
  EXPECT_FALSE(watch.expired());
  watched.reset();
  EXPECT_EQ(StepsUntilReleased(watch, 0.1), 1);
}

// An empty weak pointer reports itself expired from the start, so it is treated like an object
// that has already gone.
TEST_F(GeneralHoldersTest, AWatcherOfNothingReleasesAtTheFirstRunningStep) {
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = object;
  tovrane::pre_shared::make<tovrane::general::watcher_1_t>(*core_, std::weak_ptr<const void>(), std::move(object));
  EXPECT_EQ(StepsUntilReleased(watch, 0.1), 1);
}

TEST_F(GeneralHoldersTest, DestroyingTheSceneReleasesEveryHeldObject) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  const std::weak_ptr<int> watch_a = a, watch_b = b;
  tovrane::pre_shared::make<tovrane::general::unsell_t>(*core_, 100.0, std::move(a));
  // This watcher watches the very core that holds it. The reference is weak, so it forms no cycle
  // and the reset can destroy the core. Neither holder was due: 100 seconds had not passed and the
  // core was still alive.
  tovrane::pre_shared::make<tovrane::general::watcher_1_t>(*core_, std::weak_ptr<const void>(core_), std::move(b));
  core_.reset();
  EXPECT_TRUE(watch_a.expired());
  EXPECT_TRUE(watch_b.expired());
}

}  // namespace
