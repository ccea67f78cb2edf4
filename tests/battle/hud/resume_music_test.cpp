// The music after a scene, by mode: the floor keeps the story's music number, the music fades
// out, stops, or the floor's music plays again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/hud/cockpit_fixture.h"
#include "data/state/tables/floor_state.h"
#include "script/sound/story_music.h"
#include "script/variables/script_variables.h"

namespace {

namespace ui = tovrane::Interface;

// Each test runs one resume-music callback through a chain and compares the recorded calls, in
// order, with the music numbers left behind. Those numbers live in script variables and in the
// battle state, which are reached through free functions and not through the fixture, so both are
// cleared before and after each test. Otherwise a number set by one test would still be there for
// the next.
class ResumeMusicTest : public cockpit_fixture::CockpitTest {
 protected:
  void SetUp() override {
    CockpitTest::SetUp();
    tovrane::script::test::ResetMusic();
    tovrane::script::clear_script_vars();
    tovrane::data::discard_battle_state();
  }
  // Undoes SetUp in reverse order, with the base fixture last.
  void TearDown() override {
    tovrane::data::discard_battle_state();
    tovrane::script::clear_script_vars();
    tovrane::script::test::ResetMusic();
    CockpitTest::TearDown();
  }
  // The recorder lives only for this call, so the list holds what this one mode did and nothing
  // from the test's preparation or from an earlier Resume.
  std::vector<std::string> Resume(std::int32_t mode) {
    ui::test::RecordCockpitCalls calls;
    Run(ui::make_resume_music_callback(Hud(), mode));
    return calls.calls;
  }
  static std::int32_t FloorMusic() { return tovrane::data::floor_state(tovrane::data::battle_state()).music_no; }
};

TEST_F(ResumeMusicTest, ModeZeroWithoutAStoryNumberStoresNothingAndStillFadesOut) {
  EXPECT_EQ(Resume(0), (std::vector<std::string>{"fade_music 0 0.3"}));
  // Asked through find_battle_state, which can answer null. FloorMusic goes through battle_state()
  // and so has no way to show that there is no state.
  EXPECT_EQ(tovrane::data::find_battle_state(), nullptr);
}

TEST_F(ResumeMusicTest, ModeZeroKeepsTheStoryNumberAsTheFloorsMusic) {
  tovrane::script::set_script_var("MusicNo", 12);
  EXPECT_EQ(Resume(0), (std::vector<std::string>{"floor music 12", "fade_music 0 0.3"}));
  EXPECT_EQ(FloorMusic(), 12);
  EXPECT_EQ(tovrane::data::battle_state().valid, 0) << "the stored copy is dropped, so the change stays";
}

// Floor and script both hold 12 beforehand. The stop comes first and sets the script's number to
// 0, so the 12 that follows counts as a new number and is played.
TEST_F(ResumeMusicTest, ModeTwoStopsAndPlaysTheFloorsMusicInModeTwoAtFullVolume) {
  tovrane::data::floor_state_for_change(tovrane::data::battle_state()).music_no = 12;
  tovrane::script::set_script_var("MusicNo", 12);
  EXPECT_EQ(Resume(2), (std::vector<std::string>{"stop_music", "play_music 12 2 100"}));
  EXPECT_EQ(tovrane::script::get_script_var("MusicNo"), 12) << "played again, not skipped as the same number";
}

TEST_F(ResumeMusicTest, ModeTwoWithoutAFloorMusicOnlyStops) {
  tovrane::script::set_script_var("MusicNo", 5);
  EXPECT_EQ(Resume(2), (std::vector<std::string>{"stop_music"}));
  EXPECT_EQ(tovrane::script::get_script_var("MusicNo"), 0);
}

// The modes that do nothing run first, while 7 is still set. After mode 1 the number is 0 and
// could no longer show that they left it alone.
TEST_F(ResumeMusicTest, ModeOneStopsAndOtherModesDoNothing) {
  tovrane::script::set_script_var("MusicNo", 7);
  EXPECT_TRUE(Resume(5).empty());
  EXPECT_TRUE(Resume(-1).empty());
  EXPECT_EQ(tovrane::script::get_script_var("MusicNo"), 7);
  EXPECT_EQ(Resume(1), (std::vector<std::string>{"stop_music"}));
  EXPECT_EQ(tovrane::script::get_script_var("MusicNo"), 0);
}

}  // namespace
