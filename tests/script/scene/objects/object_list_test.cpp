// The scene object list: prefix look-ups, clearing by pattern, the order of equal priorities,
// removal by the runners, real time under flag 21, and the list commands through the bindings.
#include "script/scene/objects/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"
#include "script/state/scene_state.h"
#include "script/scene/frame/system_flags.h"
#include "script/script_test_fixture.h"

namespace object_list_test {

using namespace tovrane::script;

namespace {

// Fixture that builds list entries by hand, without pictures. Tests that go through script
// commands start the engine themselves, and the others work on the list directly.
class ObjectListTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
  }
  void TearDown() override {
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }

  // Adds a layer at the end of the list, without sorting. The horizontal position matters because
  // it decides between layers of equal priority.
  static CLayer* Layer(const std::u16string& name, const std::int32_t priority, const float x = 0.0f) {
    auto* layer = new CLayer();
    layer->position[0] = x;
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, name, layer, priority));
    return layer;
  }
  static CSprite* Sprite(const std::u16string& name, const std::int32_t priority) {
    SceneObject entry = scene_object_entry_make(OBJECT_KIND_SPRITE, name, nullptr, priority);
    entry.sprite = new CSprite();
    entry.sprite->name = name;
    // The pointer is copied out before the entry is moved into the list, since a moved entry is no
    // longer to be read.
    CSprite* const sprite = entry.sprite;
    scene_object_list().push_back(std::move(entry));
    return sprite;
  }
  // The names in list order, which is how the tests see both sorting and removal.
  static std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const SceneObject& entry : scene_object_list()) names.push_back(entry.name);
    return names;
  }
};

TEST_F(ObjectListTest, PrefixLookUpFindsTheFirstInListOrder) {
  Layer(u"charA", 1);
  Layer(u"charB", 1);
  EXPECT_EQ(find_object(u"CHAR")->name, u"charA");
  // Every name begins with the empty text, so it finds whichever entry is first.
  EXPECT_EQ(find_object(u"")->name, u"charA");
  // The whole name steps past charA and reaches the second entry, while charBx is longer than any
  // name and finds nothing.
  EXPECT_EQ(find_object(u"charB")->name, u"charB");
  EXPECT_EQ(find_object(u"charBx"), nullptr);
}

// Without case the two names are the same, so the kind alone separates them. Unlike the prefix
// look-up, Sam is not enough here.
TEST_F(ObjectListTest, ExactLookUpsTellLayersFromSprites) {
  Layer(u"Same", 1);
  Sprite(u"same", 110);
  EXPECT_EQ(find_layer(u"SAME")->kind, OBJECT_KIND_LAYER);
  EXPECT_EQ(find_sprite(u"SAME")->kind, OBJECT_KIND_SPRITE);
  EXPECT_EQ(find_layer(u"Sam"), nullptr);
  EXPECT_EQ(find_l2d_model(u"Same"), nullptr);
}

// Priority is compared first, so back leads although its x of 500 lies between the others. Between
// the two at priority 5, x 900 goes before x 100.
TEST_F(ObjectListTest, EqualPrioritiesOfLayersPutTheGreaterXFirst) {
  Layer(u"left", 5, 100.0f);
  Layer(u"right", 5, 900.0f);
  Layer(u"back", 0, 500.0f);
  sort_scene_objects();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"back", u"right", u"left"}));
}

TEST_F(ObjectListTest, SortIsStableForSpritesAndMixedEntries) {
  Sprite(u"s1", 110);
  Layer(u"a", 110, 100.0f);
  Sprite(u"s2", 110);
  Layer(u"b", 110, 900.0f);
  Layer(u"front", 200);
  Layer(u"bg", 0);
  sort_scene_objects();
  // b goes before a only where they meet in a merge; the sprites keep their places.
  EXPECT_EQ(Names().front(), u"bg");
  // Just the two ends are fixed by priority. Among the four entries at 110 the place depends on
  // which pairs are compared, so no full order is demanded.
  EXPECT_EQ(Names().back(), u"front");
  // The order is taken after a second sort and must survive a third. A list sorted on every frame
  // would otherwise keep changing its drawing order.
  sort_scene_objects();
  const auto once = Names();
  sort_scene_objects();
  EXPECT_EQ(Names(), once);
}

// A sprite between two layers of one priority: the merge alone decides, and a right entry goes
// first only when it is drawn before the left one.
TEST_F(ObjectListTest, SpriteBetweenEqualLayersFollowsTheMerge) {
  Layer(u"near", 5, 100.0f);
  Sprite(u"sprite", 5);
  Layer(u"far", 5, 900.0f);
  sort_scene_objects();
  // near and sprite are equal and keep their order. When far joins them it is compared with near
  // first and goes ahead, since 900 is greater than 100. It is never weighed against the sprite,
  // which ends up last although it began in front of far.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"far", u"near", u"sprite"}));
}

TEST_F(ObjectListTest, RunnerAnsweringZeroRemovesTheEntryInTheSameUpdate) {
  CLayer* const ending = Layer(u"ending", 1);
  Layer(u"staying", 2);
  // The pointer is static so that the runner double can use it without a capture.
  static CLayer* end_layer = nullptr;
  end_layer = ending;
  // The double answers 0 for the ending layer and 1 for the other. An answer of 0 takes the entry
  // off the list before the update returns.
  test::object_runner_doubles().layer = [](CLayer& layer, double) { return &layer == end_layer ? 0 : 1; };
  update_scene_objects(0.016);
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"staying"});
}

TEST_F(ObjectListTest, RealTimeFlagUsesTheClockSinceTheStamps) {
  // The process clock may have been read by earlier tests: the manual clock starts 2 s past the
  // real one, so that its readings follow it.
  GetHighResolutionTime();
  // The real time is read before the manual clock takes over, because afterwards the same call
  // would give the manual reading.
  const std::int64_t real_now = platform::ClockNanoseconds();
  platform::test::ManualClock clock;
  clock.AdvanceNanoseconds(real_now + 2'000'000'000);
  Layer(u"bg", 0);
  static double seen = -1.0;
  test::object_runner_doubles().layer = [](CLayer&, const double dt) {
    seen = dt;
    return 1;
  };
  // With this flag on, the runners get the clock time since the last stamp and the 1.0 passed to
  // the update is ignored.
  set_system_flag(21, true);
  clock.AdvanceMilliseconds(250);
  update_scene_objects(1.0);
  EXPECT_NEAR(seen, 0.25, 1e-6);
  // 40 ms and not 290 ms: the update before has moved the stamp forward, so each one measures from
  // the last.
  clock.AdvanceMilliseconds(40);
  update_scene_objects(1.0);
  EXPECT_NEAR(seen, 0.04, 1e-6);
  set_system_flag(21, false);
  update_scene_objects(1.0);
  EXPECT_DOUBLE_EQ(seen, 1.0);
}

// A pattern given to _clear and the names that should be left, in list order. The first field
// names the case in the test output.
struct ClearCase {
  const char* name;
  const char* pattern;
  std::vector<std::u16string> left;
};

class ClearTest : public ObjectListTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, RemovesByPattern) {
  StartEngine();
  // Two entries differ in case alone, so each pattern shows whether case matters: both stay or
  // both go.
  Layer(u"BG", 0);
  Layer(u"bg", 0);
  Layer(u"chara", 1);
  Sprite(u"charaX", 110);
  ASSERT_TRUE(Run(std::string("_clear('") + GetParam().pattern + "')"));
  EXPECT_EQ(Names(), GetParam().left);
}

// A lone star clears all, and a star before a name spares that name. A plain name removes whole
// matches only, so charaX outlives CHARA. An empty pattern clears everything.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ClearTest,
    ::testing::Values(ClearCase{"Everything", "*", {}}, ClearCase{"AllButBG", "*BG", {u"BG", u"bg"}},
                      ClearCase{"AllButBGLowerCase", "*bg", {u"BG", u"bg"}},
                      ClearCase{"WholeNameOnly", "CHARA", {u"BG", u"bg", u"charaX"}},
                      ClearCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectListTest, EmptyClearSetsTheBackgroundColour) {
  StartEngine();
  // A colour unlike the expected one, so the opaque black found afterwards must have been written
  // by the clear.
  background_color() = 0x12345678u;
  ASSERT_TRUE(Run("_clear('')"));
  EXPECT_EQ(background_color(), 0xFF000000u);
}

TEST_F(ObjectListTest, RenameAndPriorityFollowThePrefixRules) {
  StartEngine();
  Layer(u"bg", 0);
  Layer(u"chara", 3);
  Layer(u"charb", 4);
  // With nothing made current by an earlier command in this test, the empty name reaches the first
  // entry, bg.
  ASSERT_TRUE(Run("_rename('', 'first')"));
  EXPECT_EQ(Names().front(), u"first");
  EXPECT_EQ(current_object_name(), u"first");
  // Both charas match the prefix but the first alone is changed, so charb keeps its 4.
  ASSERT_TRUE(Run("_priority('char', 7)"));
  EXPECT_EQ(find_object(u"chara")->priority, 7);
  EXPECT_EQ(find_object(u"charb")->priority, 4);
  // A priority of -1 leaves the old one in place, yet the object found still becomes the current
  // one.
  ASSERT_TRUE(Run("_priority('charb', -1)"));
  EXPECT_EQ(find_object(u"charb")->priority, 4);
  EXPECT_EQ(current_object_name(), u"charb");
  // Now the empty name means charb, made current by the command before, and not the first entry.
  // Blocking is stored inverted: true clears free_for_snapshot.
  ASSERT_TRUE(Run("_block_thumbnail('', true)"));
  EXPECT_FALSE(find_object(u"charb")->free_for_snapshot);
  ASSERT_TRUE(Run("_block_thumbnail('chara', false)"));
  EXPECT_TRUE(find_object(u"chara")->free_for_snapshot);
  EXPECT_EQ(current_object_name(), u"chara");
}

TEST_F(ObjectListTest, IsExistKindsOneToFive) {
  StartEngine();
  WriteLoose("data/present.txt", "x");
  Layer(u"bgl", 0);
  Sprite(u"spr", 110);
  // The path is escaped twice, for C++ and for the script, and arrives with one backslash. It
  // still finds the file written with a forward slash.
  EXPECT_EQ(Evaluate("_is_exist('data\\\\present.txt', 1)"), "true");
  EXPECT_EQ(Evaluate("_is_exist('data\\\\absent.txt', 1)"), "false");
  EXPECT_EQ(Evaluate("_is_exist('no texture', 2)"), "false");
  // Kind 3 accepts layers and kind 4 sprites, so each name is asked for under both. A plain layer
  // does not count for kind 5.
  EXPECT_EQ(Evaluate("_is_exist('BGL', 3)"), "true");
  EXPECT_EQ(Evaluate("_is_exist('spr', 3)"), "false");
  EXPECT_EQ(Evaluate("_is_exist('spr', 4)"), "true");
  EXPECT_EQ(Evaluate("_is_exist('bgl', 4)"), "false");
  EXPECT_EQ(Evaluate("_is_exist('bgl', 5)"), "false");
}

TEST_F(ObjectListTest, PlayMovieLeavesNoObjectAndAnswersFalse) {
  StartEngine();
  Layer(u"bg", 0);
  Sprite(u"s", 110);
  // The command empties the object list even though no movie plays, so a script must set up its
  // scene again afterwards. Waiting for and stopping a movie that is not there are harmless to the
  // script.
  EXPECT_EQ(Evaluate("_playmovie('op')"), "false");
  EXPECT_TRUE(scene_object_list().empty());
  EXPECT_EQ(Evaluate("_waitmovie()"), "false");
  EXPECT_TRUE(Run("_stopmovie()"));
}

}  // namespace

}  // namespace object_list_test
