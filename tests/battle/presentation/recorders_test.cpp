// The rig's recorders: every sound and voice asked for, with its volume and the channel levels
// of the moment, also when nothing can play; every effect request with the group-2 switch.
#include <gtest/gtest.h>

#include "core/sound/sound_effect.h"
#include "core/sound/sound_player.h"
#include "effect/factory/effect_factory.h"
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

TEST(RigRecorders, RecordTheSoundEffectsPlayedByName) {
  presentation_rig::rig_t rig;
  tovrane::PlaySoundEffect(u"se001");
  EXPECT_EQ(rig.sounds.effects, (std::vector<std::u16string>{u"se001"}));
  EXPECT_TRUE(rig.sounds.plays.empty());
}

TEST(RigRecorders, RecordEveryEffectRequestWithTheGroupSwitch) {
  presentation_rig::rig_t rig;
  tovrane::EffectRequest request;
  request.variant = 3;
  tovrane::efEffect::BuildInGroup2([&request] { tovrane::CreateEffectById(request); });
  request.variant = 4;
  tovrane::CreateEffectById(request);
  ASSERT_EQ(rig.effects.requests.size(), 2u);
  EXPECT_TRUE(rig.effects.requests[0].in_group_2);
  EXPECT_EQ(rig.effects.requests[0].request.variant, 3);
  EXPECT_FALSE(rig.effects.requests[1].in_group_2);
  EXPECT_EQ(rig.effects.requests[1].request.variant, 4);
}

}  // namespace
