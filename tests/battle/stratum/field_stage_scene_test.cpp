// The project's own stage dressed over field maps: the default floor of key 1 built from one
// seed, its environment read, every piece the stage files ask for loaded from the shipped grotto
// models without a material-text error, and the water on its list with its frames.
#include "battle/stratum/field_stage_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/hand_map.h"
#include "data/config/bt_config.h"
#include "data/stratum/room_records.h"
#include "device/objects/object_fixture.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "tlib/sys/log.h"

namespace field_stage_scene_test {

using namespace tovrane;
using namespace tovrane::stratum;

namespace {

// Counts what it is asked to place and places nothing.
class counting_scene : public stage_scene_t {
 public:
  bool load_settings(const char16_t*) override { return true; }
  bool place_model(const char16_t*, const D3DXVECTOR3&) override { return ++placed, true; }
  std::size_t placed = 0;
};

class GrottoStage : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    saved_state_ = global_xorshift128();
    Reset();
    SetLogSwitch(1);
    // The stage as the build ships it beside the program.
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / "mesh" / "map";
    std::filesystem::copy(built, program() / "mesh" / "map", std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    holder_.floor.reset();
    Reset();
    global_xorshift128() = saved_state_;
    ObjectTest::TearDown();
  }
  static void Reset() {
    master_table<roominf_t>().reset();
    master_table<fieldinf_t>().reset();
    reset_field_default();
    btconfig_unload();
  }
  bool Dress(stage_scene_t& scene) {
    const xorshift128_t seed{1, 2, 3, 4};
    return stage_files(*holder_.floor, scene, &seed, 1, "grotto\\grotto");
  }

  test_support::GridGlobalsGuard grid_;
  floor_holder_t holder_;
  xorshift128_t saved_state_{};
};

TEST_F(GrottoStage, DressesTheDefaultFloorWithEveryShippedModel) {
  const xorshift128_t seed{1, 2, 3, 4};
  ASSERT_TRUE(make_rogue_generator(holder_, &seed, nullptr, nullptr, 0, 1, nullptr));
  counting_scene counted;
  EXPECT_TRUE(Dress(counted));
  ASSERT_GT(counted.placed, 0u);
  {
    field_stage_scene_t scene;
    EXPECT_TRUE(Dress(scene));
    EXPECT_EQ(scene.placed().size(), counted.placed);
    EXPECT_TRUE(scene.settings.fog != 0) << "grotto_env.txt was read";
    EXPECT_NEAR(scene.settings.perspective.fov, 30.0f * D3DX_PI / 180.0f, 1e-5f);
    EXPECT_EQ(log_.Text().find(u"error"), std::u16string::npos) << "no material text or model failed";
    const FieldSubset* water = nullptr;
    for (const field_stage_scene_t::placed_t& placed : scene.placed()) {
      if (placed.model->object()->path.find(u"grotto_water01a") == std::u16string::npos) continue;
      water = &FieldDataOf(FirstContainer(placed.model->object()))->subsets.at(0);
      break;
    }
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->blend, 9);
    EXPECT_NE(water->flags & MATEXT_WATER, 0u);
    ASSERT_EQ(water->extension->anime_frames.size(), 4u);
    for (const D3DTexture* const frame : water->extension->anime_frames) EXPECT_NE(frame, nullptr);
  }
  EXPECT_TRUE(LiveFieldMaps().empty());
  EXPECT_TRUE(LiveModels().empty());
}

}  // namespace

}  // namespace field_stage_scene_test
