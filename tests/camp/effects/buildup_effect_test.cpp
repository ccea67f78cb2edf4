// The build-up effect: its sounds in the dungeon, the two rising columns (the effect library's
// stat-up columns) and the effect holder in the camp, and the holder's life.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "camp/camp_fixture.h"
#include "camp/effects/buildup_effect.h"
#include "camp/effects/solid_flash.h"
#include "camp/system/holder3d.h"
#include "data/bridge/camp_io.h"
#include "camp/system/system.h"
#include "core/sound/sound_recorder.h"
#include "effect/classes/hits/stat_up_columns.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"

namespace buildup_effect_test {
namespace {

namespace camp = tovrane::camp;
namespace ef = tovrane::efEffect;

// The list is a function-local static handed out by reference, so the plain function record_upper
// and the tests share one list. It outlives a single test, which is why SetUp empties it.
std::vector<ef::FactoryArgs>& made_uppers() {
  static std::vector<ef::FactoryArgs> made;
  return made;
}

// Stands in for the library's maker: it copies the arguments and returns null, so tests that use
// it check what was asked for, not a living effect.
tovrane::CEffect* record_upper(const tovrane::EffectRequest&, const ef::FactoryArgs& args) {
  made_uppers().push_back(args);
  return nullptr;
}

class dungeon_io_t final : public camp::camp_io_t {
 public:
  bool in_dungeon() override { return true; }
};

// Builds a frame of a camp that is not paused: frame_time and delta carry the same number of
// seconds.
tovrane::advancer::state_t Frame(const double seconds) {
  tovrane::advancer::state_t state;
  state.running = true;
  state.frame_time = seconds;
  state.delta = seconds;
  return state;
}

// Each test begins with the recorder in place of the real column maker. A test that wants real
// columns has to put the library's makers back itself.
class BuildupEffectTest : public camp_test::CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    made_uppers().clear();
    ef::RegisterEffectMaker("efEffect::CUpper", record_upper);
  }
  void TearDown() override {
    ef::test::ResetEffectMakers();
    CampTest::TearDown();
  }
  // The expectation here is not fatal, so a failed start still returns. Callers must therefore
  // check the pointer with ASSERT_NE before they dereference it.
  std::shared_ptr<camp::system_t> Start(std::shared_ptr<camp::io_t> io) {
    EXPECT_EQ(camp::start_camp_process(std::move(io), std::make_shared<camp_test::test_facility_t>()), 1);
    return camp::current_camp_system();
  }
  static std::size_t Flashes(camp::system_t& system) {
    std::size_t count = 0;
    for (const auto& node : system.holder_list()) count += std::dynamic_pointer_cast<camp::solid_flash_t>(node) ? 1 : 0;
    return count;
  }

  tovrane::core::test::RecordSoundPlays sounds_;
};

TEST_F(BuildupEffectTest, TheDungeonHearsItsSoundsAndSeesTheFlash) {
  const auto system = Start(std::make_shared<dungeon_io_t>());
  ASSERT_NE(system, nullptr);
  // Drops whatever was recorded while the camp started, because the comparison below is exact in
  // both content and order.
  sounds_.effects.clear();
  camp::play_buildup_effect(*system);
  EXPECT_EQ(sounds_.effects, (std::vector<std::u16string>{u"ef064", u"ef109", u"ef802"}));
  EXPECT_EQ(Flashes(*system), 1u);
  // In the dungeon the effect consists of sounds and a flash only: no column is requested and no
  // holder is made.
  EXPECT_TRUE(made_uppers().empty());
  EXPECT_EQ(camp::current_effects(), nullptr);
}

TEST_F(BuildupEffectTest, TheCampRaisesTwoColumnsInOneHolder) {
  const auto system = Start(std::make_shared<camp::camp_io_t>());
  ASSERT_NE(system, nullptr);
  camp::play_buildup_effect(*system);
  camp::play_buildup_effect(*system);
  // Two plays ask for two columns each, so 2 x 2 = 4 requests. The flashes add up in the same way
  // to 2, while both plays share one holder.
  ASSERT_EQ(made_uppers().size(), 4u);
  // The two colours differ only in their third byte, 0x32 against 0x50, so these lines also pin
  // the order in which the columns are requested.
  EXPECT_EQ(made_uppers()[0].colours[0], 0xc8c83232u);
  EXPECT_EQ(made_uppers()[1].colours[0], 0xc8c85032u);
  for (const ef::FactoryArgs& args : made_uppers()) {
    EXPECT_EQ(args.numbers[0], 1.0f);
    EXPECT_EQ(args.integers[0], 1);
    EXPECT_EQ(args.integers[1], 5);
    // The size is compared with the first request rather than with a fixed number: what matters
    // here is that the columns match.
    EXPECT_EQ(args.sizes[0], made_uppers()[0].sizes[0]);
    EXPECT_TRUE(std::isfinite(args.position.x) && std::isfinite(args.position.y) && std::isfinite(args.position.z));
  }
  EXPECT_EQ(Flashes(*system), 2u);
  std::size_t holders = 0;
  for (const auto& node : system->holder_list()) holders += std::dynamic_pointer_cast<camp::effects_t>(node) ? 1 : 0;
  EXPECT_EQ(holders, 1u);
}

TEST_F(BuildupEffectTest, TheCampsColumnsAreTheEffectLibrarysStatUpColumns) {
  ef::test::ResetEffectMakers();  // the library's own maker in place of the recorder
  const auto system = Start(std::make_shared<camp::camp_io_t>());
  ASSERT_NE(system, nullptr);
  camp::play_buildup_effect(*system);
  std::vector<ef::CUpper*> columns;
  for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    if (auto* const column = dynamic_cast<ef::CUpper*>(effect)) columns.push_back(column);
  }
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0]->colour, 0xc8c83232u);
  EXPECT_EQ(columns[1]->colour, 0xc8c85032u);
  for (const ef::CUpper* column : columns) {
    EXPECT_EQ(column->particle_layer, 5);
    EXPECT_FLOAT_EQ(column->height, 1.0f);
    EXPECT_GT(column->size, 0.0f);
  }
  // The makers were real in this test, so the effects stand in the shared table and would
  // otherwise be found there by later tests.
  tovrane::ClearAllEffects();
}

TEST_F(BuildupEffectTest, ACampWithA3DSceneRaisesTheColumnsInTheOverlaySpace) {
  tovrane::camp::install_camp_system();
  auto bridge = std::make_shared<camp::camp_io_t>();
  const auto system = Start(bridge);
  ASSERT_NE(system, nullptr);
  ASSERT_NE(bridge->scene_3d(), nullptr);
  camp::play_buildup_effect(*system);
  // The maker hook belongs to no fixture, so it is emptied here, ahead of the next fatal check,
  // which could leave the test early.
  tovrane::camp::set_make_camp_io_holder3d({});
  ASSERT_EQ(made_uppers().size(), 2u);
  // The screen point unprojected at depth 0.9 through the overlay viewport and identities.
  EXPECT_NEAR(made_uppers()[0].position.z, 0.9f, 1e-4f);
  EXPECT_EQ(made_uppers()[0].position, made_uppers()[1].position);
  EXPECT_EQ(camp::current_effects(), nullptr) << "the 3D scene draws the effects";
}

TEST_F(BuildupEffectTest, TheHolderStaysWhileEffectsLiveAndThenEndsItself) {
  const auto system = Start(std::make_shared<camp::camp_io_t>());
  ASSERT_NE(system, nullptr);
  std::shared_ptr<camp::effects_t> holder = camp::make_effects(*system, 10.0);
  ASSERT_NE(holder, nullptr);
  // The second request returns the existing holder, and its shorter time of 2 seconds does not
  // replace the 10 that are already running.
  EXPECT_EQ(camp::make_effects(*system, 2.0), holder) << "one at a time";
  EXPECT_EQ(holder->time_to_live, 10.0);
  std::vector<tovrane::CEffect*>& entries = tovrane::EffectTable::Instance().entries;
  const std::vector<tovrane::CEffect*> saved = entries;
  alignas(8) static unsigned char stand[64];
  entries.push_back(reinterpret_cast<tovrane::CEffect*>(stand));  // a live effect, only counted
  // 10.5 seconds use up the 10 the holder had. Since the table is not empty, the holder gets a
  // fresh 1.0 second instead of ending, and the overrun of 0.5 is not subtracted from it.
  system->advance_list().advance(Frame(10.5));
  EXPECT_NE(holder->holder_list(), nullptr) << "one more second while effects are active";
  EXPECT_DOUBLE_EQ(holder->time_to_live, 1.0);
  entries = saved;
  system->advance_list().advance(Frame(1.5));
  EXPECT_EQ(holder->holder_list(), nullptr);
  // The test's own pointer is the last one keeping the object alive. Only after it is dropped can
  // current_effects answer null.
  holder.reset();
  EXPECT_EQ(camp::current_effects(), nullptr);
}

}  // namespace
}  // namespace buildup_effect_test
