// The script's key texts through Lua over the guide's battle texts and the key configuration:
// codes from 1000 and from 2000 both name the battle inputs from 317, the first with the
// script's chord and short-form switches, the second with the chord always shown and no short
// form.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "battle/hud/guide_texts_fixture.h"
#include "battle/script/battle_install.h"
#include "data/text/bt_text.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "support/lua_chunk.h"
#include "support/tagged_document.h"

namespace battle_key_text_script_test {

class ScriptKeyTexts : public guide_texts_fixture::GuideTextTest {
 protected:
  void SetUp() override {
    GuideTextTest::SetUp();
    // The keyboard text of 317 with two alternatives, so that the short form shows.
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    for (int command = 317; command <= 331; ++command) {
      const std::string c = std::to_string(command);
      text.Key(c).OpenArray().String("L" + c);
      text.String(command == 317 ? "K / L" : "K" + c).String("D" + c).String("X" + c).Close();
    }
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();
    tovrane::script::ShutdownScriptEngine();
    tovrane::battle::install_battle_script_functions();
    tovrane::script::InitScriptEngine();
  }
  void TearDown() override {
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ClearBindingFamilies();
    GuideTextTest::TearDown();
  }
  // The expression's value as `tostring` gives it ("error: ..." when it fails).
  static std::string Eval(const std::string& expression) {
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
  }
};

TEST_F(ScriptKeyTexts, CodesFromOneAndTwoThousandNameTheBattleInputsWithTheirSwitches) {
  const struct {
    const char* call;
    const char* text;
  } cases[] = {
      {"_BTL_GetInputKeyText(1000, 0, false, false)", "L317"},
      {"_BTL_GetInputKeyText(2000, 0, false, false)", "L317"},
      {"_BTL_GetInputKeyText(1000, 1, false, false)", "K / L"},
      {"_BTL_GetInputKeyText(1000, 1, false, true)", "K"},  // the short form
      {"_BTL_GetInputKeyText(2000, 1, true, true)", "K / L"},  // no short form from 2000
      {"_BTL_GetInputKeyText(1006, 2, false, false)", "D322 + 1"},  // 323 with its modifier
      {"_BTL_GetInputKeyText(1006, 2, true, false)", "1"},  // the plain switch drops it
      {"_BTL_GetInputKeyText(2006, 2, true, false)", "D322 + 1"},  // always with it from 2000
      {"_BTL_GetInputKeyText(14, 2, false, false)", "nil"},  // nothing bound
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.call), c.text) << c.call;
  EXPECT_EQ(Eval("_BTL_GetInputKeyText(1000, 0, false)").rfind("error", 0), 0u) << "the fourth argument is required";
}

}  // namespace battle_key_text_script_test
