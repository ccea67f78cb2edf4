// The spawners through the factory, watched by the effect probe: the shock ring of id 320 with its
// colours, size and life and its two sounds, and the glow and ball rings of ids 139, 172 and 505.
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/models/effect_model.h"
#include "effect/particles/vertex_manager.h"
#include "effect/runtime/effect_table.h"
#include "effectview/probe.h"
#include "tools/effectview/probe_fixture.h"

namespace spawner_makers_test {

// Requests effects from the factory and checks what exists at the moment of creation, with no
// update run in between. Each test constructs its recorder before making the request, so that the
// creation lands in the recorder's frame 0, and expects the factory to hand back null. The effects
// are then looked up in the shared effect table or through their layer's particle manager, which
// relies on the fixture starting each test with a clean state.
class SpawnerMakersTest : public EffectProbeTest {
 protected:
  static tovrane::EffectRequest Request(const int id, const float scale) {
    tovrane::EffectRequest request;
    request.id = id;
    request.position = {0.0f, 1.0f, 0.0f};
    request.scale = scale;
    return request;
  }
};

TEST_F(SpawnerMakersTest, Id320IsTheShockRingOfTheThunderBombScaledByTheRequest) {
  effectview::EffectProbeRecorder recorder;
  EXPECT_EQ(tovrane::CreateEffectById(Request(320, 1.5f)), nullptr);
  const effectview::ProbeFrame& made = recorder.LastFrame();
  // The whole block is compared as text, so an extra effect, mesh or sound, or a different order
  // of the two sounds, fails here too.
  EXPECT_EQ(effectview::FormatFrame(made, effectview::LiveEffects()),
            "frame 0 t=0.0000\n"
            "  live CEffectModel layer 5 clock 0.0000\n"
            "  mesh ring 32x1 built\n"
            "  sound ef70z2 100% delay 0.000 volume 10000\n"
            "  sound ef933 100% delay 0.000 volume 10000\n");
  // Slot 0 is the ring because it is the only live effect. The cast gives null for another type,
  // and the assertion then stops the test before the reads below.
  const auto* ring = dynamic_cast<const tovrane::CEffectModel*>(tovrane::EffectTable::Instance().entries.at(0));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->start.top_color, 0x00969632u);
  EXPECT_EQ(ring->start.bottom_color, 0xFFC85032u);
  EXPECT_FLOAT_EQ(ring->scale_channel.x1[0], 30.0f);  // 20 x the scale
  EXPECT_FLOAT_EQ(ring->scale_channel.x1[2], 30.0f);
  EXPECT_FLOAT_EQ(ring->start.uv[3], 1.0f);
  EXPECT_DOUBLE_EQ(ring->life, 0.8);
  EXPECT_EQ(ring->start.position, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(ring->face_camera, 1);
}

// Texture and layer together form the key of the particle counts; the layer also selects the
// manager whose first particle is checked.
struct RowCase {
  int id;
  std::string texture;
  std::int32_t layer;
  int count;
  std::uint32_t colour;
};

class SpawnerRowTest : public SpawnerMakersTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SpawnerRowTest, MakesItsParticlesInTheRowsColour) {
  const RowCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  EXPECT_EQ(tovrane::CreateEffectById(Request(c.id, 2.0f)), nullptr);
  const effectview::ProbeLog log = recorder.Log();
  const auto counts = log.ParticleCounts(0);
  // Stops the test on a missing key, since at() below would throw.
  ASSERT_TRUE(counts.contains({c.texture, c.layer})) << c.id;
  EXPECT_EQ(counts.at({c.texture, c.layer}), c.count);
  EXPECT_EQ(log.RefusedParticles(), 0);
  const tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(c.layer);
  ASSERT_NE(manager, nullptr);
  // Only the first particle's colour is compared.
  EXPECT_EQ(manager->Particles().front()->start.color, c.colour);
  for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    if (effect != nullptr) EXPECT_NE(effectview::EffectTypeName(*effect), "efEffect::CSmokeTest");
  }
}

// The id alone makes the test name, such as Id172, so it must not repeat among the rows.
INSTANTIATE_TEST_SUITE_P(Rows, SpawnerRowTest,
                         ::testing::Values(RowCase{139, "smoke", 2, 2, 0xa0f0f0f0u},
                                           RowCase{172, "ball_03", 5, 17, 0xc8c86432u},
                                           RowCase{505, "ball_03", 5, 17, 0xc86464c8u}),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace spawner_makers_test
