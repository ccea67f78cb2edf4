// The special fire (ids 98 under the camera's look-at point and 670 at the request's position)
// and the explosion burst of id 688 through the factory, watched by the effect probe from the
// project's fixed seed and compared with reference logs; and the special fire of id 98 drawn
// 1.2 s after the request, its fire balls raining down on the first stone impacts.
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

namespace special_fire_view_test {

struct LogCase {
  int id;
  float scale;
  float first;  // the request's first value
  // The reference: 98 and 670 run one timeline and differ only in places the log does not show.
  const char* reference;
};

class SpecialFireProbeLogTest : public EffectProbeTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(SpecialFireProbeLogTest, MatchesItsReferenceLog) {
  const LogCase& c = GetParam();
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 0.0f, 0.0f};
  request.scale = c.scale;
  request.SetValue(c.first);
  const probe_log_runner::ProbeRun run = probe_log_runner::RunProbeLog(request, 200, 1.0 / 30.0);
  EXPECT_TRUE(probe_log_runner::OnlyParticlesLeft()) << c.id;
  EXPECT_EQ(run.refused, 0);
  EXPECT_EQ(run.log.find("CSmokeTest"), std::string::npos);  // never the placeholder
  EXPECT_TRUE(test_support::MatchesGoldenText(run.log, std::string("golden/effects/elements/") + c.reference + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Ids, SpecialFireProbeLogTest,
                         ::testing::Values(LogCase{98, 10.0f, 0.0f, "special_fire"}, LogCase{670, 1.0f, -0.3f, "special_fire"},
                                           LogCase{688, 6.0f, 0.0f, "explosion_burst_688"}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return "Id" + std::to_string(info.param.id); });

class SpecialFireGoldenTest : public QuietViewGoldenTest {
 protected:
  void SetUp() override {
    QuietViewGoldenTest::SetUp();
    LookFrom({0.0f, 14.0f, -70.0f}, {0.0f, 10.0f, 0.0f});
    // The small impacts' second ring: the stand-in ring.
    const std::filesystem::path folder = program() / "bmp" / "effect";
    std::filesystem::copy_file(folder / "circle_02.png", folder / "circle_10.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(SpecialFireGoldenTest, TheSpecialFireOfId98AfterOnePointTwoSeconds) {
  tovrane::EffectRequest request;
  request.id = 98;
  request.position = {0.0f, 0.0f, 0.0f};
  request.scale = 10.0f;
  ASSERT_NE(tovrane::CreateEffectById(request), nullptr);  // handed back, and the table's to end
  for (int frame = 1; frame <= 72; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/special_fire.png", 4, 1.0 / 500));
}

}  // namespace special_fire_view_test
