// The scripts' settings command through the script module: the shell's settings dialog on its
// first page, once, and nothing without a shell.
#include <gtest/gtest.h>

#include <vector>

#include "app/shell_calls.h"
#include "script/script_test_fixture.h"

namespace {

std::vector<UINT>& Opened() {
  static std::vector<UINT> commands;
  return commands;
}

class SettingsCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Opened().clear();
    StartEngine();
  }
  void TearDown() override {
    tovrane::SetShellCalls({});
    ScriptTest::TearDown();
  }
};

TEST_F(SettingsCommandsTest, OpenConfigOpensTheSettingsDialogOnItsFirstPage) {
  EXPECT_TRUE(Run("_OpenConfig()")) << "no shell: nothing opens";
  tovrane::ShellCallTable calls;
  calls.open_settings_dialog = [](const UINT command) { Opened().push_back(command); };
  tovrane::SetShellCalls(calls);
  ASSERT_TRUE(Run("_OpenConfig()"));
  EXPECT_EQ(Opened(), std::vector<UINT>{41012});
  EXPECT_FALSE(Run("_OpenConfig(1)"));
  EXPECT_EQ(Opened().size(), 1u);
}

}  // namespace
