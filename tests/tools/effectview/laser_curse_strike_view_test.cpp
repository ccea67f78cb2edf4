// The effect viewer playing the laser (id 220), the last curse (id 221) and the falling strike
// (id 208, with the stand-in model in the viewer's data folder): their seeded logs compared with
// reference texts, and the last curse drawn as the viewer draws a frame, 2.5 s after the request,
// just after its flash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/effect_textures.h"
#include "support/golden_picture.h"
#include "support/golden_text.h"
#include "tools/effectview/effectview_runner.h"
#include "tools/effectview/view_golden_fixture.h"

namespace laser_curse_strike_view_test {

using effectview_runner::Outcome;
using effectview_runner::RunEffectView;

struct LogCase {
  int id;
  std::string arguments;
};

class LaserCurseStrikeViewLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(LaserCurseStrikeViewLog, MatchesItsReferenceLog) {
  const LogCase& log = GetParam();
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  std::filesystem::create_directories(data / "mesh" / "effect");
  std::filesystem::copy_file(std::filesystem::path(ZERIN_TEST_DATA) / "effect" / "obj033.x",
                             data / "mesh" / "effect" / "obj033.x", std::filesystem::copy_options::overwrite_existing);
  const Outcome outcome =
      RunEffectView(std::to_string(log.id) + " --dt 0.05 " + log.arguments + " --data '" + data.string() + "'");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("CSmokeTest"), std::string::npos);
  EXPECT_TRUE(test_support::MatchesGoldenText(outcome.output,
                                              "golden/effects/hits/effectview_" + std::to_string(log.id) + ".txt"));
}

// The strike lives 1.5 s, the laser 2 s, the curse 3.25 s.
INSTANTIATE_TEST_SUITE_P(Ids, LaserCurseStrikeViewLog,
                         ::testing::Values(LogCase{208, "--frames 34 --scale 7 --param 0.5"},
                                           LogCase{220, "--frames 44 --scale 2 --param 0.5"},
                                           LogCase{221, "--frames 70 --scale 10 --pos 0,2,0"}),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

class LastCurseGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 10.0f, -70.0f}, {0.0f, 3.0f, 0.0f});
  }
};

TEST_F(LastCurseGoldenTest, TheLastCurseJustAfterItsFlash) {
  tovrane::EffectRequest request;
  request.id = 221;
  request.scale = 10.0f;
  tovrane::CreateEffectById(request);
  for (int frame = 1; frame <= 150; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_last_curse.png", 4, 1.0 / 500));
}

}  // namespace laser_curse_strike_view_test
