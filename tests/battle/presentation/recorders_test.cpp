// The rig's sound recorder: every sound and voice asked for, with its volume and the channel
// levels of the moment, also when nothing can play.
#include <gtest/gtest.h>

#include "core/sound/sound_player.h"
#include "presentation_rig/rig.h"

namespace {

TEST(RigRecorders, RecordEverySoundAndVoiceAskedFor) {
  presentation_rig::rig_t rig;
  tovrane::sound::play(u"se_hit", 0.5f, 0.0f);
  tovrane::sound::play_voice({{12, 1, 3}, {13, 0, 4}}, 1.0f, 0.0f);
  ASSERT_EQ(rig.sounds.plays.size(), 2u);
  EXPECT_EQ(rig.sounds.plays[0].name, u"se_hit");
  EXPECT_EQ(rig.sounds.plays[0].volume, 0.5f);
  EXPECT_TRUE(rig.sounds.plays[0].voices.empty());
  ASSERT_EQ(rig.sounds.plays[1].voices.size(), 2u);
  EXPECT_EQ(rig.sounds.plays[1].voices[1].id, 13u);
  EXPECT_EQ(rig.sounds.plays[1].name, u"");
}

}  // namespace
