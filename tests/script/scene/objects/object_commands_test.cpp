// The scene's object commands through their bindings: `_effect`'s items and their attach,
// `_trans`' rule texture and effect, `_l2d_layer`'s request, `_l2d_touch`'s record with its cut
// texts and `_stand_free`'s entries.
#include "script/scene/objects/object_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/scene/links/stand_touch.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "sprite_pack/sprite_writer.h"
#include "support/app_device.h"
#include "support/picture_files.h"

namespace object_commands_test {

using namespace tovrane::script;

namespace {

// Fixture for commands run as script text. Objects, scene state, pending items, reaction records
// and stand records are shared by the whole process, so they are reset both before and after each
// test.
class ObjectCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The settings are copied whole before a test can change them, and TearDown writes them back.
    // Without that, a switch turned off in one test would stay off for the next.
    saved_settings_ = tovrane::Settings();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetObjectCommands();
    stand_records().clear();
    StartEngine();
  }
  void TearDown() override {
    tovrane::script::test::ResetObjectCommands();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    stand_records().clear();
    tovrane::Settings() = saved_settings_;
    ScriptTest::TearDown();
  }
  // A listed layer without a picture.
  static CLayer* AddLayer(const std::u16string& name) {
    // The layer is reached through its list entry from here on. Tests keep the returned pointer
    // for checks and leave the removal to the list.
    auto* layer = new CLayer();
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, name, layer, 0));
    return layer;
  }
  // Gives the single item waiting to be attached. Call it after an _effect that built one, and
  // empty the list before building the next, because the count is expected to be exactly 1.
  static const TweenItem& Pending() {
    EXPECT_EQ(pending_tween_items().size(), 1u);
    return pending_tween_items().back();
  }

  tovrane::SettingsRecord saved_settings_;
};

// One _effect call and the item it should leave behind. The kind is kept apart from the argument
// text because it is both passed to the command and compared with the item's type.
struct EffectCommandCase {
  const char* call;  // the arguments after the kind
  std::int32_t kind;
  // Tells which view of the first operand is meaningful for this kind: the float one if true, the
  // integer one if false.
  bool float_a;
  // The first operand after conversion. An alpha of 0.5 becomes 127, the whole part of 127.5; a
  // horizontal 0.5 becomes 640 and a rotation of 0.25 becomes 90; -1.7 is cut to -1. The colour
  // 128, 255, 16, 1 is packed as 0x80FF1001. A double holds all of these exactly.
  double a;
  // The second operand, always read as a float. A vertical 0.5 becomes 360 and 0.25 becomes 180,
  // while scale factors pass through unchanged and kind 9 cuts 2.9 to 2.
  float b;
  // The duration after conversion: -0.3 gives 0.3 and 1000 gives 0, while ordinary values are
  // kept.
  double duration;
  // True for the cases with a positive duration. Zero, negative and 1000 all give an item that
  // does not block, so the sign of the argument carries a meaning of its own besides the length.
  bool blocking;
  const char* text;
};

class EffectItemTest : public ObjectCommandsTest, public ::testing::WithParamInterface<EffectCommandCase> {};

TEST_P(EffectItemTest, BuildsOneItemWithTheOperandsOfItsKind) {
  const EffectCommandCase& c = GetParam();
  // The total is read before the call, so the last check measures what this one item added and not
  // whatever was there already.
  const double waited = scene_state().wait_total;
  ASSERT_TRUE(Run("_effect(" + std::to_string(c.kind) + ", " + c.call + ")"));
  const TweenItem& item = Pending();
  EXPECT_EQ(item.type, c.kind);
  if (c.float_a) EXPECT_FLOAT_EQ(item.a.as_float(), static_cast<float>(c.a));
  else EXPECT_EQ(item.a.as_int(), static_cast<std::int32_t>(c.a));
  EXPECT_FLOAT_EQ(item.b, c.b);
  EXPECT_DOUBLE_EQ(item.duration, c.duration);
  // Blocking depends on the case and is compared as a truth value. The active flag in the next
  // check must be set for every kind.
  EXPECT_EQ((item.flags & kTweenBlocking) != 0, c.blocking);
  EXPECT_EQ(item.flags & kTweenActive, kTweenActive);
  EXPECT_EQ(item.text, platform::Utf8ToUtf16(c.text));
  EXPECT_DOUBLE_EQ(scene_state().wait_total - waited, c.duration) << "outside replay only the item's own";
}

// Without a device the display scale is 1 and the visual origin (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectItemTest,
    ::testing::Values(EffectCommandCase{"0.5, 0, 0, 0, 0, 0, '', 1, 0", 4, false, 127, 0, 1.0, true, ""},
                      EffectCommandCase{"0.5, 0.5, 0, 0, 0, 0, '', 0.5, 2", 2, true, 640, 360, 0.5, true, ""},
                      EffectCommandCase{"0.5, 0.25, 0, 0, 0, 0, '', 0, 0", 3, true, 640, 180, 0.0, false, ""},
                      EffectCommandCase{"2, 3, 0, 0, 0, 0, '', -0.3, 0", 5, true, 2, 3, 0.3, false, ""},
                      EffectCommandCase{"0.25, 0, 0, 0, 0, 0, '', 1000, 0", 6, true, 90, 0, 0.0, false, ""},
                      EffectCommandCase{"4, 2, 0, 0, 0, 0, '', 0, 0", 8, true, 4, 2, 0.0, false, ""},
                      EffectCommandCase{"-1.7, 2.9, 0, 0, 0, 0, '', 0, 0", 9, false, -1, 2, 0.0, false, ""},
                      EffectCommandCase{"1.9, 0, 0, 0, 0, 0, 'wave', 0, 0", 11, false, 1, 0, 0.0, false, "wave"},
                      EffectCommandCase{"0, 0, 0, 0, 0, 0, 'top', 0, 0", 12, false, 0, 0, 0.0, false, "top"},
                      EffectCommandCase{"120.5, 0, 0, 0, 0, 0, '', 0, 0", 13, false, 120, 0, 0.0, false, ""},
                      EffectCommandCase{"0, 0, 128, 255, 16, 1, '', 0, 0", 16, false,
                                 static_cast<double>(static_cast<std::int32_t>(0x80FF1001u)), 0, 0.0, false, ""},
                      EffectCommandCase{"0, 0, 0, 0, 0, 0, '', 2, 0", 10, false, 0, 0, 2.0, true, ""}));

// Easing 3 passes through while 1000 is turned into 0. With advanced effects switched off, the
// duration of 2 falls to 0 and the item no longer blocks.
TEST_F(ObjectCommandsTest, EveryItemIsInstantWithoutAdvancedEffectsAndEasing1000IsNone) {
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 2, 1000)"));
  EXPECT_EQ(Pending().easing, 0);
  // Items stay pending until an attach takes them, so without this the next Pending would find
  // two.
  pending_tween_items().clear();
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 2, 3)"));
  EXPECT_EQ(Pending().easing, 3);
  pending_tween_items().clear();
  tovrane::Settings().AdvEffectEnable = 0;
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 2, 3)"));
  EXPECT_DOUBLE_EQ(Pending().duration, 0.0);
  EXPECT_EQ(Pending().flags & kTweenBlocking, 0);
}

TEST_F(ObjectCommandsTest, ANaNDurationMakesAnInstantItem) {
  // The script's 0/0 is NaN. It must be caught before it reaches the total wait, because one NaN
  // added there would turn every later sum into NaN.
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 0/0, 0)"));
  EXPECT_DOUBLE_EQ(Pending().duration, 0.0);
  EXPECT_DOUBLE_EQ(scene_state().wait_total, 0.0);
}

TEST_F(ObjectCommandsTest, ReplayWithoutCancelLoadSkipCountsTheItemsTimeOnceMore) {
  // While fast forward is on, the time of an item is counted twice: 1.5 for the item and 1.5 again
  // gives 3.
  scene_state().fast_forward = true;
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 1.5, 0)"));
  EXPECT_DOUBLE_EQ(scene_state().wait_total, 3.0);
  // With this flag set the extra share is left out, so the second call adds its own 1.5 alone and
  // the total goes from 3 to 4.5.
  scene_state().flags.CancelLoadSkip = 1;
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 1.5, 0)"));
  EXPECT_DOUBLE_EQ(scene_state().wait_total, 4.5);
}

TEST_F(ObjectCommandsTest, AttachingToNoObjectStillEmptiesThePendingList) {
  AddLayer(u"hero");
  ASSERT_TRUE(Run("_effect(4, 1, 0, 0, 0, 0, 0, '', 1, 0)"));
  // Kind 0 attaches what is pending: its first operand is the mode and its text is the name of the
  // object. No object here begins with villain.
  ASSERT_TRUE(Run("_effect(0, 0, 0, 0, 0, 0, 0, 'villain', 0, 0)"));
  EXPECT_TRUE(pending_tween_items().empty());
  // A second attach to an object that does exist would bring over any item that had survived, so
  // an empty list on hero proves they were dropped.
  ASSERT_TRUE(Run("_effect(0, 2, 0, 0, 0, 0, 0, 'hero', 0, 0)"));
  EXPECT_TRUE(find_layer(u"hero")->layer->tweens.empty()) << "the items built for the missing object are gone";
}

TEST_F(ObjectCommandsTest, AttachModesReplaceBelowOneAndAppendAtTwo) {
  CLayer* const layer = AddLayer(u"hero_face");
  // Reads the layer's items anew at each call, so the same helper shows the list after every
  // attach.
  const auto types = [&] {
    std::vector<std::int32_t> list;
    for (const TweenItem& item : layer->tweens) list.push_back(item.type);
    return list;
  };
  ASSERT_TRUE(Run("_effect(4, 0.5, 0, 0, 0, 0, 0, '', 1, 0)"));
  ASSERT_TRUE(Run("_effect(0, 0, 0, 0, 0, 0, 0, 'HERO', 0, 0)"));  // a prefix, without case
  EXPECT_EQ(types(), std::vector<std::int32_t>{TWEEN_ALPHA});
  // A new scale item replaces the alpha item already on the layer, which shows that a replacing
  // attach clears the old list first.
  ASSERT_TRUE(Run("_effect(5, 2, 2, 0, 0, 0, 0, '', 1, 0)"));
  ASSERT_TRUE(Run("_effect(0, 0.9, 0, 0, 0, 0, 0, 'hero', 0, 0)"));
  EXPECT_EQ(types(), std::vector<std::int32_t>{TWEEN_SCALE}) << "0.9 truncates to mode 0: replace";
  ASSERT_TRUE(Run("_effect(6, 0.5, 0, 0, 0, 0, 0, '', 1, 0)"));
  ASSERT_TRUE(Run("_effect(0, 2, 0, 0, 0, 0, 0, 'hero', 0, 0)"));
  EXPECT_EQ(types(), (std::vector<std::int32_t>{TWEEN_SCALE, TWEEN_ROTATE})) << "mode 2 appends";
  AddLayer(u"first");
  // The name is set by hand because the attach below passes none. The item of kind 13 then joins
  // the two already there, making 3.
  current_object_name() = u"hero_face";
  ASSERT_TRUE(Run("_effect(13, 5, 0, 0, 0, 0, 0, '', 0, 0)"));
  ASSERT_TRUE(Run("_effect(0, 2, 0, 0, 0, 0, 0, '', 0, 0)"));
  EXPECT_EQ(types().size(), 3u) << "an empty name: the current object";
  EXPECT_TRUE(pending_tween_items().empty());
}

TEST_F(ObjectCommandsTest, AnObjectWhoseItemsEndAtOnceIsRemovedByItsOwnName) {
  AddLayer(u"flash_white");
  AddLayer(u"stays");
  // A kind 10 item with no duration is over as soon as it is attached, and the object goes with it
  // inside the attach command.
  ASSERT_TRUE(Run("_effect(10, 0, 0, 0, 0, 0, 0, '', 0, 0)"));
  // The object is found by the prefix flash but has to be removed as flash_white. Clearing
  // compares whole names, so clearing by the text of the command would match nothing.
  ASSERT_TRUE(Run("_effect(0, 0, 0, 0, 0, 0, 0, 'flash', 0, 0)"));
  EXPECT_EQ(find_layer(u"flash_white"), nullptr);
  EXPECT_NE(find_layer(u"stays"), nullptr);
}

// Texts longer than their field are cut, not refused. The hit area and motion group keep 31
// characters and the voices keep 63, each with room for the closing zero.
TEST_F(ObjectCommandsTest, AModelReactionKeepsItsTextsWithinTheirFields) {
  current_object_name() = u"lorvane";
  const std::string long_name(40, 'h');
  // The empty last argument puts the record on the current object, lorvane; the second call names
  // its object itself.
  ASSERT_TRUE(Run("_l2d_touch('" + long_name + "', 'TapBody', 'v_01,v_02', '')"));
  ASSERT_TRUE(Run("_l2d_touch('Head', '" + std::string(70, 'm') + "', '" + std::string(100, 'v') + "', 'other')"));
  const std::vector<ReactionRecord>& records = reaction_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].object, u"lorvane");
  EXPECT_EQ(records[0].mode, kReactionClick);
  // The field is read as a zero-terminated string, so this checks the terminator as well as the
  // cut from 40 to 31 characters.
  EXPECT_EQ(std::string(records[0].hit_area.data()), std::string(31, 'h'));
  EXPECT_EQ(std::string(records[0].motion_group.data()), "TapBody");
  EXPECT_EQ(std::u16string(records[0].voices.data()), u"v_01,v_02");
  EXPECT_EQ(records[1].object, u"other");
  EXPECT_EQ(std::string(records[1].motion_group.data()), std::string(31, 'm'));
  EXPECT_EQ(std::u16string(records[1].voices.data()), std::u16string(63, u'v'));
  clear_reaction_records();
  EXPECT_TRUE(reaction_records().empty());
}

// Entries for one stand collect in one record in the order they were added. Names are compared
// with case here, unlike the object look-ups, so Hero opens a second record.
TEST_F(ObjectCommandsTest, ASecondFreeEntryGoesToTheSameStandRecord) {
  ASSERT_TRUE(Run("_stand_free('hero', 'mood', 0.5)"));
  ASSERT_TRUE(Run("_stand_free('hero', 'pose', 2)"));
  ASSERT_TRUE(Run("_stand_free('Hero', 'mood', 1)"));  // exact names: another record
  ASSERT_EQ(stand_records().size(), 2u);
  const StandRecord* const record = find_stand_record(u"hero");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->free_entries.size(), 2u);
  EXPECT_EQ(record->free_entries[0].label, "mood");
  // The single number of the command fills both values of the entry.
  EXPECT_DOUBLE_EQ(record->free_entries[0].value0, 0.5);
  EXPECT_DOUBLE_EQ(record->free_entries[0].value1, 0.5);
  EXPECT_EQ(record->free_entries[1].label, "pose");
}

// The arguments of a model layer command and the request they should become. The last field
// differs from the given priority when that one is negative.
struct ModelLayerCommandCase {
  const char16_t* model;
  const char16_t* name;
  std::int32_t priority;
  const char16_t* path;
  const char16_t* object;
  std::int32_t used_priority;
};

// The request is worked out from its arguments alone, so these cases need no engine, device or
// object list.
class ModelLayerRequestTest : public ::testing::TestWithParam<ModelLayerCommandCase> {};

TEST_P(ModelLayerRequestTest, PathNameAndPriority) {
  const ModelLayerCommandCase& c = GetParam();
  const ModelLayerRequest request = model_layer_request(c.model, c.name, c.priority);
  EXPECT_EQ(request.path, c.path);
  EXPECT_EQ(request.name, c.object);
  EXPECT_EQ(request.priority, c.used_priority);
}

// A bare # takes BG as its model, a longer # name is kept as it is, and any other name becomes
// folder\name with the two alike. An empty object name becomes BG. A negative priority turns into
// 0 for BG and 1 for any other name, so twin with -5 gets 1, while the given 3 is kept.
INSTANTIATE_TEST_SUITE_P(Requests, ModelLayerRequestTest,
                         ::testing::Values(ModelLayerCommandCase{u"#", u"", -1, u"#BG", u"BG", 0},
                                           ModelLayerCommandCase{u"#hero", u"twin", -5, u"#hero", u"twin", 1},
                                           ModelLayerCommandCase{u"lorvane", u"", 3, u"lorvane\\lorvane", u"BG", 3},
                                           ModelLayerCommandCase{u"lorvane", u"stage", -1, u"lorvane\\lorvane", u"stage", 1},
                                           ModelLayerCommandCase{u"lorvane", u"BG", -1, u"lorvane\\lorvane", u"BG", 0}));

// `_trans` and `_sprite` on the software device.
class ObjectDeviceTest : public ObjectCommandsTest {
 protected:
  // The device is opened last, after its controls are reset and the shell globals it may look at
  // are filled in. If opening fails, the fatal assertion also keeps the test body from running.
  void SetUp() override {
    ObjectCommandsTest::SetUp();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    // A made-up handle that belongs to no window; it is there so that the value is not null, and
    // TearDown takes it back.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 64, .height = 32, .depth = D3DFMT_UNKNOWN, .lockable = true}),
              nullptr);
    // The counter runs on for the whole process. It starts again here so that the first unnamed
    // sprite is sp0000 whatever ran before.
    tovrane::script::test::ResetSpriteNameCounter();
  }
  void TearDown() override {
    // The objects go before the device, because their entries may still hold textures that were
    // created on it.
    tovrane::script::test::ResetSceneObjects();
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    ObjectCommandsTest::TearDown();
  }
  // Writes a 4 by 4 greyscale picture, 16 samples of middle grey, to the folder where _trans finds
  // its rules.
  void WriteRule(const std::string& name) const {
    test_support::PngLayout layout;
    layout.width = 4;
    layout.height = 4;
    layout.color_type = 0;
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(16, 128));
    WriteLoose("bmp/trans/" + name + ".png", std::string(png.begin(), png.end()));
  }
};

TEST_F(ObjectDeviceTest, ASmoothnessOfZeroReleasesTheEffectButStillLoadsTheRule) {
  WriteRule("wipe");
  CLayer* const layer = AddLayer(u"bg");
  ASSERT_TRUE(Run("_trans('bg', 'wipe', 0)"));
  // The same entry is checked again after later commands. That works because they change it in
  // place and add nothing to the list.
  SceneObject* const entry = find_layer(u"bg");
  EXPECT_EQ(entry->effect, nullptr);
  ASSERT_NE(entry->mask, nullptr);
  // The path shows that the bare name wipe was looked up among the rule pictures and not taken as
  // a path of its own.
  EXPECT_NE(std::u16string(entry->mask->path).find(u"trans"), std::u16string::npos);
  EXPECT_EQ(layer->rule_flag, 1);
  EXPECT_FLOAT_EQ(entry->smoothness, 0.0f);
  ASSERT_TRUE(Run("_trans('', 'wipe', 0.25)")) << "an empty name: the current object";
  current_object_name() = u"bg";
  // With both texts empty the command still reaches bg and stores the smoothness, so a missing
  // rule does not end it early.
  ASSERT_TRUE(Run("_trans('', '', 0.5)"));
  EXPECT_EQ(entry->mask, nullptr) << "no rule: the rule texture is released";
  EXPECT_EQ(entry->effect, nullptr) << "this device has no pixel shaders 2.0";
  EXPECT_FLOAT_EQ(entry->smoothness, 0.5f);
  // An unknown object is not a script error: the call succeeds and the script goes on.
  ASSERT_TRUE(Run("_trans('nobody', 'wipe', 1)"));
}

TEST_F(ObjectDeviceTest, UnnamedSpritesAreNumberedAndTheLastNameIsTheCurrentObject) {
  // The smallest sprite that can be shown: one texture, one part of 2 by 2 matching the picture
  // written below, and one animation named a, which the command asks for.
  sprite_pack::SpriteFile file;
  file.textures = {{"a.png", 0}};
  file.parts.push_back({0, 1, 0, 0, 2, 2, -1, -1});
  file.animations = {{"a", "p1"}};
  const std::vector<std::uint8_t> bytes = sprite_pack::WriteSpriteFile(file);
  // The file name is in capitals while the script asks for spr, so the look-up has to ignore case.
  WriteLoose("sprite/SPR.spr", std::string(bytes.begin(), bytes.end()));
  test_support::PngLayout layout;
  layout.width = layout.height = 2;
  layout.color_type = 6;
  // Colour type 6 has four channels, so 2 by 2 pixels need 16 samples. All of them at 0xFF give
  // opaque white.
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(16, 0xFF));
  WriteLoose("sprite/a.png", std::string(png.begin(), png.end()));
  // Three identical calls without a name must give three objects, so each takes a new number and
  // none replaces the one before.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Run("_sprite('spr', '', 0.5, 0.25, 'a', true)"));
  for (const char16_t* name : {u"sp0000", u"sp0001", u"sp0002"}) EXPECT_NE(find_sprite(name), nullptr);
  EXPECT_EQ(current_object_name(), u"sp0002");
  ASSERT_TRUE(Run("_sprite('missing', 'named', 0, 0, '', false)"));
  EXPECT_EQ(current_object_name(), u"named") << "also when no sprite was made";
}

}  // namespace

}  // namespace object_commands_test
