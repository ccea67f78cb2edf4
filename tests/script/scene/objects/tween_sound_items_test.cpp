// The sound item of the tween runners: the one-shot sound at its volume under the limits, a
// missing file skipped, and a hostile volume kept in range.
#include <gtest/gtest.h>

#include <climits>

#include "device/sound/direct_sound.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/sound/voice_fixture.h"

namespace tween_sound_items_test {

using namespace tovrane::script;

namespace {

class TweenSoundItemsTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 2205; ++i) test_support::PutLe16(data, 3000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose("sound/se.wav", std::string(file.begin(), file.end()));
  }
  static std::size_t LiveSounds() { return tovrane::DirectSound::Get()->sounds().size(); }
  static LONG Run(const std::u16string& file, const std::int32_t volume) {
    CSprite sprite;
    std::vector<TweenItem> items{tween_make_int(TWEEN_SOUND, volume, 0.0)};
    items[0].text = file;
    attach_tween_items(sprite, items, 0);
    const std::size_t before = LiveSounds();
    EXPECT_EQ(run_sprite_items(sprite, 0.0), 1);
    if (LiveSounds() == before) return 1;  // nothing played
    return tovrane::DirectSound::Get()->sounds().back()->volume();
  }
};

TEST_F(TweenSoundItemsTest, SoundPlaysOnceAtItsVolume) {
  EXPECT_EQ(Run(u"se", 9000), -1000);
  EXPECT_EQ(Run(u"missing", 9000), 1);
  EXPECT_EQ(Run(u"se", INT_MIN), INT_MIN);  // a - 10000 kept in range
}

}  // namespace

}  // namespace tween_sound_items_test
