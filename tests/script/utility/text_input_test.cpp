// _input_text posts its request to the main window, whose procedure fills it as the dialog
// would; _inputed_text reads that result back once.
#include <gtest/gtest.h>

#include <memory>

#include "app/input/text_input.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/windows.h"
#include "script/script_test_fixture.h"
#include "support/test_window.h"

namespace {

// A test window takes the place of the main window and answers text requests as a user would,
// while scripts post the requests and fetch the answers. A request is only posted, so nothing is
// filled in until Pump dispatches the queue; before that a script sees the initial text. The
// current request is shared between the script side and the window, and reading it uses it up. The
// two counters record what reached the window.
int g_requests = 0;
int g_keys = 0;

// Stands in for the shell's dialog: the user types an answer and confirms.
LRESULT AnsweringWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tovrane::WM_INPUT_TEXT_REQUEST) {
    ++g_requests;
    // lParam carries the address of a shared pointer. Working through a reference writes into the
    // very record that the script reads later.
    auto& holder = *reinterpret_cast<std::shared_ptr<tovrane::INPUTTEXTINFO>*>(lParam);
    EXPECT_EQ(holder->prompt, u"Name?");
    holder->text = holder->text + u" \u00e9t\u00e9";
    holder->done = true;
    holder->state = tovrane::INPUTTEXTINFO::DialogClosed;
    return 0;
  }
  if (message == WM_KEYDOWN) ++g_keys;
  return DefWindowProcW(window, message, wParam, lParam);
}

class TextInputTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The counters are globals and would otherwise carry over from the test before.
    g_requests = 0;
    g_keys = 0;
    window_ = test_support::CreateShownTestWindow(u"ScriptTextInput", 64, 64, AnsweringWindow);
    tovrane::ShellGlobals().MainWindow = window_;
    StartEngine();
  }
  void TearDown() override {
    // Cleared before the window is destroyed, so the shell globals never hold a dead handle.
    tovrane::ShellGlobals().MainWindow = nullptr;
    // An unread request would otherwise be found by the next test, where -2 is expected.
    tovrane::CurrentTextInput().reset();
    DestroyWindow(window_);
    ScriptTest::TearDown();
  }
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  HWND window_ = nullptr;
};

TEST_F(TextInputTest, WithoutARequestTheResultIsMinus2) {
  EXPECT_EQ(Evaluate("_inputed_text()"), "-2");
}

TEST_F(TextInputTest, TheWindowTakesTheRequestAndTheScriptReadsItsAnswerOnce) {
  // Queued ahead of the request, this key would reach the window first when pumping; the count 0
  // below shows that _input_text removed it.
  PostMessageW(window_, WM_KEYDOWN, 'A', 0);
  ASSERT_TRUE(Run("_input_text('Name?', 'Ann')"));
  Pump();
  EXPECT_EQ(g_requests, 1);
  EXPECT_EQ(g_keys, 0) << "a key typed before the request is dropped";
  EXPECT_EQ(Evaluate("select(1, _inputed_text())"), "1");
  EXPECT_EQ(Evaluate("_inputed_text()"), "-2") << "the answer is taken once";
}

TEST_F(TextInputTest, TheAnswerIsDoneAndTheTypedText) {
  ASSERT_TRUE(Run("_input_text('Name?', 'Ann')"));
  Pump();
  ASSERT_TRUE(Run("done, text = _inputed_text()"));
  EXPECT_EQ(Evaluate("done"), "1");
  EXPECT_EQ(Evaluate("text"), "Ann \u00e9t\u00e9");
}

TEST_F(TextInputTest, ReadBeforeTheDialogGivesTheInitialTextAndANewRequestSupersedesAPostedOne) {
  ASSERT_TRUE(Run("_input_text('Name?', 'first')"));
  // This copy keeps the first record alive so that its state can be checked after the second
  // request has replaced it.
  const std::shared_ptr<tovrane::INPUTTEXTINFO> first = tovrane::CurrentTextInput();
  ASSERT_TRUE(Run("_input_text('Name?', 'second')"));
  EXPECT_EQ(first->state, tovrane::INPUTTEXTINFO::Superseded);
  ASSERT_TRUE(Run("done, text = _inputed_text()"));
  // 0 means not yet answered, and the text is the second request's initial one. Even this early
  // read uses the request up, as the next line shows.
  EXPECT_EQ(Evaluate("done") + " " + Evaluate("text"), "0 second");
  EXPECT_EQ(Evaluate("_inputed_text()"), "-2");
}

}  // namespace
