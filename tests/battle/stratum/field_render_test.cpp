// The project's stage drawn by the real field renderer under a scene's 3D part: the part's
// render nodes are drawn at the field's hook stages, after the field's own opaque lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "battle/stratum/field_stage_scene.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/hand_map.h"
#include "core/scene3d/has_3d.h"
#include "core/scene3d/render_state.h"
#include "data/config/bt_config.h"
#include "data/stratum/room_records.h"
#include "device/objects/object_fixture.h"
#include "field/service/field_scene_service.h"

namespace field_render_test {

using namespace tovrane;
using namespace tovrane::stratum;

namespace {

using tovrane::core::has_3d_t;

class scene_3d_t : public has_3d_t {};

// Records the layers it is drawn in and how many draw calls the device had made by then.
class counting_node_t : public render::node_t {
 public:
  void render(const render::state_t& state) override {
    layers.push_back(state.layer);
    draws_before.push_back(platform::test::RecordedDraws().size());
  }
  std::vector<std::int32_t> layers;
  std::vector<std::size_t> draws_before;
};

class FieldRenderOfTheStage : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    saved_state_ = global_xorshift128();
    Reset();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / "mesh" / "map";
    std::filesystem::copy(built, program() / "mesh" / "map", std::filesystem::copy_options::recursive);
    field::InstallFieldScene();
  }
  void TearDown() override {
    field::RemoveFieldScene();
    platform::test::RecordDraws(false);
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

  test_support::GridGlobalsGuard grid_;
  floor_holder_t holder_;
  xorshift128_t saved_state_{};
};

TEST_F(FieldRenderOfTheStage, TheRenderNodesAreDrawnAtTheFieldsStages) {
  const xorshift128_t seed{1, 2, 3, 4};
  ASSERT_TRUE(make_rogue_generator(holder_, &seed, nullptr, nullptr, 0, 1, nullptr));
  {
    field_stage_scene_t stage;
    scene_3d_t scene;
    ASSERT_TRUE(scene.part().load_field([&](has_3d_t::context_t& context, auto&, auto&) {
      if (!stage_files(*holder_.floor, stage, &seed, 0, "grotto\\grotto")) return false;
      context.loaded = stage.settings;
      return true;
    }));
    ASSERT_FALSE(stage.placed().empty());
    const auto node = std::make_shared<counting_node_t>();
    scene.part().render_nodes().add(node);
    platform::test::RecordDraws(true);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    scene.draw([] {}, [](has_3d_t::LAYER) {});
    device_->EndScene();
    // Ground at stage 1, multiply at 6, subtract at 14, alpha at 9, add at 13, the late layers at 15.
    EXPECT_EQ(node->layers, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_FALSE(node->draws_before.empty());
    EXPECT_GT(node->draws_before[0], 10u) << "the floor's opaque models were drawn before the ground layer";
  }
}

}  // namespace

}  // namespace field_render_test
