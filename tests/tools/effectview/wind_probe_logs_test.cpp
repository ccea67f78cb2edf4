// The wind spells watched by the effect probe from the project's fixed seed, compared with
// reference logs: the tornado of id 59 (216 quads over about 0.58 s, ended at 0.667 s), one of
// height 0 (centre swirls only) and one run with long frames; the wind sonics of ids 57 and 58
// and one 0.25 s late with long frames (24 gathering swirls, the rings at 0.4 s and 0.6 s); the
// moving tornado of id 341 (120 quads, ended at 3 s).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effect/classes/elements/wind.h"
#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_text.h"

namespace wind_probe_logs_test {

namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kGround(0.0f, 0.0f, 0.0f);

void ById(const int id) {
  tovrane::EffectRequest request;
  request.id = id;
  request.position = kGround;
  request.scale = 1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
}

struct WindCase {
  const char* name;
  std::function<void()> make;
  double step;
  int most_frames;
};

class WindProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<WindCase> {};

TEST_P(WindProbeLogTest, MatchesItsReferenceLog) {
  const WindCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  c.make();
  const std::string log = probe_log_text::RunToTheEnd(recorder, c.step, c.most_frames);
  EXPECT_TRUE(probe_log_text::TableEmpty()) << c.name;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, std::string("golden/effects/elements/wind_") + c.name + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Spells, WindProbeLogTest,
    ::testing::Values(WindCase{"tornado_59", [] { ById(59); }, 1.0 / 60.0, 150},
                      WindCase{"tornado_flat", [] { new ef::CTornado(kGround, 10.8f, 0.0f); }, 1.0 / 60.0, 120},
                      WindCase{"tornado_long_frames", [] { new ef::CTornado(kGround, 10.8f, 36.0f); }, 0.25, 12},
                      WindCase{"sonic_57", [] { ById(57); }, 1.0 / 60.0, 90},
                      WindCase{"sonic_58", [] { ById(58); }, 1.0 / 60.0, 90},
                      WindCase{"sonic_late_long_frames", [] { new ef::CWindSonic(kGround, true, 0.6f, 0.25, 1.3f); }, 0.1, 20},
                      WindCase{"move_tornado_341", [] { ById(341); }, 1.0 / 30.0, 120}),
    [](const ::testing::TestParamInfo<WindCase>& info) { return std::string(info.param.name); });

}  // namespace wind_probe_logs_test
