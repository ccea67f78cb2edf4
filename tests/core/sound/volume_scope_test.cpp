// The scoped volume guard: silences, lowers without ever raising, leaves alone at full factor,
// and gives both levels back at its end.
#include "core/sound/volume_scope.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/settings/volume_levels.h"

namespace {

class VolumeScope : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = tovrane::VolumeLevels(); }
  void TearDown() override { tovrane::VolumeLevels() = saved_; }

  tovrane::ChannelLevels saved_;
};

TEST_F(VolumeScope, LowersBothLevelsForItsScopeOnly) {
  const int half = tovrane::gain_to_volume(0.5);
  struct case_t {
    double factor;
    int sound, voice;  // inside the scope, from 9500 and half - 100
  };
  const case_t cases[] = {{0.0, 0, 0},
                          {-1.0, 0, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0, 0},
                          {0.5, half, half - 100},
                          {1.0, 9500, half - 100},
                          {3.0, 9500, half - 100}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.factor);
    tovrane::VolumeLevels().sound = 9500;
    tovrane::VolumeLevels().voice = half - 100;
    {
      const tovrane::sound::volume_scope_t scope(c.factor);
      EXPECT_EQ(tovrane::VolumeLevels().sound, c.sound);
      EXPECT_EQ(tovrane::VolumeLevels().voice, c.voice);
    }
    EXPECT_EQ(tovrane::VolumeLevels().sound, 9500);
    EXPECT_EQ(tovrane::VolumeLevels().voice, half - 100);
  }
}

}  // namespace
