// The status clouds, the spell circles and the rings of sparks through the factory, watched by
// the effect probe from the project's fixed seed, compared with reference logs: per frame the
// live effects, what ended, the particles added by texture and layer with their lives, and the
// sounds.
#include <gtest/gtest.h>

#include <string>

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

class CircleProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(CircleProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  request.SetValue(c.value);
  request.extra = c.extra;
  request.variant = c.variant;
  probe_log_run::ExpectReferenceLog(request, "golden/effects/elements/circle_" + std::string(c.name) + ".txt");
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
