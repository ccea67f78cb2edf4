// The charge of id 6 with its concentrate bursts, and the smoke and explosion ids, through the
// factory, watched by the effect probe from the project's fixed seed, compared with reference
// logs: per frame the live effects, what ended, the particles added by texture and layer with
// their lives, and the sounds.
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_run.h"

namespace blast_probe_logs_test {

struct LogCase {
  int id;
  float scale;
};

class BlastProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {
 protected:
  static constexpr int kMostFrames = 90;
};

TEST_P(BlastProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::string log = probe_log_run::RunAndLog(recorder, kMostFrames);
  EXPECT_TRUE(probe_log_run::OnlyParticlesLeft()) << c.id;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, "golden/effects/elements/blast_" + std::to_string(c.id) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, BlastProbeLogTest,
                         ::testing::Values(LogCase{6, 1.0f}, LogCase{140, 2.0f}, LogCase{580, 1.0f}, LogCase{594, 1.0f}, LogCase{1, 6.0f},
                                           LogCase{481, 1.0f}, LogCase{483, 1.0f}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace blast_probe_logs_test
