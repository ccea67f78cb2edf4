// The voice page's "stop the voice when the message advances" on the shipped story: Return on a
// page leaves a playing voice alone until the player ticked it in the settings dialog.
#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/frame/scene_frame.h"
#include "script/sound/story_voices.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "support/sound_fixtures.h"
#include "script/state/message_typing.h"

namespace voice_skip_story_test {

using namespace tovrane::script;

namespace {

class VoiceSkipStoryTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
               "sprite/MsgBack.png", "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    std::vector<std::uint8_t> data;
    for (int f = 0; f < 22050; ++f) test_support::PutLe16(data, 4000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose("voice/Lv0001.wav", std::string(file.begin(), file.end()));
    tovrane::shell::RegisterShellDialogs();
    platform::test::ClearDialogs();
    tovrane::ReadVoiceSwitches();  // as start-up reads them
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
  }
  void TearDown() override {
    test::ResetVoiceState();
    tovrane::Voices() = tovrane::VoiceSwitches{};
    EndStory();
    platform::test::ResetKeyboardState();
    platform::test::ClearDialogs();
    ShippedStoryTest::TearDown();
  }

  // The page typed and waiting, a voice playing, then Return; whether the voice still plays.
  static bool VoicePlaysAfterReturn() {
    for (int frame = 0; frame < 900 && !(scene_waits().page_wait == 1 && !message_typing()); ++frame) InputFrame();
    EXPECT_EQ(play_voice(u"Lv0001", true), 1);
    EXPECT_EQ(voice_list().size(), 1u);
    SetKey(VK_RETURN, true);
    InputFrame();
    SetKey(VK_RETURN, false);
    InputFrame();
    return !voice_list().empty();
  }
};

TEST_F(VoiceSkipStoryTest, ReturnStopsAPlayingVoiceOnlyOnceThePlayerAskedForIt) {
  EXPECT_TRUE(VoicePlaysAfterReturn());
  stop_all_voices();
  platform::test::ScriptDialog(tovrane::shell::kSettingsDialogId, {platform::test::Click(1309)});
  tovrane::shell::OpenSettingsDialog(41015);
  EXPECT_EQ(tovrane::Settings().VoiceSkip, 1);
  EXPECT_FALSE(VoicePlaysAfterReturn());
}

}  // namespace

}  // namespace voice_skip_story_test
