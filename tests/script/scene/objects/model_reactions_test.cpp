// Character models reacting to the story, on model doubles: the mouth follows the speaker's
// playing voice, reaction records of removed models go, idle motions fire on their interval,
// clicks outside a hit area start nothing, the system menu stops every reaction, and the
// voice of a reaction is drawn from the global generator.
#include "script/scene/objects/model_reactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/process/process.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_commands.h"
#include "script/scene/objects/object_list.h"
#include "device/sound/direct_sound.h"
#include "script/sound/voice_fixture.h"
#include "tlib/sys/random.h"

namespace model_reactions_test {

using namespace tovrane::script;

namespace {

// Both flags sit at namespace scope so that the input doubles can read them without a capture.
// SetUp puts them back to false, so a test raises one for the frames that need it.
bool g_clicked = false;
bool g_busy = false;

// Fixture that runs the reactions without model files or real input. Models are bare CL2DModel
// doubles, the pointer stands still, clicks and busy input come from the two flags, and a test
// moves time itself by calling a step function.
class ModelReactionsTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    ReadSwitches();  // every voice row at its default volume
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetObjectCommands();
    // The factory ignores the path it is given, so create_model_object succeeds with no model data
    // on disk. The models it hands out are freed in TearDown.
    tovrane::script::test::SetModelDouble([](const std::u16string&, int) -> CL2DModel* { return new CL2DModel(); });
    g_clicked = g_busy = false;
    auto& doubles = tovrane::script::test::reaction_input_doubles();
    // The pointer rests at (100, 100) and the answer true reports a valid position, so a test
    // about clicks has to change the click flag alone.
    doubles.pointer = [](float* x, float* y) {
      *x = 100.0f;
      *y = 100.0f;
      return true;
    };
    doubles.clicked = [] { return g_clicked; };
    doubles.busy = [] { return g_busy; };
  }
  void TearDown() override {
    stop_all_voices();
    // The model pointers are gathered before clear_objects empties the list. Afterwards there
    // would be no way left to reach them for the delete.
    std::vector<CL2DModel*> models;
    for (const SceneObject& entry : scene_object_list())
      if (entry.model) models.push_back(entry.model);
    clear_objects(nullptr);
    for (CL2DModel* model : models) delete model;  // doubles are the test's own
    tovrane::script::test::SetModelDouble(nullptr);
    tovrane::script::test::reaction_input_doubles() = {};
    tovrane::script::test::ResetObjectCommands();
    tovrane::script::test::ResetSceneObjects();
    VoiceTest::TearDown();
  }

  // Makes a listed model under the given object name. A null model is reported as a failure but
  // still returned, because a fatal assertion cannot be used in a function that returns a value.
  static CL2DModel* Model(const std::u16string& name, const std::int32_t kind = OBJECT_KIND_L2D_STAND) {
    CL2DModel* const model = create_model_object(name, kind, u"double", 0);
    EXPECT_NE(model, nullptr);
    return model;
  }
  // One frame at 60 Hz, so 30 calls make half a second on the reaction timers.
  static void Frame() { model_reaction_step(1.0 / 60.0); }

  // A playing main voice of one second of 16-bit samples of `amplitude`, listed last.
  static void PlayingVoice(const std::u16string& name, const std::int16_t amplitude) {
    // Mono at 22050 samples a second with 2 bytes each gives 44100 bytes a second. The 22050
    // samples below therefore fill exactly one second and the buffer size of 44100.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    const std::vector<std::int16_t> samples(22050, amplitude);
    tovrane::DSSound* sound = nullptr;
    // A failed assertion leaves this helper but not the test, which is why callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(tovrane::DirectSound::Get()->CreateBuffer(&sound, 0, &format, samples.data(), 44100), DS_OK);
    sound->SetName(name.c_str());
    sound->Play(0);
    voice_list().push_back(sound);
  }
};

// The object names tie a voice to its models: mir_001 moves s_Mirelle and leaves s_Lorvane shut,
// although both have lip sync on.
TEST_F(ModelReactionsTest, TheSpeakersVoiceOpensTheMouthOfHerModels) {
  CL2DModel* const mirelle = Model(u"s_Mirelle");
  CL2DModel* const other = Model(u"s_Lorvane");
  CL2DModel* const layer = Model(u"BG", OBJECT_KIND_L2D_LAYER);
  for (CL2DModel* model : {mirelle, other, layer}) model->set_lip_sync(true);
  ASSERT_NO_FATAL_FAILURE(PlayingVoice(u"mir_001", 8000));
  lip_sync_step(1.0 / 60.0);
  // The samples are constant, so the level is 8000 wherever the voice is read. Doubled and scaled
  // to full range it gives 16000 / 32767, about 0.488.
  EXPECT_FLOAT_EQ(mirelle->lip_value(), static_cast<float>(2.0 * 8000 / 32767.0));
  EXPECT_FLOAT_EQ(layer->lip_value(), mirelle->lip_value()) << "a model layer speaks for anyone";
  EXPECT_EQ(other->lip_value(), 0.0f);
  mirelle->set_lip_sync(false);
  lip_sync_step(1.0 / 60.0);
  EXPECT_EQ(mirelle->lip_value(), 0.0f) << "lip sync off closes the mouth";
}

// Her voice played as the story plays it: her row of the voice table gives it a volume, so it
// plays and her model's mouth follows it until it is stopped.
TEST_F(ModelReactionsTest, HerVoicePlayedByNameMovesHerMouth) {
  Voice("mir_001", 22050, 8000);
  CL2DModel* const mirelle = Model(u"s_mirelle");
  mirelle->set_lip_sync(true);
  EXPECT_EQ(character_voice_volume(u"mir_001", false), 100);
  ASSERT_EQ(play_voice(u"mir_001", true), 1);
  ASSERT_EQ(voice_list().size(), 1u) << "her voice plays";
  lip_sync_step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(mirelle->lip_value(), static_cast<float>(2.0 * 8000 / 32767.0));
  // Stopping the voice is not enough by itself for the check below: the mouth is set by a step, so
  // one more has to run before the value is read.
  stop_all_voices();
  lip_sync_step(1.0 / 60.0);
  EXPECT_EQ(mirelle->lip_value(), 0.0f);
}

TEST_F(ModelReactionsTest, TheFirstMatchingVoiceDrivesTheMouthAndSilenceClosesIt) {
  CL2DModel* const mirelle = Model(u"S_mirelle_smile");
  mirelle->set_lip_sync(true);
  // A mouth already open at 0.7 shows that the step writes the 0 itself and does not just leave a
  // starting value.
  mirelle->set_lip_value(0.7f);
  ASSERT_NO_FATAL_FAILURE(PlayingVoice(u"mir_001", 0));
  ASSERT_NO_FATAL_FAILURE(PlayingVoice(u"MIR_002", 20000));
  lip_sync_step(1.0 / 60.0);
  EXPECT_EQ(mirelle->lip_value(), 0.0f) << "the silent first voice drives it";
  ASSERT_EQ(voice_list().size(), 2u);
  // With the first voice stopped the next match takes over, again without regard to case. Its
  // level is 2 * 20000 / 32767, about 1.22, which is capped at 1.
  voice_list().front()->Stop();
  lip_sync_step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(mirelle->lip_value(), 1.0f) << "a loud voice opens it fully";
}

TEST_F(ModelReactionsTest, ARecordOfARemovedModelGoesAtTheNextFrame) {
  CL2DModel* const removed = Model(u"s_a");
  // A record can be made for an object that does not exist; it is the next frame that drops it.
  // Two idle records and one eyes record make the 3 below, and the two of s_a are left after the
  // frame.
  l2d_free_command(5.0, "Idle", u"", u"s_gone");
  l2d_free_command(5.0, "Idle", u"", u"s_a");
  l2d_eyes_command(true, u"s_a");
  l2d_eyes_command(true, u"s_a");
  ASSERT_EQ(reaction_records().size(), 3u) << "one eyes record per model";
  Frame();
  ASSERT_EQ(reaction_records().size(), 2u);
  EXPECT_EQ(reaction_records()[0].object, u"s_a");
  const std::u16string a = u"s_a";
  clear_objects(&a);
  delete removed;  // the doubles are the test's own: once out of the list, TearDown cannot find it
  Frame();
  EXPECT_TRUE(reaction_records().empty());
}

TEST_F(ModelReactionsTest, IdleMotionsFireOnTheirInterval) {
  CL2DModel* const model = Model(u"s_a");
  l2d_free_command(0.0, "Idle", u"", u"s_a");
  for (int frame = 0; frame < 3; ++frame) {
    // The group is emptied before each frame, so finding Idle again proves a new start and not the
    // one from the frame before.
    model->motion_group.clear();
    Frame();
    EXPECT_EQ(model->motion_group, "Idle") << "an interval of 0 fires every frame, frame " << frame;
  }
  // The Idle record has to go first, since with its interval of 0 it would keep setting the motion
  // group while Wave is being timed.
  reaction_records().clear();
  l2d_free_command(0.5, "Wave", u"", u"s_a");
  model->motion_group.clear();
  // 29 frames are 0.483 seconds, just short of the interval of 0.5.
  for (int frame = 0; frame < 29; ++frame) Frame();
  EXPECT_EQ(model->motion_group, "") << "not before half a second";
  // This would be the 30th frame, the one that reaches half a second. Busy input restarts the
  // count instead, so another 29 frames pass without a motion.
  g_busy = true;
  Frame();
  g_busy = false;
  for (int frame = 0; frame < 29; ++frame) Frame();
  EXPECT_EQ(model->motion_group, "") << "input starts the countdown again";
  // Together with the 29 frames before, these make 31 / 60 = 0.517 seconds. One frame alone would
  // land on 0.5, where the rounding of the summed steps could decide either way.
  for (int frame = 0; frame < 2; ++frame) Frame();
  EXPECT_EQ(model->motion_group, "Wave");
}

TEST_F(ModelReactionsTest, AClickOutsideAHitAreaStartsNothing) {
  CL2DModel* const model = Model(u"s_a");
  l2d_touch_command("Head", "Tap", u"mir_001", u"s_a");
  g_clicked = true;
  Frame();
  EXPECT_EQ(model->motion_group, "");
  EXPECT_TRUE(voice_list().empty());
}

TEST_F(ModelReactionsTest, WhileTheSystemMenuIsOpenNothingReacts) {
  CL2DModel* const model = Model(u"s_a");
  l2d_eyes_command(true, u"s_a");
  l2d_free_command(0.0, "Idle", u"", u"s_a");
  // A weight of 0.9 differs from the resting value 0, so the checks can tell an untouched model
  // from one that was set to rest.
  model->set_look_weight(0.9f);
  {
    // The menu counts as open while a process of this name exists. The inner block ends its life,
    // so the frame after the block runs with the menu closed.
    const tovrane::CProcess menu("SystemMenu");
    Frame();
    EXPECT_FLOAT_EQ(model->look_weight(), 0.9f) << "the eyes keep what they had";
    EXPECT_EQ(model->motion_group, "");
  }
  Frame();
  EXPECT_EQ(model->look_weight(), 0.0f) << "without input the eyes rest";
  EXPECT_EQ(model->motion_group, "Idle");
}

TEST_F(ModelReactionsTest, TheLookWeightFadesOverTheLastFiveSecondsAfterInput) {
  CL2DModel* const model = Model(u"s_a");
  l2d_eyes_command(true, u"s_a");
  g_busy = true;
  Frame();
  // A frame with input sets the weight to 0.4 and the timer to 8 seconds. The weight holds until 5
  // seconds are left and then falls in proportion.
  EXPECT_FLOAT_EQ(model->look_weight(), 0.4f);
  EXPECT_DOUBLE_EQ(reaction_records()[0].look_timer, 8.0);
  g_busy = false;
  // 8 - 4 leaves 4 seconds, so the weight is 0.4 * 4 / 5 = 0.32. The next step overshoots the end
  // by 6 seconds, and the weight stops at 0 instead of going negative.
  model_reaction_step(4.0);
  EXPECT_FLOAT_EQ(model->look_weight(), 0.4f * 4.0f / 5.0f);
  model_reaction_step(10.0);
  EXPECT_EQ(model->look_weight(), 0.0f);
  l2d_eyes_command(false, u"s_a");
  EXPECT_TRUE(reaction_records().empty());
}

TEST_F(ModelReactionsTest, TheReactionsVoiceFollowsTheSeededGenerator) {
  // All three voices are made available, so whichever one is drawn can really play and show up in
  // the list.
  for (const char* name : {"Lv_001", "Lv_002", "Lv_003"}) Voice(name);
  Model(u"s_a");
  l2d_free_command(0.0, "Idle", u"Lv_001, Lv_002/ Lv_003", u"s_a");
  for (int round = 0; round < 4; ++round) {
    ::xorshift128_t& state = ::global_xorshift128();
    // The first word of the state changes with each round, so the test compares four separate
    // draws. The state is a reference, so this seeds the global generator itself.
    state = {0x12345678u + static_cast<std::uint32_t>(round), 2u, 3u, 4u};
    ::xorshift128_t copy = state;
    // The prediction steps a copy and leaves the global state for the frame to use. It holds as
    // long as the voice choice is the first number drawn in that frame; a new draw ahead of it
    // would shift the result.
    const std::uint32_t expected = ::xorshift128_step(copy) % 3;
    // The voice of the round before is cleared away, so the single entry found below is the one
    // this frame started.
    stop_all_voices();
    Frame();
    ASSERT_EQ(voice_list().size(), 1u);
    ASSERT_NE(voice_list().front()->name(), nullptr);
    // The remainder 0, 1 or 2 is the position in the list of names, so 0 stands for Lv_001 and 2
    // for Lv_003.
    EXPECT_EQ(*voice_list().front()->name(), u"Lv_00" + std::u16string(1, static_cast<char16_t>(u'1' + expected)));
  }
}

TEST(VoiceNameLists, SplitAtBlanksCommasAndSlashes) {
  // Runs of separators count as one and those at the ends add nothing, so the double slash yields
  // no empty name between b and c.
  EXPECT_EQ(split_voice_names(u" a,b//c d "), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_TRUE(split_voice_names(u" ,/").empty());
}

}  // namespace

}  // namespace model_reactions_test
