// The save point: refused from a called script with two warning lines, the title without its
// asterisk and cut to 63 units, nothing while running ahead.
#include "script/scene/entry/save_point.h"

#include <gtest/gtest.h>

#include "script/engine/script_engine.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace save_point_test {

using namespace tovrane::script;

namespace {

// Title and label keep the values of the last save and are not cleared between tests; only `saves`
// is, so it is what proves that a save took place.
std::u16string saved_title;
std::string saved_label;
int saves = 0;

class SavePointTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    saves = 0;
    // Replaces the taking of the save image with a recorder. It captures nothing and writes to the
    // variables above.
    tovrane::script::test::SetSavePointImage([](const std::u16string& title, const std::string& label, bool) {
      saved_title = title;
      saved_label = label;
      ++saves;
    });
    scene_state().flags.SaveEnable = 1;
  }
  void TearDown() override {
    tovrane::script::test::SetSavePointImage(nullptr);
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }
};

TEST_F(SavePointTest, TitleLosesItsAsteriskAndIsCut) {
  // The choices and the page count start out filled, so the checks below show that a save point
  // clears both.
  scene_state().link_choices = {{1, 2}};
  scene_state().page_count = 5;
  mark_save_point(u"*Title", "lbl", false);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(saved_title, u"Title");
  EXPECT_EQ(saved_label, "lbl");
  EXPECT_TRUE(scene_state().link_choices.empty());
  EXPECT_EQ(scene_state().page_count, 0);
  // 100 units go in and 63 come out; there is no asterisk here, so the cut alone shortens the
  // title.
  mark_save_point(std::u16string(100, u'x'), "", false);
  EXPECT_EQ(saved_title.size(), 63u);
  EXPECT_EQ(scene_state().save_no_label, 1);
}

TEST_F(SavePointTest, ALabelLeavesThePageCountOfTheSavePointOn) {
  // A label is given, and `save_no_label` is still 1, the same as with the empty label above.
  mark_save_point(u"Harbour", "top", false);
  EXPECT_EQ(saved_label, "top");
  EXPECT_EQ(scene_state().save_no_label, 1) << "a load of it replays to its page";
}

TEST_F(SavePointTest, NothingWhileSavingIsOffOrRunningAhead) {
  scene_state().flags.SaveEnable = 0;
  // The two refusals differ: with saving off the page count still falls from 5 to 0, while running
  // ahead leaves it at 5. That is why it is set again before the second call.
  scene_state().page_count = 5;
  mark_save_point(u"t", "l", false);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(scene_state().page_count, 0);
  scene_state().flags.SaveEnable = 1;
  scene_state().fast_forward = true;
  scene_state().page_count = 5;
  mark_save_point(u"t", "l", false);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(scene_state().page_count, 5);
}

TEST_F(SavePointTest, CalledScriptWritesTwoLinesAndSavesNothing) {
  SetLogSwitch(1);
  StartEngine();
  ScriptEngine* const engine = GetScriptEngine();
  ASSERT_NE(engine, nullptr);
  // The stack is built by hand, caller first and called script last. Two entries give the
  // "nest(2)" of the warning, which names the inner script and then its caller.
  engine->stack.push_back({u"script\\outer.scb", u"outer", "top", u"outer"});
  engine->stack.push_back({u"script\\inner.scb", u"inner", "here", u"inner"});
  ASSERT_TRUE(Run("_save('*T', 'here', false)"));
  engine->stack.clear();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(LogCount("Save: warning. save nest(2) \"inner\" [here]"), 1u) << LogText();
  EXPECT_EQ(LogCount("                     caller \"outer\" [top]"), 1u);
}

}  // namespace

}  // namespace save_point_test
