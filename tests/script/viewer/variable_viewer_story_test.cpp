// The variable viewer over the shipped story and its shipped variable list: typing the word in a
// windowed story opens it, the music command shows its new number at once, and closing it lets
// the word open a new one.
#include <gtest/gtest.h>

#include <string>

#include "app/shell_state.h"
#include "app/typed_text.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/sound/story_music.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "script/viewer/variable_viewer.h"
#include "support/golden_picture.h"

namespace variable_viewer_story_test {

using namespace tovrane::script;

namespace {

// Runs the variable viewer inside a started story. SetUp copies the built files, starts the story
// and marks the shell as windowed; TypeWord then feeds in the word and runs a frame, after which
// the viewer's handle is read from its shared state. RowOf and Cell question the list control by
// window messages, so the checks see the text the list really holds.
class VariableViewerStoryTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "script/_variable.esc", "sprite/message.spr",
               "sprite/message.png", "sprite/MsgBack.png", "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    // Set before a viewer opens, since the golden picture compares the text as drawn.
    platform::SetDialogFontFace(u"DejaVu Sans");
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
    tovrane::ShellState().windowed = 1;
  }
  void TearDown() override {
    // The test ends with a viewer still open, so it is destroyed here while the story is still
    // running. Clearing the typed text keeps leftover letters out of the next test.
    if (const HWND viewer = variable_viewer().window) DestroyWindow(viewer);
    tovrane::ClearTypedText();
    EndStory();
    platform::SetDialogFontFace(u"");
    ShippedStoryTest::TearDown();
  }
  static HWND TypeWord() {
    for (const char c : std::string("plumwoad")) tovrane::AppendTypedText(c);
    StoryFrame();
    return variable_viewer().window;
  }
  // The row of a name, -1 when it is not listed.
  static int RowOf(HWND viewer, const std::u16string& name) {
    const int rows = static_cast<int>(SendDlgItemMessageW(viewer, kVariableListId, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (Cell(viewer, row, 1) == name) return row;
    return -1;
  }
  static std::u16string Cell(HWND viewer, int row, int column) {
    // Zeroed, so the result is an empty string if the list writes nothing; text that does not fit
    // in 64 units with its NUL is cut.
    char16_t buffer[64]{};
    LVITEMW item{};
    // Column 1 is the name, 2 the decimal value, 3 the hexadecimal value and 4 the comment.
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendDlgItemMessageW(viewer, kVariableListId, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
};

TEST_F(VariableViewerStoryTest, TheMusicNumberShowsAtOnceAndAClosedViewerOpensAgain) {
  for (int frame = 0; frame < 10; ++frame) StoryFrame();
  const HWND viewer = TypeWord();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(IsWindowVisible(viewer));
  const int music = RowOf(viewer, u"MusicNo");
  ASSERT_GE(music, 0);
  EXPECT_EQ(Cell(viewer, music, 2), u"0");
  EXPECT_EQ(Cell(viewer, music, 4), u"the music playing now (0: none)");

  play_music(12, 0, 100);
  // No frame runs between the command and this read, so the command itself must have refreshed the
  // list. 12 appears in hexadecimal as 0000000c, padded to eight digits.
  EXPECT_EQ(Cell(viewer, music, 2), u"12");
  EXPECT_EQ(Cell(viewer, music, 3), u"0000000c");

  test_support::Picture picture;
  // Painted while the row still shows 12, before stopping the music puts it back to 0.
  ASSERT_TRUE(platform::test::PaintWindowPicture(viewer, picture.pixels, picture.width, picture.height));
  EXPECT_TRUE(test_support::MatchesGolden(picture, "variable_viewer.png", 24, 0.01));

  stop_music_command();
  EXPECT_EQ(Cell(viewer, music, 2), u"0");

  SendMessageW(viewer, WM_CLOSE, 0, 0);
  EXPECT_EQ(variable_viewer().window, nullptr);
  const HWND again = TypeWord();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsWindowVisible(again));
  EXPECT_GE(RowOf(again, u"MusicNo"), 0);
}

}  // namespace

}  // namespace variable_viewer_story_test
