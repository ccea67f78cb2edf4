// The charge of id 6 with its concentrate bursts, and the smoke and explosion ids, through the
// factory, watched by the effect probe from the project's fixed seed, compared with reference
// logs: per frame the live effects, what ended, the particles added by texture and layer with
// their lives, and the sounds.
#include <gtest/gtest.h>

#include <string>

#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_run.h"

namespace blast_probe_logs_test {

struct LogCase {
  int id;
  float scale;
};

class BlastProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(BlastProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = c.scale;
  probe_log_run::ExpectReferenceLog(request, "golden/effects/elements/blast_" + std::to_string(c.id) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Ids, BlastProbeLogTest,
                         ::testing::Values(LogCase{6, 1.0f}, LogCase{140, 2.0f}, LogCase{580, 1.0f}, LogCase{594, 1.0f}, LogCase{1, 6.0f},
                                           LogCase{481, 1.0f}, LogCase{483, 1.0f}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace blast_probe_logs_test
