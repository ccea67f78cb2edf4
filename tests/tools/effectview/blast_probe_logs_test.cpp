// The charge of id 6 with its concentrate bursts, and the smoke and explosion ids, through the
// factory, watched by the effect probe from the project's fixed seed, compared with reference
// logs: per frame the live effects, what ended, the particles added by texture and layer with
// their lives, and the sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/lights/effect_light.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"

namespace blast_probe_logs_test {

struct LogCase {
  int id;
  float scale;
};

class BlastProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {
 protected:
  static constexpr int kMostFrames = 90;
  static constexpr double kStep = 1.0 / 60.0;

  // Whether the table holds anything but the particle managers.
  static bool OnlyParticlesLeft() {
    for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
      if (effect != nullptr && effectview::EffectTypeName(*effect) != "CVertexMgr") return false;
    }
    return true;
  }

  // The lives of the particles added in the frame, by texture and layer, in the order added.
  static std::string Lives(const effectview::ProbeFrame& frame) {
    std::map<std::pair<std::string, std::int32_t>, std::string> lives;
    for (const effectview::ProbeParticle& particle : frame.particles) {
      if (!particle.accepted) continue;
      char life[16];
      std::snprintf(life, sizeof life, " %.3f", particle.life);
      lives[{particle.texture.empty() ? "-" : particle.texture, particle.layer}] += life;
    }
    std::string out;
    for (const auto& [key, text] : lives) out += "  lives " + key.first + " layer " + std::to_string(key.second) + ":" + text + "\n";
    return out;
  }
};

TEST_P(BlastProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  std::string log = effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects()) + Lives(recorder.LastFrame());
  for (int frame = 1; frame <= kMostFrames && !OnlyParticlesLeft(); ++frame) {
    recorder.BeginFrame(frame, frame * kStep);
    tovrane::EffectView::Update();
    tovrane::ApplyLights();
    tovrane::UpdateAllEffects(kStep);
    const effectview::ProbeFrame& made = recorder.LastFrame();
    log += effectview::FormatFrame(made, effectview::LiveEffects()) + Lives(made);
  }
  EXPECT_TRUE(OnlyParticlesLeft()) << c.id;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, "golden/effects/elements/blast_" + std::to_string(c.id) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, BlastProbeLogTest,
                         ::testing::Values(LogCase{6, 1.0f}, LogCase{140, 2.0f}, LogCase{580, 1.0f}, LogCase{594, 1.0f}, LogCase{1, 6.0f},
                                           LogCase{481, 1.0f}, LogCase{483, 1.0f}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace blast_probe_logs_test
