// Layer passes on the software device: which effects a pass draws, in which order and under
// which device states, and that the states and the world transform come back.
#include <memory>
#include <vector>

#include "core/core_device_fixture.h"
#include "effect/recording_effect.h"
#include "effect/view/effect_view.h"

using tovrane::DrawEffectLayer;
using tovrane::EffectView;
using tovrane::UpdateAllEffects;

namespace {

// A test makes effects with Make, starts them with Start, and runs DrawEffectLayer. Each effect's
// draw hook then appends to drawn_, so the list shows both the order of the draws and the colour
// operation in force at each one.
class EffectLayersTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    ResetEffectRuntime();
    CreateDevice(64, 32);
  }
  // The effects are deleted and counted before the base fixture is torn down, since their hooks
  // use this fixture and its device.
  void TearDown() override {
    ResetEffectRuntime();
    EXPECT_EQ(RecordingEffect::live, 0);
    D3DAppTest::TearDown();
  }

  // A started effect that notes its name and the stage-0 colour operation when drawn.
  RecordingEffect* Make(const char name, const std::int32_t layer, const std::uint32_t draw_mask = 1) {
    auto* const effect = new RecordingEffect(layer, 1, 0.0, 1, draw_mask);
    // The state is read inside the draw, because the pass puts it back afterwards and a later look
    // would miss it.
    effect->on_draw = [this, name](RecordingEffect&) {
      DWORD op = 0;
      Device()->GetTextureStageState(0, D3DTSS_COLOROP, &op);
      drawn_.push_back({name, op});
    };
    return effect;
  }
  // A step of 0 marks effects as started without moving their clocks; a layer pass skips those not
  // yet started.
  static void Start() { UpdateAllEffects(0.0); }

  struct Drawn {
    char name;
    DWORD color_op;
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> drawn_;
};

// Layer 3 has its turn inside the layer 2 pass even when layer 2 has nothing to draw. The layer 4
// pass, equally empty, must not draw it.
TEST_F(EffectLayersTest, LayerTwoPassDrawsLayerThreeWhenLayerTwoIsEmpty) {
  Make('a', 3);
  Start();
  DrawEffectLayer(2, 0xFFFFFFFFu);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].name, 'a');
  drawn_.clear();
  DrawEffectLayer(4, 0xFFFFFFFFu);  // an empty layer without layer 3 inside
  EXPECT_TRUE(drawn_.empty());
}

// Both draws of layer 1 use MODULATE, while layer 4 is drawn first with MODULATE2X and then with
// MODULATE.
TEST_F(EffectLayersTest, LayersOneAndFourDrawTwice) {
  Make('a', 1);
  Make('b', 4);
  Start();
  DrawEffectLayer(1, 0xFFFFFFFFu);
  DrawEffectLayer(4, 0xFFFFFFFFu);
  const std::vector<Drawn> expected{{'a', D3DTOP_MODULATE}, {'a', D3DTOP_MODULATE}, {'b', D3DTOP_MODULATE2X},
                                    {'b', D3DTOP_MODULATE}};
  EXPECT_EQ(drawn_, expected);
}

// The layer 5 pass also takes in layer 3, and sets the colour operation back to MODULATE before it
// does. EffectView::Valid() must read 0 once the pass is over.
TEST_F(EffectLayersTest, LayerFiveDrawsUnderModulateTwiceThenLayerThreeNormally) {
  Make('c', 3);
  Make('f', 5);
  Start();
  DrawEffectLayer(5, 0xFFFFFFFFu);
  const std::vector<Drawn> expected{{'f', D3DTOP_MODULATE2X}, {'c', D3DTOP_MODULATE}};
  EXPECT_EQ(drawn_, expected);
  EXPECT_EQ(EffectView::Valid(), 0);
}

// The hooks note the states each pass sets, and the snapshot shows that both passes undo them.
// Lighting is turned on first, so the FALSE seen on layer 7 can only come from the pass.
TEST_F(EffectLayersTest, LayersZeroAndSevenSetTheirStatesAndPutThemBack) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
  ASSERT_EQ(tovrane::D3D_SetTransform(D3DTS_WORLD, &world), D3D_OK);
  Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
  std::vector<DWORD> seen;
  // Values are appended in the order they are read, so the expected list holds the six of layer 0
  // first and then the three of layer 7.
  auto read = [&seen](const D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    Device()->GetRenderState(state, &value);
    seen.push_back(value);
  };
  RecordingEffect* const zero = Make('z', 0);
  // Replaces the hook that Make installed, so this effect adds nothing to drawn_.
  zero->on_draw = [&](RecordingEffect&) {
    for (const auto state : {D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
                             D3DRS_SRCBLEND, D3DRS_DESTBLEND})
      read(state);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 9.0f, 9.0f, 9.0f);
    tovrane::D3D_SetTransform(D3DTS_WORLD, &moved);  // an effect may place its own geometry
  };
  RecordingEffect* const seven = Make('s', 7);
  seven->on_draw = [&](RecordingEffect&) {
    for (const auto state : {D3DRS_SPECULARENABLE, D3DRS_FOGENABLE, D3DRS_LIGHTING}) read(state);
  };
  Start();
  // Taken after the test's own state changes, so the comparison covers only what the two passes
  // do.
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  DrawEffectLayer(0, 0xFFFFFFFFu);
  DrawEffectLayer(7, 0xFFFFFFFFu);
  const std::vector<DWORD> expected{8, D3DCMP_GREATEREQUAL, TRUE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                    FALSE, FALSE, FALSE};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
  D3DXMATRIX after;
  Device()->GetTransform(D3DTS_WORLD, &after);
  EXPECT_EQ(after, world);
  // The application's copy of the world matrix must come back along with the device's.
  EXPECT_EQ(App().world, world);
}

// Of the four effects only 'v' passes every check: 'm' has draw mask 2, and 2 & 1 is 0; 'd' still
// waits at clock -1, as the step of 0 does not shorten its delay; 'u' has had no update.
TEST_F(EffectLayersTest, MasksDelaysAndUnstartedEffectsHideAnEffect) {
  Make('m', 16, 2);
  Make('d', 16)->clock = -1.0;
  Make('v', 16);
  Start();
  Make('u', 16);  // registered after the update: not started yet
  DrawEffectLayer(16, 1);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].name, 'v');
}

}  // namespace
