// The effect test scene on the shipped test field with the shipped walker and lancer: its script
// functions, walking with and without the collision mesh, leaving back to the script, the
// motion slots, the wait for idle input and the fast mode, with the input record set by hand
// and the frame time given.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/typed_text.h"
#include "core/sound/sound_recorder.h"
#include "core/scene3d/effect_runtime.h"
#include "device/input/input_state.h"
#include "field/efftest/eff_test.h"
#include "field/efftest/efftest_commands.h"
#include "field/model/model.h"
#include "field/map/field_map.h"
#include "field/objects/camera_object.h"
#include "field/objects/shipped_objects_fixture.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/scene/objects/object_list.h"
#include "script/state/mouse_mode.h"
#include "script/variables/script_variables.h"
#include "support/lua_chunk.h"

namespace eff_test_test {

using namespace tovrane;

namespace {

using dunsoke::CEffTest;
using dunsoke::CurrentEffTest;

// Writes down the effect sounds the scene asks for.
class SoundRecordingRuntime final : public core::effect_runtime_t {
 public:
  // The drawing and update hooks are empty, so the scene's frames run with no effects behind them
  // and just the sound requests leave a trace.
  void update_view() override {}
  void apply_lights() override {}
  void update_all(double) override {}
  void draw_layer(std::int32_t, std::uint32_t) override {}
  // Puts a request into one string that a test can compare whole: name, percentage, and "now" for
  // a delay of exactly 0, as in "se001 100 now".
  void play_sound(const char16_t* name, const std::int32_t percent, const double delay) override {
    const std::string number = std::to_string(percent);
    // Copying the digits one by one into UTF-16 works because to_string yields plain ASCII
    // characters for an integer.
    sounds.push_back(std::u16string(name) + u" " + std::u16string(number.begin(), number.end()) +
                     (delay == 0.0 ? u" now" : u" later"));
  }
  std::vector<std::u16string> sounds;
};

// A process with nothing but a name. It takes the script's place on the process stack, so that the
// scene has something to wait below and to return to.
class StandInProcess final : public CProcess {
 public:
  explicit StandInProcess(const char* name) : CProcess(name) {}
};

// Runs the scene without a main loop: Keys writes the input record, Frames advances the scene by a
// given time, and Where reads the result from the character. Scene, Frames and Where dereference
// the current scene, so a create must have succeeded before they are called.
class EffTestSceneTest : public field_objects_test::ShippedObjectsTest {
 protected:
  void SetUp() override {
    ShippedObjectsTest::SetUp();
    // In() dereferences the input instance, so this has to succeed before a test sets keys or
    // mouse buttons.
    ASSERT_EQ(DIApplication::Initialize(), S_OK);
    core::install_effect_runtime(&runtime_);
    // The mouse mode, the motion slot and the loop switch are globals that an earlier test may
    // have changed.
    script::MouseMode() = 0;
    dunsoke::EffTestMotionSlot() = 0;
    dunsoke::EffTestMotionLoop() = false;
  }
  // The scene goes first, while the input and the effect runtime it works with are still
  // installed. The runtime is uninstalled before the fixture's member runtime_ is destroyed, so no
  // dangling pointer stays behind.
  void TearDown() override {
    efftest_cmd_release();
    script_.reset();
    core::install_effect_runtime(nullptr);
    DIApplication::Release();
    ShippedObjectsTest::TearDown();
  }
  static DIApplication& In() { return *DIApplication::Instance(); }
  // One frame of the input record: these keys held now, those held before.
  static void Keys(const std::vector<int>& now, const std::vector<int>& before = {}) {
    std::fill(std::begin(In().keys), std::end(In().keys), 0);
    std::fill(std::begin(In().previous_keys), std::end(In().previous_keys), 0);
    // DirectInput marks a key that is down with the high bit, 0x80.
    for (const int k : now) In().keys[k] = 0x80;
    for (const int k : before) In().previous_keys[k] = 0x80;
  }
  CEffTest& Scene() { return *CurrentEffTest()->main; }
  void Frames(const int count, const double dt = 1.0 / 60.0) {
    // The scene is advanced directly and not through the process stack, so it also gets its frame
    // while another process is in front.
    for (int i = 0; i < count; ++i) CurrentEffTest()->advance(dt);
  }
  D3DXVECTOR3 Where() { return Scene().character()->GetPosition(); }
  // A field model without a walkable-area file beside it.
  void OpenField() {
    // The copy takes the model alone under a new name, so the area file beside testfield.x does
    // not go with it. It must be made before the create call, and once per test, since copy_file
    // fails if the target exists.
    std::filesystem::copy_file(program() / "mesh" / "testfield.x", program() / "mesh" / "openfield.x");
  }
  // To be called before the create, so that the script already stands on the stack when the scene
  // is put below it.
  void WithScript() { script_ = std::make_unique<StandInProcess>("Script"); }

  SoundRecordingRuntime runtime_;
  std::unique_ptr<StandInProcess> script_;
};

TEST_F(EffTestSceneTest, TheFunctionsDoNothingBeforeTheSceneIsCreated) {
  EXPECT_FALSE(efftest_cmd_begin());
  EXPECT_FALSE(efftest_cmd_add_object("lancer", 1, 2, 3, 1, 1, 1, 0, 0, 0));
  efftest_cmd_set_enable(true);
  efftest_cmd_capture();
  // Releasing without a scene must be harmless, because TearDown does it after every test,
  // including those that create none.
  efftest_cmd_release();
  EXPECT_EQ(CurrentEffTest(), nullptr);
}

TEST_F(EffTestSceneTest, CreatingStandsTheCharacterOnTheFieldWithTheCameraFollowing) {
  WithScript();
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  EXPECT_EQ(TopProcessName(), "Script") << "the scene waits below the script";
  ASSERT_NE(FindProcess("EffTest"), nullptr);
  EXPECT_TRUE(Scene().ready());
  EXPECT_EQ(Scene().field()->id, -1);
  EXPECT_EQ(Scene().character()->id, -10);
  EXPECT_EQ(Scene().character()->desc.kind, dunsoke::FOBJ_KIND_SPRITE);
  EXPECT_EQ(Scene().character()->desc.directions, 4);
  EXPECT_EQ(Scene().camera()->id, -20);
  // The camera follows through this link, which holds the id of the character.
  EXPECT_EQ(Scene().camera()->GetFirstLink(), -10);
  ASSERT_NE(Scene().collision_mesh(), nullptr);
  // A face of 0 or more means that the mover found a place on the collision mesh.
  EXPECT_GE(Scene().mover().face, 0);
  EXPECT_NEAR(CurrentFieldSetting().camera.target.y, 2.6666667f, 1e-5f);
  EXPECT_TRUE(efftest_cmd_begin());
  EXPECT_EQ(TopProcessName(), "EffTest");
  // Kept just to compare addresses; after the second create the process behind it is gone and must
  // not be dereferenced.
  CProcess* const first = CurrentEffTest();
  ASSERT_TRUE(efftest_cmd_create("testfield", "lancer"));
  EXPECT_NE(CurrentEffTest(), first);
  int scenes = 0;
  // The stack can hold null entries, hence the check of p. Counting by name finds a leftover scene
  // that a single FindProcess would not reveal.
  for (CProcess* const p : ProcessStack()) scenes += p && p->name == "EffTest";
  EXPECT_EQ(scenes, 1) << "the first scene went";
  EXPECT_EQ(Scene().character()->desc.kind, dunsoke::FOBJ_KIND_MODEL);
  EXPECT_FLOAT_EQ(Scene().character()->desc.width, 1.0f);
}

TEST_F(EffTestSceneTest, ACaptureDrawsTheSceneIntoAStoryLayerNamedAfterIt) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "lancer"));
  efftest_cmd_capture();
  EXPECT_NE(script::find_layer(u"EffTest"), nullptr);
  // The captured layer is a story object, and TearDown has no step that removes it, so the test
  // clears the list itself.
  script::clear_objects(nullptr);
}

TEST_F(EffTestSceneTest, AnAddedObjectAtScaleOneAndNoTurnStandsAtItsPosition) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_add_object("lancer", 3, 4, 5, 1, 1, 1, 0, 0, 0));
  // Entry 0 is the field's own model, and added objects follow from entry 1.
  ASSERT_EQ(Scene().field()->maps().size(), 2u);
  const D3DXMATRIX world = Scene().field()->maps()[1]->model()->WorldMatrix();
  EXPECT_FLOAT_EQ(world._41, 3.0f);
  EXPECT_FLOAT_EQ(world._42, 4.0f);
  EXPECT_FLOAT_EQ(world._43, 5.0f);
  EXPECT_FLOAT_EQ(world._11, 1.0f);
  EXPECT_FALSE(efftest_cmd_add_object("nothing-here", 0, 0, 0, 1, 1, 1, 0, 0, 0));
}

TEST_F(EffTestSceneTest, WithoutAWalkableAreaTheCharacterWalksFreelyAt24UnitsASecond) {
  OpenField();
  ASSERT_TRUE(efftest_cmd_create("openfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  EXPECT_EQ(Scene().collision_mesh(), nullptr);
  const D3DXVECTOR3 start = Where();
  Keys({VK_UP});
  // 30 frames of 1/60 second make half a second, which at 24 units a second gives the 12 units
  // expected below. The height is left out of the distance.
  Frames(30);
  const D3DXVECTOR3 moved = Where() - start;
  EXPECT_NEAR(std::hypot(moved.x, moved.z), 12.0f, 1e-3f);
}

TEST_F(EffTestSceneTest, HoldingCWalksWithoutTheMeshAndTheNextMovePutsTheMoverBack) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  const D3DXVECTOR3 start = Scene().mover().position;
  // The Windows key codes of letters and digits equal their upper-case ASCII characters, so 'C'
  // can index the key record.
  Keys({VK_UP, 'C'});
  Frames(10);
  EXPECT_EQ(Scene().mover().position, start) << "the mover stays while C is held";
  const D3DXVECTOR3 free = Where();
  Keys({VK_UP});
  Frames(1);
  // One frame at 24 units a second covers 0.4 units, which stays under 0.5. The ten free frames
  // covered about 4, so a step from the mover's old position would show as a much larger gap.
  const D3DXVECTOR3 gap = Where() - free;
  EXPECT_LT(std::hypot(gap.x, gap.z), 0.5f) << "walked on from where the character was";
  EXPECT_EQ(Where(), Scene().mover().position);
}

TEST_F(EffTestSceneTest, EscapeReturnsToTheScriptWithResultOneAndTheSound) {
  WithScript();
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  // Set to 0 beforehand so that the 1 read below must come from leaving the scene.
  script::set_script_var("Result", 0);
  Keys({VK_ESCAPE});
  Frames(1);
  EXPECT_EQ(TopProcessName(), "Script");
  EXPECT_EQ(script::get_script_var_cell("Result").first, 1u);
  EXPECT_EQ(runtime_.sounds, (std::vector<std::u16string>{u"se001 100 now"}));
  // Back in front with Escape still held: nothing moves until every key is up.
  Frames(1);  // notes that it lost the front
  ASSERT_TRUE(efftest_cmd_begin());
  // The keys are in both lists, so they count as held since before the scene came back. Escape
  // must not leave again, and Up must not walk.
  Keys({VK_ESCAPE, VK_UP}, {VK_ESCAPE, VK_UP});
  const D3DXVECTOR3 start = Where();
  Frames(5);
  EXPECT_EQ(Where(), start);
  EXPECT_EQ(TopProcessName(), "EffTest");
  // One frame with no key down ends the wait for idle input.
  Keys({});
  Frames(1);
  // Up is given as held and not as newly pressed: walking goes by the key being down.
  Keys({VK_UP}, {VK_UP});
  Frames(5);
  EXPECT_NE(Where(), start);
}

TEST_F(EffTestSceneTest, ARightClickLeavesButARightDragOnlyStandsTheCharacter) {
  WithScript();
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  script::set_script_var("Result", 0);
  // Sets the right button, index 1 in the DirectInput mouse state, for this frame and the one
  // before, places the cursor and runs one frame. A press is (true, false) and a release (false,
  // true).
  const auto right = [&](const bool now, const bool before, const int x, const int y) {
    In().mouse_state.buttons[1] = now ? 0x80 : 0;
    In().previous_mouse.buttons[1] = before ? 0x80 : 0;
    SetCursorPos(x, y);
    Frames(1);
  };
  right(true, false, 100, 100);
  right(true, true, 130, 100);
  // The release comes 40 pixels from the press, so it ends a drag and not a click.
  right(false, true, 140, 100);
  EXPECT_EQ(TopProcessName(), "EffTest") << "a drag turns the view and stays";
  EXPECT_EQ(script::get_script_var_cell("Result").first, 0u);
  EXPECT_TRUE(runtime_.sounds.empty());
  right(true, false, 100, 100);
  // The cursor has moved by 2 pixels on both axes, the largest shift that the test expects to pass
  // as a click.
  right(false, true, 102, 98);
  EXPECT_EQ(TopProcessName(), "Script") << "a click within two pixels leaves";
  EXPECT_EQ(script::get_script_var_cell("Result").first, 1u);
  EXPECT_EQ(runtime_.sounds, (std::vector<std::u16string>{u"se001 100 now"}));
}

TEST_F(EffTestSceneTest, TypingTestmodeFlipsTheTestSwitchWithItsSound) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  core::test::RecordSoundPlays sounds;
  // The leading x and the capitals show that the word is found after other typing and without
  // regard to case.
  for (const char c : std::string("xTestMode")) AppendTypedText(c);
  Frames(1);
  EXPECT_TRUE(Scene().test_mode());
  // The text is emptied once the word is found; left in place, it could flip the switch again in
  // the next frame.
  EXPECT_TRUE(TypedText().empty());
  for (const char c : std::string("testmode")) AppendTypedText(c);
  Frames(1);
  EXPECT_FALSE(Scene().test_mode());
  // Switching on plays se001 and switching off se002. These plays are caught by the sound recorder
  // and not by runtime_.
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se001", u"se002"}));
}

TEST_F(EffTestSceneTest, ShiftAndFivePlaysTheDamageMotionOnceAndPausesTheWalk) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  Keys({VK_SHIFT, '5'});
  Frames(1);
  EXPECT_GT(Scene().one_shot_time(), 0.0);
  // A motion played once leaves the chosen slot at 0; the remaining time alone tells that it runs.
  EXPECT_EQ(dunsoke::EffTestMotionSlot(), 0);
  const D3DXVECTOR3 start = Where();
  Keys({VK_UP});
  Frames(3);
  EXPECT_EQ(Where(), start) << "paused while the motion plays";
  // Two seconds are enough for the motion to end, and since Up is still held the walk then goes on
  // by itself.
  Frames(120);
  EXPECT_EQ(Scene().one_shot_time(), 0.0);
  EXPECT_NE(Where(), start);
}

TEST_F(EffTestSceneTest, ShiftZAndFiveLoopsWithoutAPause) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  Keys({VK_SHIFT, 'Z', '5'});
  Frames(1);
  // A looping motion has no end to wait for, so no one-shot time is set and the walk is not
  // paused.
  EXPECT_EQ(Scene().one_shot_time(), 0.0);
  EXPECT_TRUE(dunsoke::EffTestMotionLoop());
}

TEST_F(EffTestSceneTest, ShiftNineAndZeroOnAModelDoNothing) {
  ASSERT_TRUE(efftest_cmd_create("testfield", "lancer"));
  ASSERT_TRUE(efftest_cmd_begin());
  for (const int digit : {'9', '0'}) {
    Keys({VK_SHIFT, digit});
    Frames(1);
    EXPECT_EQ(dunsoke::EffTestMotionSlot(), 0);
    EXPECT_EQ(Scene().one_shot_time(), 0.0);
  }
}

TEST_F(EffTestSceneTest, CtrlRunsFourTimesFasterUpToATwelfthOfASecond) {
  OpenField();
  ASSERT_TRUE(efftest_cmd_create("openfield", "walker"));
  ASSERT_TRUE(efftest_cmd_begin());
  D3DXVECTOR3 start = Where();
  Keys({VK_UP, VK_CONTROL});
  Frames(1, 1.0 / 60.0);
  D3DXVECTOR3 moved = Where() - start;
  // Four times 1/60 is 1/15 second, still under the limit of 1/12, so the full 1.6 units are
  // covered.
  EXPECT_NEAR(std::hypot(moved.x, moved.z), 24.0f * 4.0f / 60.0f, 1e-3f);
  start = Where();
  Frames(1, 1.0 / 10.0);
  moved = Where() - start;
  // Four times 1/10 would be 0.4 seconds and 9.6 units; the limit of 1/12 second cuts this to 2
  // units.
  EXPECT_NEAR(std::hypot(moved.x, moved.z), 24.0f / 12.0f, 1e-3f);
}

}  // namespace

namespace {

// The scene's picture in a 320 x 180 viewport after the character walked right and then up to
// the pillar at (12, 18).
class EffTestPictureTest : public EffTestSceneTest,
                           public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Each parameter pairs a character with its golden image. The image belongs to this exact run of
// keys and frames, so a changed count calls for new images.
TEST_P(EffTestPictureTest, TheCharacterStandsBeforeThePillar) {
  const auto [character, golden] = GetParam();
  ASSERT_TRUE(efftest_cmd_create("testfield", character));
  ASSERT_TRUE(efftest_cmd_begin());
  Keys({VK_RIGHT});
  Frames(30);
  Keys({VK_UP});
  // A second of free walking would cover 24 units; the pillar at z = 18 stops the character at
  // 16.9, which is checked before the picture is taken.
  Frames(60);
  Keys({});
  Frames(30);
  EXPECT_NEAR(Where().z, 16.9f, 1e-3f);
  const D3DVIEWPORT9 viewport{0, 0, 320, 180, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  device_->BeginScene();
  CurrentEffTest()->draw();
  const test_support::Picture whole = EndScene();
  test_support::Picture picture;
  picture.width = 320;
  picture.height = 180;
  // Rows are stored one after another from the top, so the first 320 x 180 pixels form the
  // viewport's picture as long as the target is 320 pixels wide.
  picture.pixels.assign(whole.pixels.begin(), whole.pixels.begin() + 320 * 180);
  EXPECT_TRUE(test_support::MatchesGolden(picture, golden, 8, 0.002));
}

INSTANTIATE_TEST_SUITE_P(Characters, EffTestPictureTest,
                         ::testing::Values(std::pair{"walker", "efftest_walker.png"},
                                           std::pair{"lancer", "efftest_lancer.png"}),
                         [](const auto& info) { return std::string(info.param.first); });

// The same scene as the scripts drive it, through the story engine's functions.
class EffTestScriptTest : public EffTestSceneTest {
 protected:
  // The scene is installed before the engine starts, so that the EFFTEST functions are there for
  // the scripts the tests run.
  void SetUp() override {
    EffTestSceneTest::SetUp();
    dunsoke::install_effect_test_scene();
    script::InitScriptEngine();
  }
  // The engine is shut down first; then the once-flag and the binding families are reset, so that
  // the next SetUp can go through the same start again. The base fixture releases the scene last.
  void TearDown() override {
    script::ShutdownScriptEngine();
    script::test::ResetInitOnceFlag();
    script::test::ClearBindingFamilies();
    EffTestSceneTest::TearDown();
  }
  static std::string Evaluate(const std::string& expression) {
    return test_support::EvaluateChunk(script::GetScriptState(), expression);
  }
  static bool Run(const std::string& source) { return test_support::RunChunk(script::GetScriptState(), source, nullptr); }
  // Index 0 is the field and added objects count from 1 in the order of their calls. The index is
  // not checked, so the object must have been added.
  static D3DXMATRIX ObjectWorld(const std::size_t index) {
    return CurrentEffTest()->main->field()->maps()[index]->model()->WorldMatrix();
  }
};

TEST_F(EffTestScriptTest, BeforeACreateTheCallsDoNothing) {
  EXPECT_EQ(Evaluate("EFFTEST_Begin()"), "false");
  // Run tells whether the chunk went through, so this checks that the calls raise no Lua error
  // without a scene.
  EXPECT_TRUE(Run("EFFTEST_Capture() EFFTEST_SetEnable(true)"));
  EXPECT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 1, 2, 3, 1, 1, 1, 0, 0, 0)"), "false");
  EXPECT_EQ(CurrentEffTest(), nullptr);
  EXPECT_EQ(script::find_layer(u"EffTest"), nullptr) << "nothing was captured";
}

TEST_F(EffTestScriptTest, ASecondCreateReplacesTheFirstScene) {
  WithScript();
  ASSERT_EQ(Evaluate("EFFTEST_Create('testfield', 'walker')"), "true");
  CProcess* const first = CurrentEffTest();
  EXPECT_EQ(TopProcessName(), "Script") << "the scene waits below the script until it begins";
  ASSERT_EQ(Evaluate("EFFTEST_Begin()"), "true");
  EXPECT_EQ(TopProcessName(), "EffTest");
  ASSERT_EQ(Evaluate("EFFTEST_Create('testfield', 'lancer')"), "true");
  EXPECT_NE(CurrentEffTest(), first);
  int scenes = 0;
  for (CProcess* const p : ProcessStack()) scenes += p && p->name == "EffTest";
  EXPECT_EQ(scenes, 1) << "the first scene went";
  // The failed create also takes down the lancer scene that stood before it, so a caller is left
  // with no scene and not with the old one.
  EXPECT_EQ(Evaluate("EFFTEST_Create('no-such-field', 'walker')"), "false");
  EXPECT_EQ(CurrentEffTest(), nullptr) << "a scene without its field is dropped";
  EXPECT_EQ(FindProcess("EffTest"), nullptr);
}

TEST_F(EffTestScriptTest, AnObjectStandsAtItsPositionTurnedByPitchYawAndRoll) {
  ASSERT_EQ(Evaluate("EFFTEST_Create('testfield', 'walker')"), "true");
  ASSERT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 3, 4, 5, 1, 1, 1, 0, 0, 0)"), "true");
  D3DXMATRIX world = ObjectWorld(1);
  EXPECT_FLOAT_EQ(world._41, 3.0f);
  EXPECT_FLOAT_EQ(world._42, 4.0f);
  EXPECT_FLOAT_EQ(world._43, 5.0f);
  EXPECT_FLOAT_EQ(world._11, 1.0f);
  EXPECT_FLOAT_EQ(world._22, 1.0f);
  EXPECT_FLOAT_EQ(world._33, 1.0f);
  // The first angle turns about x (pitch), the second about y (yaw), the third about z (roll).
  ASSERT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 0, 0, 0, 1, 1, 1, math.pi / 2, 0, 0)"), "true");
  world = ObjectWorld(2);
  // Direct3D's matrix for a turn about x has the sine in _23, which is 1 at a quarter turn, while
  // _11 on the axis stays 1.
  EXPECT_NEAR(world._23, 1.0f, 1e-6f);
  EXPECT_NEAR(world._11, 1.0f, 1e-6f);
  ASSERT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 0, 0, 0, 1, 1, 1, 0, math.pi / 2, 0)"), "true");
  world = ObjectWorld(3);
  // For a turn about y the positive sine is in _31, and _22 is the element left at 1.
  EXPECT_NEAR(world._31, 1.0f, 1e-6f);
  EXPECT_NEAR(world._22, 1.0f, 1e-6f);
  ASSERT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 0, 0, 0, 2, 2, 2, 0, 0, math.pi / 2)"), "true");
  world = ObjectWorld(4);
  // The sine of 1 in _12 is multiplied by the scale of 2, and _33 on the axis shows the scale
  // alone.
  EXPECT_NEAR(world._12, 2.0f, 1e-6f);
  EXPECT_NEAR(world._33, 2.0f, 1e-6f);
}

TEST_F(EffTestScriptTest, HostileNumbersAndNamesAreNoHarm) {
  EXPECT_EQ(Evaluate("EFFTEST_Create(string.rep('f', 100000), string.rep('c', 100000))"), "false");
  ASSERT_EQ(Evaluate("EFFTEST_Create('testfield', 'walker')"), "true");
  EXPECT_EQ(Evaluate("_EFFTEST_AddObject(string.rep('m', 100000), 0, 0, 0, 1, 1, 1, 0, 0, 0)"), "false");
  // Whether such an object is accepted is left open; the call just has to return a boolean and not
  // raise an error. In Lua 0/0 is NaN, and 1e300 is far beyond the range of a float, about 3.4e38.
  EXPECT_EQ(Evaluate("type(_EFFTEST_AddObject('lancer', 0/0, 1e300, -1e300, 0/0, 1e300, 0, 0/0, 1e300, -1e300))"),
            "boolean");
  ASSERT_TRUE(Run("EFFTEST_Capture() EFFTEST_SetEnable(nil)"));
  // Lua's nil counts as false, so the call switches the scene off.
  EXPECT_EQ(CurrentEffTest()->alive, 0);
  ASSERT_TRUE(Run("EFFTEST_Release()"));
  EXPECT_EQ(CurrentEffTest(), nullptr);
  // The capture above left a layer in the story's object list, and releasing the scene is not
  // relied on to remove it.
  script::clear_objects(nullptr);
}

}  // namespace

}  // namespace eff_test_test
