// Afterimage trails (one copy every 0.025 s of running time, at most one a frame, each fading for
// 0.3 s; none of a model) and the swing of an exchange of places.
#include "battle/presentation/commands/afterimages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/stratum/grid.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// Shorter than the 0.025 s between two copies, so at this rate not every frame leaves an
// afterimage.
constexpr double kBlurFrame = 1.0 / 60.0;

// Each test starts with a sprite as unit 1 on cell (4, 4) and a model as unit 2, since trails are
// left only by the former. Commands are pushed below the root and driven by the rig, and their
// copies are looked up among the nodes of the core's holder list.
class AfterimagesTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    sprite = Add(1, 2, 4, 4);
    model = Add(2, 1, 6, 4);
    // A failed assertion in SetUp keeps the test body from running, so the tests can use both
    // puppets without checking them again.
    ASSERT_TRUE(sprite && sprite->puppet && model && model->puppet);
  }
  template <class Command>
  std::shared_ptr<Command> Push(std::shared_ptr<Command> command) {
    // The command is returned with its own type; what the root's push gives back is a plain node,
    // through which fields such as alpha could not be read.
    rig_->facade.root()->push(command);
    return command;
  }
  // The afterimages alive in the scene, oldest first.
  std::vector<std::shared_ptr<ui::blur_t::fadeout_t>> Afterimages() {
    // The result holds strong references, so a caller that wants to see an afterimage expire must
    // let the list go before it steps on.
    std::vector<std::shared_ptr<ui::blur_t::fadeout_t>> found;
    for (const auto& node : rig_->core().holder_list())
      if (auto afterimage = std::dynamic_pointer_cast<ui::blur_t::fadeout_t>(node)) found.push_back(afterimage);
    return found;
  }

  std::shared_ptr<ui::actor_t> sprite, model;
};

TEST_F(AfterimagesTest, ABlurWhoseObjectIsGoneEndsInItsFirstFrameWithoutCopy) {
  // A default weak_ptr has already expired, which stands for an object gone before the blur began.
  // The blur still waits for its first frame to notice.
  const auto blur = Push(ui::make_blur(Facade(), UNIT_ID{1}, std::weak_ptr<const void>()));
  EXPECT_FALSE(blur->finished());
  rig_->step(kBlurFrame);
  EXPECT_TRUE(blur->finished());
  EXPECT_TRUE(Afterimages().empty());
}

TEST_F(AfterimagesTest, ABlurLeavesOneAfterimageEachFrameLongerThanItsIntervalEachGoneAfterThreeTenths) {
  // At 1/30 s each frame is longer than the 0.025 s interval, so every frame owes at least one
  // copy and the limit of one a frame makes it exactly one.
  constexpr double slow = 1.0 / 30.0;
  auto watched = std::make_shared<int>(0);
  const auto blur = Push(ui::make_blur(Facade(), UNIT_ID{1}, watched));
  rig_->step(slow);
  ASSERT_EQ(Afterimages().size(), 1u);
  const std::weak_ptr<ui::blur_t::fadeout_t> first = Afterimages().front();
  const std::weak_ptr<tovrane::puppet::puppet_t> first_copy = first.lock()->copy;
  // The copy has already faded for the frame that made it: 0.75 less a ninth of 0.75, about 0.667.
  EXPECT_DOUBLE_EQ(*first.lock()->alpha, 0.75 - 0.75 * slow / 0.3) << "the first fades from its first kBlurFrame";
  // Eight frames last about 0.267 s, less than the 0.3 s of a fade, so none has gone yet and the
  // count equals the number of frames. The three frames after the loop take the first one past its
  // end.
  for (int step = 2; step <= 8; ++step) {
    rig_->step(slow);
    EXPECT_EQ(Afterimages().size(), static_cast<std::size_t>(step));
  }
  rig_->run(3 * slow, slow);
  EXPECT_TRUE(first.expired()) << "gone after 0.3 s";
  EXPECT_TRUE(first_copy.expired()) << "its copy let go";
  // Once the object is gone the blur ends and makes no more copies, but those already in the scene
  // fade out by themselves, so 0.35 s more are enough to clear them all.
  watched.reset();
  rig_->step(slow);
  EXPECT_TRUE(blur->finished());
  rig_->run(0.35, slow);
  EXPECT_TRUE(Afterimages().empty());
}

TEST_F(AfterimagesTest, AtSixtyFramesABlurLeavesAnAfterimageEveryInterval) {
  auto watched = std::make_shared<int>(0);
  Push(ui::make_blur(Facade(), UNIT_ID{1}, watched));
  rig_->run(1.0, kBlurFrame);
  // 0.3 s of one copy every 0.025 s, never two in a frame.
  const std::size_t alive = Afterimages().size();
  // 0.3 / 0.025 is 12; one either way is allowed because copies are made and dropped only on whole
  // frames of 1/60 s.
  EXPECT_GE(alive, 11u);
  EXPECT_LE(alive, 13u);
}

TEST_F(AfterimagesTest, AnAfterimageTurnsFromGreyBlueToDarkBlueWhileItFades) {
  std::shared_ptr<tovrane::puppet::puppet_t> copy = sprite->puppet->clone();
  ASSERT_TRUE(copy);
  // Built on the stack and never pushed, so no frame drives it and look sets its state directly;
  // 1.0 is the end of the fade.
  ui::blur_t::fadeout_t afterimage(copy);
  EXPECT_EQ(*afterimage.alpha, 0.75);
  EXPECT_EQ(*afterimage.tint, (tovrane::puppet::colour_factors_t{128.0f / 255, 128.0f / 255, 1.0f, 1.0f}));
  ASSERT_TRUE(copy->get()->colour_factors());
  EXPECT_EQ(copy->get()->colour_factors()->entries.size(), 1u);
  afterimage.look(1.0);
  EXPECT_EQ(*afterimage.alpha, 0.0);
  EXPECT_EQ(*afterimage.tint, (tovrane::puppet::colour_factors_t{48.0f / 255, 48.0f / 255, 1.0f, 1.0f}));
}

TEST_F(AfterimagesTest, ABlurOfAModelEndsAtOnce) {
  // The watched object stays alive throughout, so the blur can have ended only because its figure
  // is a model.
  auto watched = std::make_shared<int>(0);
  const auto blur = Push(ui::make_blur(Facade(), UNIT_ID{2}, watched));
  rig_->step(kBlurFrame);
  EXPECT_TRUE(blur->finished());
  EXPECT_TRUE(Afterimages().empty());
}

TEST_F(AfterimagesTest, ASwapWaitsWhileItsObjectLives) {
  auto watched = std::make_shared<int>(0);
  const D3DXVECTOR3 before = sprite->puppet->get()->base_position;
  const auto swap = Push(std::make_shared<ui::swap_t>(Facade(), UNIT_ID{1}, false, tovrane::stratum::grid_fpoint{4.0f, 3.8f},
                                                      tovrane::stratum::grid_fpoint{4.0f, 4.0f}, 0.5, watched));
  rig_->run(1.0, kBlurFrame);
  EXPECT_FALSE(swap->finished());
  EXPECT_EQ(sprite->puppet->get()->base_position, before);
  // No alpha exists during the wait, so the figure is drawn unchanged until the swing begins.
  EXPECT_FALSE(swap->alpha);
  watched.reset();
  // The frame that finds the object gone already counts as swing time: 0.25 of 0.5 s, hence the
  // alpha of one half.
  rig_->step(0.25);
  ASSERT_TRUE(swap->alpha);
  EXPECT_DOUBLE_EQ(*swap->alpha, 0.5) << "fading out, half way";
  // Half round the circle of 0.2 cells: from below the centre to its side.
  const float a = std::atan2(0.2f, 0.0f);
  EXPECT_FLOAT_EQ(swap->angle_from, a);
  EXPECT_FLOAT_EQ(swap->angle_to, a - static_cast<float>(M_PI));
  // Worked out from the angle the swap itself reports, so this ties the position to the circle and
  // not to a particular pace along it.
  const D3DXVECTOR3 side = tovrane::stratum::fpoint_to_world_at_height(
      {4.0f + 0.2f * std::cos(swap->angle), 3.8f + 0.2f * std::sin(swap->angle)}, 0.0f);
  EXPECT_EQ(sprite->puppet->get()->base_position, side);
  EXPECT_EQ(sprite->base_position, ui::cell_to_world(4, 4)) << "the standing point stays";
  rig_->step(0.25);
  EXPECT_TRUE(swap->finished());
}

TEST_F(AfterimagesTest, ASwapOfNoTimeSnapsToItsEndInItsFirstFrame) {
  const auto swap = Push(std::make_shared<ui::swap_t>(Facade(), UNIT_ID{1}, true, tovrane::stratum::grid_fpoint{5.0f, 3.8f},
                                                      tovrane::stratum::grid_fpoint{5.0f, 4.0f}, 0.0,
                                                      std::weak_ptr<const void>()));
  // A duration of zero is replaced by the smallest normal double, so that it stays above zero and
  // any frame's time exceeds it.
  EXPECT_EQ(swap->duration, 2.2250738585072014e-308);
  rig_->step(kBlurFrame);
  EXPECT_TRUE(swap->finished());
  // Exact equality: the puppet lands on the cell itself, not on a point of the circle carrying
  // rounding from sine and cosine.
  EXPECT_EQ(sprite->puppet->get()->base_position, ui::cell_to_world(5, 4));
}

}  // namespace
