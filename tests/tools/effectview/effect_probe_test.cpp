// The effect probe watching the factory's thunder ball (id 36) frame by frame with a fixed seed:
// its bolts and sparks per frame, its two sounds with their volumes and its end; and the sound
// volume rule as the probe reports it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/runtime/effect_table.h"
#include "effectview/probe.h"
#include "tools/effectview/probe_fixture.h"

namespace effect_probe_test {

using effectview::EffectProbeRecorder;
using effectview::ProbeLog;

class ThunderBallProbeTest : public EffectProbeTest {
 protected:
  // Runs frames of 1/60 s until the table is empty (at most `most` frames); the last frame's number.
  static int RunFrames(EffectProbeRecorder& recorder, const int most) {
    int frame = 0;
    while (frame < most) {
      ++frame;
      recorder.BeginFrame(frame, frame / 60.0);
      tovrane::UpdateAllEffects(1.0 / 60.0);
      bool empty = true;
      for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) empty = empty && effect == nullptr;
      if (empty) break;
    }
    recorder.EndFrame();
    return frame;
  }
};

TEST_F(ThunderBallProbeTest, TheThunderBallOfId36StrikesEveryStepAndEndsAfterItsCount) {
  EffectProbeRecorder recorder;
  tovrane::EffectRequest request;
  request.id = 36;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  RunFrames(recorder, 120);
  const ProbeLog log = recorder.Log();

  // Made in frame 0: the ball (variant 1, life 0.5, width 0.7, radius 1.5 x 1 + 5.5) and its sounds.
  const std::vector<effectview::ProbeBall> balls = log.Balls();
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_EQ(balls[0].variant, 1);
  EXPECT_DOUBLE_EQ(balls[0].life, 0.5);
  EXPECT_FLOAT_EQ(balls[0].width_factor, 0.7f);
  EXPECT_FLOAT_EQ(balls[0].radius, 7.0f);
  const std::vector<effectview::ProbeSound> sounds = log.Sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].name, "ef153");
  EXPECT_EQ(sounds[1].name, "ef098");
  for (const effectview::ProbeSound& sound : sounds) {
    EXPECT_EQ(sound.frame, 0);
    EXPECT_EQ(sound.percentage, 100);
    EXPECT_EQ(sound.volume, 10000);
    EXPECT_TRUE(sound.played);
    EXPECT_FALSE(sound.quiet);
  }

  // Per frame: one bolt per 0.015 s of the ball's clock passed (its first update runs at clock 0),
  // each with two "ball_02" sparks on layer 5, until trunc(0.5 x 35) = 17 bolts.
  const std::vector<effectview::ProbeFrame>& frames = log.Frames();
  int bolts = 0;
  int ball_end_frame = -1;
  for (const effectview::ProbeFrame& frame : frames) {
    int expected = 0;
    if (frame.number >= 2 && bolts < 17) {
      const double clock = (frame.number - 1) / 60.0;
      expected = static_cast<int>(std::trunc(clock / 0.015) - std::trunc((clock - 1.0 / 60.0) / 0.015));
      expected = std::min(expected, 17 - bolts);
    }
    bolts += expected;
    EXPECT_EQ(static_cast<int>(frame.strips.size()), expected) << "frame " << frame.number;
    for (const effectview::ProbeStrip& strip : frame.strips) {
      EXPECT_EQ(strip.kind, "volt");
      EXPECT_EQ(strip.texture, "thunder_00");  // variant 1 keeps the volt's own
      EXPECT_DOUBLE_EQ(strip.life, 0.7);
    }
    const auto sparks = log.ParticleCounts(frame.number);
    if (expected == 0) {
      EXPECT_TRUE(sparks.empty()) << "frame " << frame.number;
    } else {
      ASSERT_EQ(sparks.size(), 1u) << "frame " << frame.number;
      EXPECT_EQ(sparks.begin()->first, (std::pair<std::string, std::int32_t>{"ball_02", 5}));
      EXPECT_EQ(sparks.begin()->second, 2 * expected);
    }
    for (const effectview::ProbeEnd& end : frame.ended) {
      if (end.type == "CThunderBall") ball_end_frame = frame.number;
    }
  }
  EXPECT_EQ(bolts, 17);
  // The 17th bolt falls at clock 0.255, which the frame of clock 16/60 passes.
  EXPECT_EQ(ball_end_frame, 17);
  EXPECT_EQ(log.RefusedParticles(), 0);
  // Everything ends: the volts after 0.7 s, the sparks with their layer's manager.
  bool volts_ended = false;
  for (const effectview::ProbeEnd& end : log.Ends()) volts_ended = volts_ended || end.type == "CLightningVolt";
  EXPECT_TRUE(volts_ended);
}

TEST_F(ThunderBallProbeTest, AHalfSoundVolumeAndAnInheritedHalfGiveAQuarter) {
  EffectProbeRecorder recorder;
  tovrane::VolumeLevels().sound = tovrane::kFullVolume / 2;
  tovrane::EffectTable::Instance().inherited_percentage = 50;
  tovrane::PlayEffectSound(u"ef153", 100, 0.0);
  tovrane::PlayEffectSound(u"ef098", 100, 0.5);  // waits, inheriting the half
  tovrane::EffectTable::Instance().inherited_percentage = 100;
  // Steps of 1/8 s: the delay runs out exactly in frame 4.
  for (int frame = 1; frame <= 6; ++frame) {
    recorder.BeginFrame(frame, frame * 0.125);
    tovrane::UpdateAllEffects(0.125);
  }
  const std::vector<effectview::ProbeSound> sounds = recorder.Log().Sounds();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].name, "ef153");
  EXPECT_EQ(sounds[0].volume, 2500);
  EXPECT_TRUE(sounds[0].played);
  EXPECT_EQ(sounds[1].name, "ef098");
  EXPECT_EQ(sounds[1].volume, 2500);
  EXPECT_FALSE(sounds[1].played);  // the call that left it waiting
  EXPECT_DOUBLE_EQ(sounds[1].delay, 0.5);
  EXPECT_EQ(sounds[2].name, "ef098");
  EXPECT_EQ(sounds[2].volume, 2500);
  EXPECT_TRUE(sounds[2].played);
  EXPECT_EQ(sounds[2].frame, 4);
}

}  // namespace effect_probe_test
