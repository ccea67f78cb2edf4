// The burning ground and the moving fire through the factory, watched by the effect probe from the
// project's fixed seed, compared with reference logs: the molotovs of three strengths (ids 333 to
// 335 and their fixed-size rows 529 to 531, 46 and 47), the blue ones (532 to 534), the fires of
// ids 60 and 215 and the moving fires of ids 527 and 528 (half a second to a point 12 away).
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_text.h"

namespace molotov_probe_logs_test {

struct MolotovCase {
  int id;
  float scale;
};

class MolotovProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<MolotovCase> {};

TEST_P(MolotovProbeLogTest, MatchesItsReferenceLog) {
  const MolotovCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 0.0f, 0.0f};
  request.target = {12.0f, 2.0f, 0.0f};
  request.scale = c.scale;
  request.SetValue(0.5f);
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::string log = probe_log_text::RunToTheEnd(recorder, 1.0 / 30.0, 90);
  EXPECT_TRUE(probe_log_text::TableEmpty()) << c.id;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, "golden/effects/molotov_" + std::to_string(c.id) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, MolotovProbeLogTest,
                         ::testing::Values(MolotovCase{46, 1.0f}, MolotovCase{47, 1.0f}, MolotovCase{60, 7.0f},
                                           MolotovCase{215, 5.0f}, MolotovCase{333, 2.0f}, MolotovCase{334, 2.0f},
                                           MolotovCase{335, 2.0f}, MolotovCase{527, 1.0f}, MolotovCase{528, 2.0f},
                                           MolotovCase{529, 1.0f}, MolotovCase{530, 1.0f}, MolotovCase{531, 1.0f},
                                           MolotovCase{532, 1.0f}, MolotovCase{533, 1.0f}, MolotovCase{534, 1.0f}),
                         [](const ::testing::TestParamInfo<MolotovCase>& info) {
                           return "Id" + std::to_string(info.param.id);
                         });

}  // namespace molotov_probe_logs_test
