// The rig's act play as the battle runs it: the input waits for the action until 0.2 s after its
// last moment, the walker's gauge falls at moment 4, and the walker is gone once it has died.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "battle/act/motion/motion.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/draw/screen_transform.h"
#include "presentation_rig/plays.h"

namespace act_play_test {

namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

constexpr double kPlayStep = 1.0 / 64.0;

class ActPlay : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // The game's own tables and the floor's dressing, as the game ships them.
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    for (const char* table : {"data/btActor.dat", "data/btSingly.dat", "data/btImage.dat"})
      std::filesystem::copy_file(built / table, program() / table, options);
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    ResetTables();
  }
  void TearDown() override {
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    tovrane::battle::act::test::reset_motions();
    ActorTest::TearDown();
  }
  // Steps until `holds` is true (at most 4 s); the play's clock then, or -1.
  template <class Holds>
  double When(Holds holds) {
    for (double passed = 0.0; passed < 4.0; passed += kPlayStep) {
      if (holds()) return clock;
      rig_->step(kPlayStep);
      clock += kPlayStep;
    }
    return -1.0;
  }
  std::int32_t WalkerGauge() {
    const auto actor = rig_->facade.impl->find_actor(UNIT_ID{2});
    if (!actor || !actor->footer_overlay || !actor->footer_overlay->hp) return -1;
    return actor->footer_overlay->hp->value.target;
  }

  double clock = 0.0;
};

TEST_F(ActPlay, TheInputWaitsUntilAfterTheLastMomentAndTheWalkerFallsAndGoes) {
  tovrane::core::test::ResetScreenTransform();
  rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, 320, 180);
  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  ASSERT_GT(presentation_rig::start_play("act", *rig_), 0.0);
  rig_->step(kPlayStep);
  clock += kPlayStep;
  EXPECT_TRUE(rig_->core().is_waiting());
  EXPECT_NEAR(When([&] { return WalkerGauge() == 0; }), 0.9, 2 * kPlayStep);
  EXPECT_NEAR(When([&] { return !rig_->core().is_waiting(); }), 1.4, 2 * kPlayStep);
  EXPECT_GT(When([&] { return rig_->facade.impl->find_actor(UNIT_ID{2}) == nullptr; }), 1.2);
  EXPECT_NE(rig_->facade.impl->find_actor(UNIT_ID{1}), nullptr);
}

}  // namespace act_play_test
