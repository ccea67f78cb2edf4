// The fire spells through the factory, watched by the effect probe from the project's fixed seed,
// compared with reference logs; the effect the factory hands back is kept as a requester keeps
// it (registered as owned elsewhere, deleted once the table lets go of it): the bolts (the arched
// one with its ground flames, the arched and the straight), a fire ball falling to the ground,
// the spiralling ball, the angled breath ball, the burst, rows of ground flames and the breaths.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_text.h"

namespace fire_probe_logs_test {

struct FireCase {
  const char* name;
  int id;
  D3DXVECTOR3 position;
  float param;
  float first;
  float second;
  std::int32_t variant;
};

class FireProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireProbeLogTest, MatchesItsReferenceLog) {
  const FireCase& c = GetParam();
  effectview::EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = c.position;
  request.target = c.position + D3DXVECTOR3(12.0f, 0.0f, 0.0f);
  request.param.x = c.param;
  request.scale = 1.0f;
  request.variant = c.variant;
  request.SetValue(c.first);
  request.extra = c.second;
  std::unique_ptr<tovrane::CEffect> owned(tovrane::CreateEffectById(request));
  if (owned != nullptr) {
    owned->flags |= tovrane::EffectOwnedElsewhere;
    tovrane::RegisterEffect(owned.get(), 1);
  }
  const std::string log = probe_log_text::RunToTheEnd(recorder, 1.0 / 30.0, 150);
  EXPECT_TRUE(probe_log_text::TableEmpty()) << c.name;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, std::string("golden/effects/elements/fire_") + c.name + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, FireProbeLogTest,
    ::testing::Values(FireCase{"117_bolt_flames", 117, {0.0f, 4.0f, 0.0f}, 1.0f, 10.0f, 5.0f, 0},
                      FireCase{"114_arched_bolt", 114, {0.0f, 4.0f, 0.0f}, -1.0f, 12.0f, 4.0f, 0},
                      FireCase{"96_straight_bolt", 96, {0.0f, 2.0f, 0.0f}, 1.0f, 0.0f, 0.5f, 0},
                      FireCase{"110_ball", 110, {0.0f, 10.0f, 0.0f}, 1.0f, -1.0f, 0.0f, 0},
                      FireCase{"118_spiral", 118, {0.0f, 5.0f, 0.0f}, 1.0f, 0.25f, 0.0f, 0},
                      FireCase{"119_angled_ball", 119, {0.0f, 6.0f, 0.0f}, -1.0f, 0.3f, 0.0f, 0},
                      FireCase{"121_burst", 121, {0.0f, 9.0f, 0.0f}, 1.0f, 0.5f, 0.0f, 0},
                      FireCase{"97_flames", 97, {0.0f, 0.0f, 0.0f}, 1.0f, 3.0f, 0.0f, 0},
                      FireCase{"216_breaths", 216, {0.0f, 2.0f, 0.0f}, 1.0f, 0.3f, 0.0f, 0},
                      FireCase{"462_breath_fan", 462, {0.0f, 2.0f, 0.0f}, 1.0f, 0.1f, 0.0f, 3}),
    [](const ::testing::TestParamInfo<FireCase>& info) { return std::string("Id") + info.param.name; });

}  // namespace fire_probe_logs_test
