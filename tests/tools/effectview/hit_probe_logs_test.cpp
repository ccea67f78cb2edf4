// The hit and slash looks through the factory, watched by the effect probe from the project's
// fixed seed with the viewer's camera, compared with reference logs: per frame the live effects,
// what ended, the sounds, and each particle added with its texture, layer, life and start clock.
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_text.h"

namespace hit_probe_logs_test {

struct HitCase {
  const char* name;
  int id;
  float scale;
  float first;   // the request's first value
  float second;  // its second value
};

class HitProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<HitCase> {
 protected:
  static constexpr int kMostFrames = 120;
  static constexpr double kStep = 1.0 / 60.0;
};

TEST_P(HitProbeLogTest, MatchesItsReferenceLog) {
  const HitCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  request.SetValue(c.first);
  request.extra = c.second;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::string log = probe_log_text::RunToTheEnd(recorder, kStep, kMostFrames);
  EXPECT_TRUE(probe_log_text::TableEmpty()) << c.name;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, std::string("golden/effects/elements/hit_") + c.name + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, HitProbeLogTest,
                         ::testing::Values(HitCase{"12", 12, 1.0f, 0.0f, 0.0f}, HitCase{"18", 18, 1.0f, 0.0f, 0.0f},
                                           HitCase{"154", 154, 1.0f, 2.0f, 0.0f},
                                           HitCase{"166", 166, 1.5f, 0.5f, 0.0f},
                                           HitCase{"167", 167, 1.5f, 0.5f, 0.0f}, HitCase{"173", 173, 2.0f, 0.0f, 0.0f},
                                           HitCase{"174", 174, 2.0f, 0.0f, 0.0f}, HitCase{"290", 290, 1.0f, 2.0f, 0.0f},
                                           HitCase{"292_variant2", 292, 1.0f, 0.3f, 2.0f},
                                           HitCase{"297", 297, 1.0f, 3.0f, 0.0f}, HitCase{"300", 300, 1.0f, 6.0f, 0.0f},
                                           HitCase{"591", 591, 1.0f, 0.0f, 0.0f}, HitCase{"617", 617, 1.0f, 0.3f, 0.0f}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string("Id") + info.param.name; });

}  // namespace hit_probe_logs_test
