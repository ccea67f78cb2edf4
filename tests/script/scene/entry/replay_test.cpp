// The replay after a load on a story of pages drawn for real (the shipped window pictures on the
// software device at 1280 x 720): the test does the load's steps (the script entered, the saved
// page count and the restart-music flag restored) and runs the replay; a probe the story calls
// on every step listens to the mixer.
#include <gtest/gtest.h>

#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"
#include "script/message/message_log.h"
#include "script/message/window_fonts.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "script/sound/story_sounds.h"
#include "script/story_start.h"
#include "script/variables/script_variables.h"

namespace replay_test {

using namespace tovrane::script;

namespace {

using tovrane::DSSound;

constexpr const char* kReplayGlobal = R"(
function reload() end
function init() end
function initialized() end
)";

// One page a step; the first step starts the rain and the music. The step `abort_step` gives up
// its save point before its page.
constexpr const char* kReplayStory = R"(
step = 0
function _story_jump_(label) end
function _story_exist_(label) return true end
function _story_loop_(label)
  step = step + 1
  listen()
  if step == 1 then
    _playsound("rain", "rain", 100, 1)
    _playmusic(3, 0, 100)
  end
  if step == abort_step then _abort_save_point() end
  if step <= 4 then
    _text("Page " .. step .. ".")
    _page(step, 0, false)
  end
  return nil
end
)";

bool heard = false;
DSSound* rain_during_replay = nullptr;

int Listen(lua_State*) {
  std::vector<std::int16_t> capture;
  platform::test::MixSound(256, &capture);
  for (const std::int16_t sample : capture) heard = heard || sample != 0;
  if (DSSound* const rain = DSSound_Find(u"rain")) rain_during_replay = rain;
  return 0;
}

class ReplayTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"sprite/message.spr", "sprite/message.png", "sprite/MsgBack.png", "data/mainName.dat"});
    WriteLoose("script/_global.scb", kReplayGlobal);
    WriteLoose("script/story.scb", kReplayStory);
    std::vector<std::uint8_t> data;
    for (int f = 0; f < 22050; ++f) test_support::PutLe16(data, 3000);
    const auto rain = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose("sound/rain.wav", std::string(rain.begin(), rain.end()));
    heard = false;
    rain_during_replay = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartStory(false));
  }
  void TearDown() override {
    EndStory();
    test::ResetLoadMarkers();
    test::ResetPendingVolumeLimit();
    test::ResetMusic();
    ShippedStoryTest::TearDown();
  }

  // The load's steps: the saved script entered, the save point and the restart-music flag restored.
  static void Load(const std::int32_t pages) {
    ASSERT_TRUE(exec_script_label(u"story", "top"));
    lua_register(GetScriptState(), "listen", Listen);
    scene_state().page_count = pages;
    story_music_state().restart_music = 1;
  }
  // The story's step count.
  static int Step() {
    lua_State* const state = GetScriptState();
    lua_getglobal(state, "step");
    const int step = static_cast<int>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return step;
  }
};

TEST_F(ReplayTest, ThreePagesAreReplayedSilentlyAndTheThirdIsShown) {
  Load(3);
  DSSound_SetVolumeLimit(-200);
  ASSERT_TRUE(replay_after_load());
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(scene_state().page_count, 3);
  EXPECT_EQ(current_message_window().state, 2);
  EXPECT_GT(current_message_window().page_counter, 0);
  EXPECT_FALSE(heard) << "nothing reached the mixer during the replay";
  EXPECT_FALSE(scene_state().fast_forward);
  EXPECT_EQ(DSSound_VolumeLimit(), -200);
  EXPECT_EQ(get_script_var("MusicNo"), 3);
  EXPECT_NE(std::u16string(music_path()).find(u"bgm03"), std::u16string::npos) << "the held-back music started";
  ASSERT_EQ(looping_sounds().size(), 1u);
  EXPECT_NE(looping_sounds().front().sound, rain_during_replay) << "the rain started again";
  ASSERT_NE(rain_during_replay, nullptr);
  EXPECT_TRUE(Sounding());
  EXPECT_EQ(message_system_instance().log.size(), 2u) << "the passed pages went to the log";
}

TEST_F(ReplayTest, AbortingTheSavePointEndsTheReplayAtTheNextPage) {
  Load(4);
  lua_pushnumber(GetScriptState(), 2);
  lua_setglobal(GetScriptState(), "abort_step");
  ASSERT_TRUE(replay_after_load());
  EXPECT_EQ(Step(), 2) << "the replay ended at the second page, not the fourth";
  EXPECT_FALSE(scene_state().fast_forward);
  EXPECT_EQ(current_message_window().state, 2);
  EXPECT_EQ(message_system_instance().log.size(), 1u) << "only the first page was passed";
}

TEST_F(ReplayTest, ASavedCountOfZeroIsNotReplayed) {
  Load(0);
  ASSERT_TRUE(replay_after_load());
  EXPECT_EQ(Step(), 0);
  EXPECT_TRUE(looping_sounds().empty());
}

}  // namespace

}  // namespace replay_test
