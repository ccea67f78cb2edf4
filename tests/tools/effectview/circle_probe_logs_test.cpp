// The status clouds, the spell circles and the rings of sparks through the factory, watched by
// the effect probe from the project's fixed seed, compared with reference logs: per frame the
// live effects, what ended, the particles added by texture and layer with their lives, and the
// sounds.
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_run.h"

namespace circle_probe_logs_test {

struct LogCase {
  const char* name;
  int id;
  float scale;
  float value = 0.0f;
  float extra = 0.0f;
  int variant = 0;
};

class CircleProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {
 protected:
  static constexpr int kMostFrames = 90;
};

TEST_P(CircleProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  request.SetValue(c.value);
  request.extra = c.extra;
  request.variant = c.variant;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::string log = probe_log_run::RunAndLog(recorder, kMostFrames);
  EXPECT_TRUE(probe_log_run::OnlyParticlesLeft()) << c.id;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, "golden/effects/elements/circle_" + std::string(c.name) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, CircleProbeLogTest,
    ::testing::Values(LogCase{"493", 493, 3.0f}, LogCase{"500", 500, 3.0f}, LogCase{"504", 504, 3.0f},
                      LogCase{"584", 584, 3.0f}, LogCase{"493_scale_0", 493, 0.0f}, LogCase{"9", 9, 2.0f},
                      LogCase{"513", 513, 2.0f}, LogCase{"511", 511, 1.0f}, LogCase{"512", 512, 4.0f},
                      LogCase{"571", 571, 2.0f, 0.5f}, LogCase{"574_index_5", 574, 2.0f, 0.5f, 5.0f},
                      LogCase{"703_variant_12", 703, 2.0f, 0.5f, 0.0f, 12}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::string(info.param.name); });

}  // namespace circle_probe_logs_test
