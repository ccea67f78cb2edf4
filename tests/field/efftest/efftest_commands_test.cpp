// The effect test scene's script functions as a script calls them: their registration beside the
// module's constants, their answers without a scene and their argument checks.
#include <gtest/gtest.h>

#include <string>

#include "field/efftest/eff_test.h"
#include "field/efftest/efftest_commands.h"
#include "script/bindings/script_module.h"
#include "script/script_test_fixture.h"

namespace {

// Calls the effect test scene's script functions through the script engine while no scene exists,
// and checks the answers and the error texts. The scene's bindings are installed before the engine
// starts, so that scripts find them. After a test the engine is reset before the binding families
// are cleared.
class EffTestCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::dunsoke::install_effect_test_scene();
    StartEngine();
  }
  void TearDown() override {
    ResetEngine();
    tovrane::script::test::ClearBindingFamilies();
    ScriptTest::TearDown();
  }
};

TEST_F(EffTestCommandsTest, WithoutASceneTheFunctionsAnswerFalseOrDoNothing) {
  EXPECT_EQ(Evaluate("EFFTEST_Begin()"), "false");
  EXPECT_EQ(Evaluate("_EFFTEST_AddObject('lancer', 1, 2, 3, 1, 1, 1, 0, 0, 0)"), "false");
  EXPECT_TRUE(Run("EFFTEST_SetEnable(true) EFFTEST_SetEnable(nil) EFFTEST_Capture() EFFTEST_Release()"));
  EXPECT_EQ(tovrane::dunsoke::CurrentEffTest(), nullptr);
  EXPECT_EQ(Evaluate("TAG_Player"), "-10");
  EXPECT_EQ(Evaluate("EFFRSL_DEBUG"), "99");
}

TEST_F(EffTestCommandsTest, EveryNumberOfAnAddedObjectIsRequired) {
  // Nine arguments are passed, the name and eight numbers, so the tenth is the first one missing
  // and is the one the message must name.
  std::string error;
  EXPECT_FALSE(Run("_EFFTEST_AddObject('lancer', 1, 2, 3, 1, 1, 1, 0, 0)", &error));
  EXPECT_NE(error.find("error in function '_EFFTEST_AddObject'."), std::string::npos) << error;
  EXPECT_NE(error.find("argument #10 is '[no object]'; 'number' expected."), std::string::npos) << error;
  // A number does not pass for a boolean here, while nil was accepted above.
  EXPECT_FALSE(Run("EFFTEST_SetEnable(1)", &error));
  EXPECT_NE(error.find("'number'; 'boolean' expected."), std::string::npos) << error;
}

TEST_F(EffTestCommandsTest, ACreateWithoutAFieldFails) {
  EXPECT_EQ(Evaluate("EFFTEST_Create(nil, nil)"), "false");
  // Neither nil names nor an unknown field name leave a scene behind, and releasing afterwards
  // still runs.
  EXPECT_EQ(Evaluate("EFFTEST_Create('no-such-field', 'walker')"), "false");
  EXPECT_TRUE(Run("EFFTEST_Release()"));
}

}  // namespace
