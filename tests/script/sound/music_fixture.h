// The voices' test frame with the story's music: the "MUSIC" window open, two pieces of music
// ("bgm03a", "bgm04a") at the full music level, and the engine started.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "device/sound/music_player.h"
#include "script/sound/story_music.h"
#include "script/variables/script_variables.h"
#include "voice_fixture.h"

namespace voice_test {

class MusicTest : public VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    tovrane::script::test::ResetMusic();
    tovrane::VolumeLevels().music = tovrane::kFullVolume;
    Tone("music/bgm03a.wav");
    Tone("music/bgm04a.wav");
    StartEngine();
    ASSERT_NE(tovrane::CreateMusicWindow(), nullptr);
  }
  void TearDown() override {
    tovrane::DestroyMusicWindow();
    tovrane::script::test::ResetMusic();
    VoiceTest::TearDown();
  }
  static std::int32_t MusicNo() { return tovrane::script::get_script_var("MusicNo"); }

  // A fifth of a second of a constant mono sample, as a WAVE file at `relative`.
  void Tone(const std::string& relative) const {
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 4410; ++i) test_support::PutLe16(data, 1000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose(relative, std::string(file.begin(), file.end()));
  }
};

}  // namespace voice_test
