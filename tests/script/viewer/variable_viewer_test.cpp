// The variable viewer's list file and its window: declarations after the heading with their
// comments, the list's rows and columns, the refresh from the script variables, closing.
#include "script/viewer/variable_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "script/scene/frame/scene_frame.h"
#include "script/variables/script_variables.h"
#include "support/program_folder.h"
#include "support/test_window.h"

namespace variable_viewer_test {

using namespace tovrane::script;

namespace {

// Tests the variable list in two stages: first the parser alone on text held in memory, then the
// viewer window built from a file in a temporary program folder. Parse turns the parser's two
// outputs into owned strings that can be compared directly. The window tests share a fixture that
// provides an owner window and empties the variables, and they read rows back from the list
// control. The viewer's state is global, so windows are destroyed around each test.
struct Parsed {
  std::vector<std::string> names;
  std::vector<std::u16string> comments;
};

Parsed Parse(const std::u16string& text) {
  Parsed parsed;
  // The parser hands back views, which own no text. Copying them lets Parsed outlive the temporary
  // string passed to Parse.
  std::vector<std::u16string_view> comments;
  parse_variable_list(text, u"[variables]", parsed.names, comments);
  for (const std::u16string_view comment : comments) parsed.comments.emplace_back(comment);
  // Names and comments are matched by index, so a name without a comment must still yield an empty
  // one.
  EXPECT_EQ(parsed.names.size(), parsed.comments.size());
  return parsed;
}

TEST(VariableList, ANameWithTwoSlashesShowsTheTextAfterThemAsItsComment) {
  // The third line shows that a tab may separate the two slashes, and that a later pair of slashes
  // belongs to the comment text.
  const Parsed parsed = Parse(u"[variables]\r\nFlag1 // a comment\r\nFlag2\r\n_x9 /\t/ tabbed // more\n");
  EXPECT_EQ(parsed.names, (std::vector<std::string>{"Flag1", "Flag2", "_x9"}));
  EXPECT_EQ(parsed.comments, (std::vector<std::u16string>{u"a comment", u"", u"tabbed // more"}));
}

TEST(VariableList, NamesAfterEndAndInCommentsAreAbsent) {
  // Each unwanted word sits in a different place: in a comment before the heading, in a comment
  // after it, behind a semicolon, and after end. A1 alone is left.
  const Parsed parsed = Parse(u"// Flag0 first\n[variables]\n// Skipped words\nA1 ; B2\nend\nLate // no\n");
  EXPECT_EQ(parsed.names, (std::vector<std::string>{"A1"}));
  EXPECT_EQ(parsed.comments, (std::vector<std::u16string>{u""}));
}

TEST(VariableList, WithoutTheHeadingTheListIsEmpty) {
  EXPECT_TRUE(Parse(u"Flag1 // a comment\n").names.empty());
  EXPECT_TRUE(Parse(u"x[variables] Flag1\n").names.empty());  // the heading is a whole token
  EXPECT_TRUE(Parse(u"").names.empty());
  // Tabs delimit the heading as well, and a name may follow it on the same line.
  EXPECT_EQ(Parse(u"\t[variables]\tFlag1").names, (std::vector<std::string>{"Flag1"}));
}

TEST(VariableList, LongAndOddTextStaysInsideItsBounds) {
  std::u16string text = u"[variables]\n";
  // Only 26 different names occur in the 20000 lines, so the count also shows that repeated names
  // are kept. The third slash is dropped from the comment, while the odd characters after it
  // survive.
  for (int i = 0; i < 20000; ++i) text += u"N" + std::u16string(1, u'a' + i % 26) + u" /// \xFFFF\x0001\n";
  // A line of nothing but slashes has no name, so it adds no entry and the last comment is still
  // that of the line before.
  text += std::u16string(100000, u'/');
  const Parsed parsed = Parse(text);
  EXPECT_EQ(parsed.names.size(), 20000u);
  EXPECT_EQ(parsed.comments.back(), u"\xFFFF\x0001");
  // A single slash at the end of the text does not start a comment.
  EXPECT_EQ(Parse(u"[variables]\nName /").comments, (std::vector<std::u16string>{u""}));
}

class VariableViewerTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Windows left from earlier tests go first, so the owner created next starts alone.
    platform::test::DestroyAllWindows();
    window_ = test_support::CreateShownTestWindow(u"ViewerTest", 640, 480);
    tovrane::ShellGlobals().MainWindow = window_;
    clear_script_vars();
  }
  void TearDown() override {
    platform::test::DestroyAllWindows();
    scene_frame_state() = {};
    tovrane::ShellGlobals().MainWindow = nullptr;
    clear_script_vars();
    ProgramFolderTest::TearDown();
  }
  static std::u16string Cell(HWND viewer, int row, int column) {
    char16_t buffer[64]{};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendDlgItemMessageW(viewer, kVariableListId, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  static int Rows(HWND viewer) {
    return static_cast<int>(SendDlgItemMessageW(viewer, kVariableListId, LVM_GETITEMCOUNT, 0, 0));
  }
  HWND window_ = nullptr;
};

TEST_F(VariableViewerTest, RowsShowEachVariableInDecimalAndHexWithItsComment) {
  // Code page 65001 is UTF-8, so the three bytes E2 98 85 must arrive in the list as the single
  // character U+2605.
  WriteLoose("script/_variable.esc", "// codepage 65001\r\n[variables]\r\nFlag1 // a comment \xE2\x98\x85\r\nMissing\r\nend\r\n");
  // Missing is left unset on purpose: it still gets a row, with the value 0. In hexadecimal, -2
  // shows as its 32-bit pattern, fffffffe.
  set_script_var("Flag1", -2);
  const HWND viewer = open_variable_viewer(window_);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(IsWindowVisible(viewer));
  ASSERT_EQ(Rows(viewer), 2);
  EXPECT_EQ(Cell(viewer, 0, 0), u"0");
  EXPECT_EQ(Cell(viewer, 0, 1), u"Flag1");
  EXPECT_EQ(Cell(viewer, 0, 2), u"-2");
  EXPECT_EQ(Cell(viewer, 0, 3), u"fffffffe");
  EXPECT_EQ(Cell(viewer, 0, 4), u"a comment \u2605");
  EXPECT_EQ(Cell(viewer, 1, 0), u"1");
  EXPECT_EQ(Cell(viewer, 1, 2), u"0");
  EXPECT_EQ(Cell(viewer, 1, 3), u"00000000");
  char16_t title[32]{};
  GetWindowTextW(GetDlgItem(viewer, kVariableListId), title, 32);
  EXPECT_EQ(std::u16string(title), u"Value List");

  set_script_var("Missing", 255);
  // The viewer reads the variables again on WM_USER. SendMessageW returns after the message is
  // handled, so the cells can be checked at once.
  SendMessageW(viewer, WM_USER, 0, 0);
  EXPECT_EQ(Cell(viewer, 1, 2), u"255");
  EXPECT_EQ(Cell(viewer, 1, 3), u"000000ff");

  // The top-left corner sits 16 pixels inside the owner's client area.
  RECT frame{}, client{};
  GetWindowRect(viewer, &frame);
  POINT corner{16, 16};
  // GetWindowRect answers in screen coordinates, so the expected corner is converted to them too.
  ClientToScreen(window_, &corner);
  EXPECT_EQ(frame.left, corner.x);
  EXPECT_EQ(frame.top, corner.y);
  // The list fills the client area as the dialog is sized.
  SetWindowPos(viewer, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  // 500 by 300 is the outer size including the frame, so the client area is measured after sizing
  // and not assumed.
  GetClientRect(viewer, &client);
  RECT list{};
  GetClientRect(GetDlgItem(viewer, kVariableListId), &list);
  EXPECT_EQ(list.right, client.right);
  EXPECT_EQ(list.bottom, client.bottom);
}

TEST_F(VariableViewerTest, AMissingFileOrHeadingGivesAnEmptyList) {
  HWND viewer = open_variable_viewer(window_);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(Rows(viewer), 0);
  // With the first viewer gone, the second count comes from one opened after the file exists.
  DestroyWindow(viewer);
  WriteLoose("script/_variable.esc", "Flag1 // no heading\n");
  viewer = open_variable_viewer(window_);
  EXPECT_EQ(Rows(viewer), 0);
}

TEST_F(VariableViewerTest, AnUnknownCodePageFallsBackToTheLanguages) {
  WriteLoose("script/_variable.esc", "// codepage 99999\n[variables]\nFlag1 // plain\n");
  const HWND viewer = open_variable_viewer(window_);
  ASSERT_EQ(Rows(viewer), 1);
  // The comment is plain ASCII, so the expected text does not hinge on which code page the
  // language selects.
  EXPECT_EQ(Cell(viewer, 0, 4), u"plain");
  EXPECT_NE(Log().find(u"unknown code page 99999"), std::u16string::npos) << std::string(Log().begin(), Log().end());
}

TEST_F(VariableViewerTest, ClosingDestroysTheViewerAndForgetsItsHandle) {
  WriteLoose("script/_variable.esc", "[variables]\nFlag1\n");
  const HWND viewer = open_variable_viewer(window_);
  refresh_variable_viewer();
  // Shows that there was a name to forget, so the empty list after closing means something.
  EXPECT_EQ(variable_viewer().watch_names.size(), 1u);
  SendMessageW(viewer, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_EQ(variable_viewer().window, nullptr);
  EXPECT_TRUE(variable_viewer().watch_names.empty());
  EXPECT_TRUE(variable_viewer().viewer_text.empty());
}

}  // namespace

}  // namespace variable_viewer_test
