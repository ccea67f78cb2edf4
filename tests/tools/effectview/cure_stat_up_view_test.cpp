// The effect viewer playing the point cure and the stat-up columns: the seeded log of every id
// that builds them compared with its reference text, and two pictures drawn as the viewer draws
// a frame with the stand-in effect textures: the large point cure of id 214 just after its burst
// and the cycling columns of id 43 in full flow.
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

namespace cure_stat_up_view_test {

using effectview_runner::Outcome;
using effectview_runner::RunEffectView;

struct LogCase {
  int id;
  int frames;
  std::string reference;  // ids of one look (the log shows no colours or points) share one
};

class CureStatUpViewLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(CureStatUpViewLog, MatchesItsReferenceLog) {
  const LogCase& log = GetParam();
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  const Outcome outcome = RunEffectView(std::to_string(log.id) + " --frames " + std::to_string(log.frames) +
                                        " --scale 2 --pos 0,1,0 --data '" + data.string() + "'");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("CSmokeTest"), std::string::npos);
  EXPECT_TRUE(test_support::MatchesGoldenText(outcome.output,
                                              "golden/effects/hits/" + log.reference + ".txt"));
}

// The cures end at their burst (about 0.4 s); a column at its sixtieth mote (about 0.3 s); the
// batches of ids 460 and 729 start 0.3 s apart.
INSTANTIATE_TEST_SUITE_P(
    Ids, CureStatUpViewLog,
    ::testing::Values(LogCase{41, 24, "stat_up_layer5"}, LogCase{42, 24, "stat_up_layer5"},
                      LogCase{43, 24, "stat_up_layer5"}, LogCase{44, 24, "stat_up_layer5"},
                      LogCase{45, 24, "stat_up_layer5"}, LogCase{85, 24, "stat_up_layer5"},
                      LogCase{86, 24, "stat_up_layer2"}, LogCase{148, 24, "stat_up_layer5"},
                      LogCase{213, 30, "point_cure_small"}, LogCase{214, 30, "point_cure_large"},
                      LogCase{350, 24, "stat_up_layer5"}, LogCase{351, 24, "stat_up_layer5"},
                      LogCase{352, 24, "stat_up_layer5"}, LogCase{353, 24, "stat_up_layer5"},
                      LogCase{354, 24, "stat_up_layer5"}, LogCase{460, 60, "stat_up_460"},
                      LogCase{693, 30, "point_cure_small"}, LogCase{694, 30, "point_cure_large"},
                      LogCase{695, 30, "point_cure_small"}, LogCase{696, 30, "point_cure_small"},
                      LogCase{697, 30, "point_cure_large"}, LogCase{729, 60, "stat_up_729"}),
    [](const auto& info) { return "Id" + std::to_string(info.param.id); });

class CureStatUpGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 6.0f, -20.0f}, {0.0f, 3.0f, 0.0f});
  }
  // The request at the origin with scale 2, then `frames` frames of 1/60 s; any effect handed
  // back stays the table's.
  static void Play(const int id, const int frames) {
    tovrane::EffectRequest request;
    request.id = id;
    request.scale = 2.0f;
    tovrane::CreateEffectById(request);
    for (int frame = 1; frame <= frames; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  }
};

TEST_F(CureStatUpGoldenTest, TheLargePointCureJustAfterItsBurst) {
  Play(214, 30);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_point_cure.png", 4, 1.0 / 500));
}

TEST_F(CureStatUpGoldenTest, TheStatUpColumnsInFullFlow) {
  Play(43, 12);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_stat_up.png", 4, 1.0 / 500));
}

}  // namespace cure_stat_up_view_test
