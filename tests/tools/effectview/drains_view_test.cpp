// The poison bubbles, blood splashes, blue swirl, cut-in start, drains and rising motes through the
// factory, watched by the effect probe from the project's fixed seed and compared with reference
// logs; and the blue drains of id 81 drawn 0.6 s after the request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_runner.h"
#include "tools/effectview/quiet_view_golden_fixture.h"

namespace drains_view_test {

struct LogCase {
  int id;
  float param;  // the parameter; the value and the extra value are 2 and 1
};

class DrainsProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(DrainsProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  WritePng("bmp/effect/cutin02b.png", 16, 32);
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 1.0f, 0.0f};
  request.target = {6.0f, 1.0f, 2.0f};
  request.param.x = c.param;
  request.scale = 1.0f;
  request.SetValue(2.0f);
  request.extra = 1.0f;
  const probe_log_runner::ProbeRun run = probe_log_runner::RunProbeLog(request, 120);
  EXPECT_EQ(run.refused, 0);
  EXPECT_EQ(run.log.find("CSmokeTest"), std::string::npos);  // never the placeholder
  EXPECT_TRUE(test_support::MatchesGoldenText(run.log, "golden/effects/drains_" + std::to_string(c.id) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, DrainsProbeLogTest,
                         ::testing::Values(LogCase{26, 1.0f}, LogCase{72, 1.0f}, LogCase{81, 1.0f}, LogCase{82, 1.0f},
                                           LogCase{83, 1.0f}, LogCase{141, 1.0f}, LogCase{155, -1.0f},
                                           LogCase{311, 1.0f}, LogCase{312, 1.0f}, LogCase{313, 1.0f},
                                           LogCase{314, 1.0f}, LogCase{315, 1.0f}, LogCase{316, 1.0f},
                                           LogCase{399, 1.0f}, LogCase{403, 1.0f}, LogCase{406, -1.0f},
                                           LogCase{453, 1.0f}, LogCase{467, 1.0f}, LogCase{514, 1.0f},
                                           LogCase{567, 1.0f}, LogCase{578, 0.5f}, LogCase{579, 0.5f},
                                           LogCase{607, 1.0f}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::to_string(info.param.id); });

using DrainsGoldenTest = QuietViewGoldenTest;

TEST_F(DrainsGoldenTest, TheBlueDrainsOfId81AfterSixTenthsOfASecond) {
  LookFrom({0.0f, 10.0f, -36.0f}, {0.0f, 6.0f, 0.0f});
  // The head's glow: the stand-in soft disc.
  const std::filesystem::path folder = program() / "bmp" / "effect";
  std::filesystem::copy_file(folder / "ball_03.png", folder / "par01.png", std::filesystem::copy_options::overwrite_existing);
  tovrane::EffectRequest request;
  request.id = 81;
  request.position = {-6.0f, 0.0f, 0.0f};
  request.target = {6.0f, 1.0f, 0.0f};
  request.scale = 2.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 1; frame <= 36; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_drains.png", 4, 1.0 / 500));
}

}  // namespace drains_view_test
