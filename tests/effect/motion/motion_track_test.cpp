// The track's five cases.
#include <gtest/gtest.h>

#include "effect/motion/motion_track.h"

using tovrane::EffectMotionKey;
using tovrane::EffectMotionTrack;

namespace {

// Every channel holds the same value, so reading one of them is enough to tell which key or blend
// came out.
EffectMotionKey Key(const float value) {
  EffectMotionKey key;
  key.values.fill(value);
  return key;
}

// The output starts at -1, which none of the keys use, so getting -1 back means that Evaluate
// wrote nothing.
float Evaluated(const EffectMotionTrack& track, const double t) {
  EffectMotionKey out = Key(-1.0f);
  return track.Evaluate(t, out).values[12];
}

TEST(EffectMotionTrack, WithoutKeysLeavesTheOutputAlone) {
  EXPECT_EQ(Evaluated(EffectMotionTrack{}, 0.5), -1.0f);
}

TEST(EffectMotionTrack, AtOrPastTheEndOrInModeZeroYieldsTheLastKey) {
  EffectMotionTrack track{{Key(1), Key(2), Key(3)}, 1.0, {0.0, 0.5, 1.0}};
  EXPECT_EQ(Evaluated(track, 1.0), 3.0f);
  // Mode 0 wins over the time: t = 0 would otherwise yield the first key.
  track.mode = 0.0;
  EXPECT_EQ(Evaluated(track, 0.0), 3.0f);
}

TEST(EffectMotionTrack, AtOrBeforeTheStartOrWithOneKeyYieldsTheFirst) {
  EXPECT_EQ(Evaluated(EffectMotionTrack{{Key(1), Key(2), Key(3)}, 1.0, {0.0, 0.5, 1.0}}, -0.5), 1.0f);
  EXPECT_EQ(Evaluated(EffectMotionTrack{{Key(5)}, 1.0, {0.3}}, 0.5), 5.0f);
}

TEST(EffectMotionTrack, TwoKeysBlendIgnoringTheirTimes) {
  // A quarter of the way from 2 to 6 is 3, although 0.25 lies before both key times.
  EXPECT_EQ(Evaluated(EffectMotionTrack{{Key(2), Key(6)}, 1.0, {0.9, 0.95}}, 0.25), 3.0f);
}

TEST(EffectMotionTrack, MoreKeysBlendTheBracketingPairElseYieldTheLast) {
  EffectMotionTrack track{{Key(0), Key(10), Key(30)}, 1.0, {0.0, 0.5, 0.75}};
  EXPECT_EQ(Evaluated(track, 0.25), 5.0f);
  // 0.625 is half way from 0.5 to 0.75, hence half way from 10 to 30.
  EXPECT_EQ(Evaluated(track, 0.625), 20.0f);
  EXPECT_EQ(Evaluated(track, 0.9), 30.0f);  // no pair brackets it
}

}  // namespace
