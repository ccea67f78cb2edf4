// The story commands through their bindings: a fixture script drives the list commands, the
// flags, music while running ahead, the save point and the movie; nil names read as empty.
#include "script/bindings/story_commands.h"

#include <gtest/gtest.h>

#include "script/scene/objects/object_list.h"
#include "script/scene/entry/save_point.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "script/sound/story_music.h"

namespace story_commands_test {

using namespace tovrane::script;

namespace {

// drive() leaves each answer in a Lua global, because Run reports only success and the test reads
// old_save, movie and the rest afterwards with Evaluate.
constexpr const char* kStoryFixture = R"(
function drive()
  _rename('', 'ground')
  _priority('chara', 5)
  _block_thumbnail('chara', false)
  old_save = _SetSystemFlag(1, true)
  save_now = _GetSystemFlag(1)
  _playmusic(7, 1, 80)
  _save('*Chapter 1', 'ch1', false)
  exists_layer = _is_exist('ground', 3)
  effect_skip = _IsEffectSkip()
  _clear('*ground')
  movie = _playmovie('op')
end
)";

// The save point hook is a lambda without captures, so it reports through these two variables.
// SetUp zeroes only the count, so a test checks builds before it trusts built_title.
int builds = 0;
std::u16string built_title;

class StoryCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMusic();
    builds = 0;
    // With this hook in place a test can tell whether _save reached the point of building an
    // image, and with which title.
    tovrane::script::test::SetSavePointImage([](const std::u16string& title, const std::string&, bool) {
      built_title = title;
      ++builds;
    });
  }
  void TearDown() override {
    // The hook is taken out before the other resets, so it does not outlast the test that counts
    // with it.
    tovrane::script::test::SetSavePointImage(nullptr);
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }
  static void Layer(const std::u16string& name, const std::int32_t priority) {
    // The layer is allocated here and handed straight to the list; the test keeps no pointer and
    // never deletes it.
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, name, new CLayer(), priority));
  }
};

TEST_F(StoryCommandsTest, FixtureScriptDrivesTheCommands) {
  WriteScript("_global", kStoryFixture);
  StartEngine();
  Layer(u"bg", 0);
  Layer(u"chara", 1);
  Layer(u"other", 2);
  scene_state().fast_forward = true;  // music is deferred, the save point refused
  ASSERT_TRUE(Run("drive()"));
  // _SetSystemFlag answers the value before the write, here false, while the following
  // _GetSystemFlag already sees true.
  EXPECT_EQ(Evaluate("old_save"), "false");
  EXPECT_EQ(Evaluate("save_now"), "true");
  EXPECT_EQ(Evaluate("exists_layer"), "true");
  EXPECT_EQ(Evaluate("effect_skip"), "false");
  EXPECT_EQ(Evaluate("movie"), "false");
  // While running ahead, _playmusic(7, 1, 80) still records number 7 in the script variable
  // MusicNo and parks volume 80 as pending.
  EXPECT_EQ(get_script_var("MusicNo"), 7);
  EXPECT_EQ(story_music_state().pending_music_volume, 80);
  EXPECT_EQ(builds, 0);
  // _clear('*ground') leaves nothing of the three layers, although none was created under that
  // name.
  EXPECT_TRUE(scene_object_list().empty());

  scene_state().fast_forward = false;
  Layer(u"bg", 0);
  // The same command now gets through, since fast_forward is off. The leading star is not part of
  // the title: '*Chapter 2' arrives as "Chapter 2".
  ASSERT_TRUE(Run("_save('*Chapter 2', '', true)"));
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(built_title, u"Chapter 2");
}

TEST_F(StoryCommandsTest, NilNamesReadAsEmpty) {
  StartEngine();
  Layer(u"bg", 0);
  // An empty name reaches the layer whatever it is called: _priority(nil, 3) still finds it after
  // _rename has turned "bg" into "x".
  ASSERT_TRUE(Run("_rename(nil, 'x'); _priority(nil, 3); _block_thumbnail(nil, nil); _stopsound(nil)"));
  EXPECT_EQ(scene_object_list().front().name, u"x");
  EXPECT_EQ(scene_object_list().front().priority, 3);
  // Nothing is checked here beyond the calls raising no Lua error for nil names.
  ASSERT_TRUE(Run("_playsound(nil, nil, 100, -1); _fadesound(nil, 10, 1); _save(nil, nil, false)"));
  ASSERT_TRUE(Run("_clear(nil)"));
  EXPECT_TRUE(scene_object_list().empty());
  EXPECT_EQ(Evaluate("_is_exist(nil, 1)"), "false");
}

TEST_F(StoryCommandsTest, HostileNumbersChangeNothing) {
  StartEngine();
  // 1e300 and 0/0 can name no flag, so both the write and the read answer false instead of
  // failing.
  EXPECT_EQ(Evaluate("_SetSystemFlag(1e300, true)"), "false");
  EXPECT_EQ(Evaluate("_GetSystemFlag(0/0)"), "false");
  ASSERT_TRUE(Run("_ResetSystemFlag(-5); _volume(50, 0/0); _volume(50, 1e300)"));
}

}  // namespace

}  // namespace story_commands_test
