// The fake text editor disguise with its dialog and questions scripted: F1 and "Restore" ask to
// go back, Escape, "Exit" and the close box ask to quit; the memo typed, saved safely and shown
// again; the full-screen editor pinned over the game, the windowed one resizable with the game
// hidden; activation handed to the editor; a failed save, a failed editor and a quit message.
#include "frontend/disguise/fake_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/sound/music_player.h"
#include "frontend/disguise/disguise_fixture.h"
#include "frontend/disguise/disguise_resources.h"
#include "frontend/disguise/memo.h"
#include "platform/files/files.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "script/sound/sound_limit.h"
#include "support/temp_home.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"

namespace disguise_test {
namespace {

using namespace tovrane::frontend;
using platform::test::Call;
using platform::test::Click;
using platform::test::DialogStep;
using platform::test::Key;
using platform::test::ScriptDialog;

// Reads the edit field's text. The buffer gets one unit more than the length because
// GetWindowTextW also writes a terminator and counts it in the size it is given; its return value
// leaves the terminator out, so the second resize cuts it off. An empty field makes a buffer of
// one unit that shrinks to an empty string.
std::u16string FieldText(HWND dialog) {
  const HWND field = GetDlgItem(dialog, kEditorText);
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Spells out the bytes the memo file should hold, low byte first whatever the host's own order:
// the mark U+FEFF becomes FF FE and 'a' becomes 61 00.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A step that picks a menu item. The command is posted, not sent, so the step returns without
// waiting for the handler, which may open a question box with steps of its own.
DialogStep Command(UINT command) {
  return Call([command](HWND dialog) { PostMessageW(dialog, WM_COMMAND, command, 0); });
}

// Runs the editor from start to finish inside one call: RunEditor scripts the steps, and the
// factory call comes back once the dialog has ended. Tests therefore look at the live editor
// inside their steps, copy what they see into locals, and compare those after the run. Question
// boxes are scripted separately under their own dialog id.
class FakeEditor : public DisguiseTest {
 protected:
  void SetUp() override {
    DisguiseTest::SetUp();
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    // The cache outlives a single editor, so text left unsaved by an earlier test would otherwise
    // be shown in this one.
    memo_cache() = memo_cache_t{};
    // Both settings name the editor, so a test switches between the windowed and the full-screen
    // kind with ShellState().windowed alone.
    tovrane::Settings().WindowDisguiseType = kDisguiseNotepad;
    tovrane::Settings().FullScreenDisguiseType = kDisguiseNotepad;
    // A limit of the test's own choosing; ExpectGameBack looks for the same -300 once the disguise
    // is gone.
    tovrane::script::DSSound_SetVolumeLimit(-300);
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((shipped / "lang_en-US.bin").string()), u"lang_en-US");
    // Stops the set-up before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE(document_.has_value());
    // Only a pointer is handed over, so document_ has to stay alive and unmoved until TearDown
    // restores the real document.
    INTERNATIONAL::test::OverrideUIDocument(&*document_);
    INTERNATIONAL::test::ResetTextTables();
  }
  // The override goes first, while document_ still exists. File failures are cleared here as well
  // as in the test that sets them, because a failed ASSERT there would return before its own
  // clearing.
  void TearDown() override {
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    platform::test::ClearFileFailures();
    memo_cache() = memo_cache_t{};
    DisguiseTest::TearDown();
  }

  // The editor with its steps; the restore question scripted after them answers Yes.
  bool RunEditor(std::vector<DialogStep> steps) {
    ScriptDialog(kEditorDialogId, std::move(steps));
    return TDISGUISE_factory();
  }
  // The Yes is scripted when this is called, while the step list is being built, and not when F1
  // is pressed. Question scripts are used in the order they were made, so a No scripted before
  // RunEditor answers the first question and this Yes the one after it.
  static DialogStep Restore() {
    ScriptDialog(kQuestionDialogId, {Click(kQuestionYes)});
    return Key(VK_F1);
  }
  // The file's place on disk (the program's paths separate their folders with backslashes).
  std::filesystem::path MemoPath() const {
    std::string path = platform::Utf16ToUtf8(MemoFilePath());
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path);
  }
  // Read in binary so that the mark and the line breaks arrive as stored. A file that cannot be
  // opened gives an empty string.
  std::string MemoBytes() const {
    std::ifstream file(MemoPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // The stream is a temporary, closed at the end of its statement, so the bytes are on disk before
  // an editor is started. An empty string still creates a file, of zero length.
  void WriteMemo(const std::string& bytes) const {
    std::filesystem::create_directories(MemoPath().parent_path());
    std::ofstream(MemoPath(), std::ios::binary) << bytes;
  }
  // The state that every way out of the editor has to lead back to: no disguise active or half
  // built, the game's title, icon, sound and window restored, and no dialog left over.
  void ExpectGameBack() {
    EXPECT_EQ(active_disguise(), nullptr);
    EXPECT_EQ(Title(), u"Game");
    EXPECT_EQ(ClassIcon(window_), Icon(kProgramIconId));
    EXPECT_EQ(tovrane::script::DSSound_VolumeLimit(), -300);
    EXPECT_EQ(tovrane::MusicMasterLevel(), tovrane::kMusicFullVolume);
    EXPECT_FALSE(tovrane::test::MusicPaused());
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(DialogLeft());
    EXPECT_EQ(disguise_under_construction(), nullptr);
  }

  test_support::TempHome home_;
  std::optional<nlohmann::json> document_;
};

TEST_F(FakeEditor, F1AsksToRestoreAsTheEditorAndNoKeepsIt) {
  std::u16string caption, question, title;
  HICON box_icon = nullptr;
  bool kept = false;
  // This box answers No to the first F1; the Yes that Restore() scripts further down is left for
  // the second.
  ScriptDialog(kQuestionDialogId, {Call([&](HWND box) {
                                     caption = Caption(box);
                                     question = Question(box);
                                     box_icon = ClassIcon(box);
                                     EXPECT_FALSE(IsWindowEnabled(window_)) << "the game waits for the answer";
                                   }),
                                   Click(kQuestionNo)});
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) {
                           title = Caption(editor);
                           EXPECT_EQ(Title(), u"Untitled - Text Editor");
                           EXPECT_EQ(ClassIcon(window_), Icon(kNotepadIcon));
                           EXPECT_EQ(tovrane::MusicMasterLevel(), 0);
                           EXPECT_EQ(GetActiveWindow(), editor);
                         }),
                         Key(VK_F1),
                         Call([&](HWND editor) {
                           // Runs after the No: the editor is still on screen and still the active
                           // disguise.
                           kept = IsWindowVisible(editor) && active_disguise() != nullptr;
                           EXPECT_TRUE(IsWindowEnabled(window_)) << "given back its enabled state";
                         }),
                         Restore()}));
  EXPECT_EQ(title, u"Untitled - Text Editor");
  EXPECT_EQ(caption, u"Text Editor");
  EXPECT_EQ(question, u"Restore?");
  EXPECT_EQ(box_icon, Icon(kNotepadIcon));
  EXPECT_TRUE(kept);
  ExpectGameBack();
}

TEST_F(FakeEditor, TheMenuBarIsLocalisedAndRestoreAsksToo) {
  std::u16string file, edit, help_item;
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) {
                           const HMENU bar = GetMenu(editor);
                           WCHAR text[64]{};
                           GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
                           file = text;
                           // Edit is found by its command id on the bar, while File is read by
                           // position and Restore from the submenu at position 4.
                           GetMenuStringW(bar, kEditorEdit, text, 64, MF_BYCOMMAND);
                           edit = text;
                           GetMenuStringW(GetSubMenu(bar, 4), kEditorRestore, text, 64, MF_BYCOMMAND);
                           help_item = text;
                         }),
                         Command(kEditorEdit), Command(kEditorFormat), Command(kEditorView),
                         Call([](HWND editor) { EXPECT_TRUE(IsWindowVisible(editor)) << "those items do nothing"; }),
                         [] {
                           // Scripts the Yes while the step list is built, as Restore() does, but
                           // then picks the menu item in place of pressing F1.
                           ScriptDialog(kQuestionDialogId, {Click(kQuestionYes)});
                           return Command(kEditorRestore);
                         }()}));
  EXPECT_EQ(file, u"&File");
  EXPECT_EQ(edit, u"&Edit");
  EXPECT_EQ(help_item, u"&Restore\tF1");
  ExpectGameBack();
  EXPECT_EQ(TakeDialogs().size(), 1u) << "one question";
}

TEST_F(FakeEditor, TypedTextIsSavedWithAByteOrderMarkAndCrLfAndShownNextTime) {
  // The bare \r stands for the Enter key; the file and the field are both expected to hold it as
  // \r\n.
  ASSERT_TRUE(RunEditor({platform::test::Type(kEditorText, u"dear diary\rline two"), Restore()}));
  ExpectGameBack();
  EXPECT_EQ(MemoBytes(), Utf16Le(u"\uFEFFdear diary\r\nline two"));
  // With nothing cached after a good save, the second editor has to get its text from the file.
  EXPECT_FALSE(memo_cache().cached);
  std::u16string shown;
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) { shown = FieldText(editor); }), Restore()}));
  EXPECT_EQ(shown, u"dear diary\r\nline two");
  const auto folder = MemoPath().parent_path();
  // Looks at the folder after two saves, so a temporary file left by either of them would be
  // found.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().extension(), ".txt") << "no temporary file is left: " << entry.path();
}

// One memo file: the raw bytes on disk and the text the editor's field should then show.
struct MemoCase {
  const char* name;
  std::string bytes;
  std::u16string shown;
};

class MemoFiles : public FakeEditor, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(MemoFiles, AreShownWithCrLfBreaks) {
  WriteMemo(GetParam().bytes);
  // Starts as a text no case expects, so a step that never ran fails even where the field should
  // be empty.
  std::u16string shown = u"unread";
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) { shown = FieldText(editor); }), Restore()}));
  EXPECT_EQ(shown, GetParam().shown);
}

// Only \r followed directly by \n counts as a single break. In "Mixed", \r\n and \r after the a
// are two breaks, and \n and \r after the b are two more, because that pair is the wrong way
// round. Bytes without the mark are read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Breaks, MemoFiles,
    ::testing::Values(MemoCase{"LoneLf", Utf16Le(u"\uFEFFa\nb\n"), u"a\r\nb\r\n"},
                      MemoCase{"LoneCr", Utf16Le(u"\uFEFFa\rb"), u"a\r\nb"},
                      MemoCase{"Mixed", Utf16Le(u"\uFEFFa\r\n\rb\n\r"), u"a\r\n\r\nb\r\n\r\n"},
                      MemoCase{"Utf8WithoutMark", "x\ny", u"x\r\ny"}, MemoCase{"Missing", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoLineBreaks, EveryKindBecomesCrLf) {
  EXPECT_EQ(normalize_line_breaks(u""), u"");
  EXPECT_EQ(normalize_line_breaks(u"\r"), u"\r\n");
  EXPECT_EQ(normalize_line_breaks(u"\n\n"), u"\r\n\r\n");
  // The first \r stands alone, the second pairs with the \n after it, and the last \n stands
  // alone: three breaks out of four characters.
  EXPECT_EQ(normalize_line_breaks(u"\r\r\n\n"), u"\r\n\r\n\r\n");
  EXPECT_EQ(normalize_line_breaks(u"plain"), u"plain");
}

struct QuitCase {
  const char* name;
  int how;  // 0 Escape, 1 "Exit", 2 the close box
};

class QuitFromTheEditor : public FakeEditor, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitFromTheEditor, AsksToQuitAndYesEndsTheGameAfterTheDisguise) {
  // Builds a new step at each call, since the same way of quitting is used twice in a run: first
  // refused, then confirmed.
  const auto quit_step = [] {
    switch (GetParam().how) {
      case 0: return Key(VK_ESCAPE);
      case 1: return Command(kEditorExit);
      default: return platform::test::Close();
    }
  };
  std::u16string question, caption;
  // The order of these two scripts matters: the No is used by the first quit step and the Yes by
  // the second.
  ScriptDialog(kQuestionDialogId, {Click(kQuestionNo)});
  ScriptDialog(kQuestionDialogId, {Call([&](HWND box) {
                                     question = Question(box);
                                     caption = Caption(box);
                                   }),
                                   Click(kQuestionYes)});
  ASSERT_TRUE(RunEditor({quit_step(), Call([](HWND editor) { EXPECT_TRUE(IsWindowVisible(editor)) << "No keeps it"; }),
                         quit_step()}));
  EXPECT_EQ(question, u"Quit?");
  EXPECT_EQ(caption, u"Text Editor");
  ExpectGameBack();
  // The request is waiting in the message queue at this point; the loop below delivers it, and
  // only then does the count become 1.
  EXPECT_EQ(Game().quit_requests, 0) << "asked for only after the disguise is down";
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Game().quit_requests, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitFromTheEditor,
                         ::testing::Values(QuitCase{"Escape", 0}, QuitCase{"Exit", 1}, QuitCase{"CloseBox", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeEditor, InFullScreenItCoversTheGameAndCannotBeMovedSizedMinimisedOrMaximised) {
  // Has to be set before the editor starts, as it decides which kind of editor is made.
  tovrane::ShellState().windowed = 0;
  RECT game{};
  GetWindowRect(window_, &game);
  RECT after_move{};
  // Both start at the wrong answer, so the checks fail if the step that fills them never runs.
  bool iconic = true, zoomed = true;
  UINT size_state = 0, move_state = 0, close_state = 0;
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) {
                           // The cast is also the check of the type: any other disguise gives
                           // null. The ASSERT after it leaves only this step, not the whole test.
                           const auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_FULLSCREEN*>(active_disguise());
                           ASSERT_NE(notepad, nullptr);
                           EXPECT_TRUE(notepad->full_screen());
                           RECT rect{};
                           GetWindowRect(editor, &rect);
                           EXPECT_EQ(rect.left, game.left);
                           EXPECT_EQ(rect.top, game.top);
                           EXPECT_EQ(rect.right, game.right);
                           EXPECT_EQ(rect.bottom, game.bottom);
                           EXPECT_TRUE(IsWindowVisible(window_)) << "the game stays under the editor";
                           // FALSE asks for the window's current menu; TRUE would reset it to the
                           // default and lose the greyed items being checked.
                           const HMENU menu = GetSystemMenu(editor, FALSE);
                           size_state = GetMenuState(menu, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND);
                           move_state = GetMenuState(menu, static_cast<UINT>(SC_MOVE), MF_BYCOMMAND);
                           close_state = GetMenuState(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
                           EXPECT_NE(GetMenuState(GetSystemMenu(window_, FALSE), static_cast<UINT>(SC_MOVE),
                                                  MF_BYCOMMAND) & MF_GRAYED, 0u) << "the game's Move is greyed";
                           // The target is worked out from the editor's present place, so the
                           // pushed event asks for a real move of 40 by 30 pixels.
                           POINT client{0, 0};
                           ClientToScreen(editor, &client);
                           platform::test::PushMoveEvent(editor, client.x + 40, client.y + 30);
                           platform::test::PushMinimizeEvent(editor);
                           platform::test::PushMaximizeEvent(editor);
                         }),
                         Call([&](HWND editor) {
                           // Measured one step later, once the editor has had the chance to handle
                           // the pushed move, minimise and maximise.
                           GetWindowRect(editor, &after_move);
                           iconic = IsIconic(editor) != FALSE;
                           zoomed = IsZoomed(editor) != FALSE;
                         }),
                         Restore()}));
  EXPECT_EQ(after_move.left, game.left) << "a move snaps back over the game";
  EXPECT_EQ(after_move.top, game.top);
  EXPECT_FALSE(iconic);
  EXPECT_FALSE(zoomed);
  EXPECT_NE(size_state & MF_GRAYED, 0u);
  EXPECT_NE(move_state & MF_GRAYED, 0u);
  // Close stays usable, as it is one of the ways to ask to quit.
  EXPECT_EQ(close_state & MF_GRAYED, 0u);
  ExpectGameBack();
  EXPECT_EQ(GetMenuState(GetSystemMenu(window_, FALSE), static_cast<UINT>(SC_MOVE), MF_BYCOMMAND) & MF_GRAYED, 0u)
      << "the game's window menu is reset";
}

TEST_F(FakeEditor, InAWindowItIsResizableAndTheGameHidesWhileItLasts) {
  // The starting widths differ from each other and from 300, so a step that did not run cannot
  // pass for a field that fills the editor.
  int field_width = 0, client_width = -1;
  bool game_visible = true;
  LONG_PTR style = 0, ex_style = 0;
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) {
                           game_visible = IsWindowVisible(window_) != FALSE;
                           style = GetWindowLongPtrW(editor, GWL_STYLE);
                           ex_style = GetWindowLongPtrW(editor, GWL_EXSTYLE);
                           // The resize is only pushed here; the next step measures its result.
                           platform::test::PushResizeEvent(editor, 300, 200);
                         }),
                         Call([&](HWND editor) {
                           RECT field{}, client{};
                           GetWindowRect(GetDlgItem(editor, kEditorText), &field);
                           GetClientRect(editor, &client);
                           field_width = field.right - field.left;
                           client_width = client.right;
                         }),
                         Restore()}));
  EXPECT_FALSE(game_visible);
  // The thick frame is what lets a window be resized by its border.
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_EQ(style & static_cast<LONG_PTR>(WS_POPUP), 0);
  // This style gives the editor a taskbar button of its own while the game's window is hidden.
  EXPECT_NE(ex_style & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(client_width, 300);
  EXPECT_EQ(field_width, 300) << "the text area follows the size";
  ExpectGameBack();
}

TEST_F(FakeEditor, ActivatingTheGameActivatesTheEditor) {
  HWND active = nullptr;
  tovrane::ShellState().windowed = 0;  // the game window stays shown under the editor
  // Activation is read in a step of its own, so the editor can react to the game's window being
  // activated first.
  ASSERT_TRUE(RunEditor({Call([&](HWND) { SetActiveWindow(window_); }),
                         Call([&](HWND) { active = GetActiveWindow(); }), Restore()}));
  EXPECT_NE(active, window_);
  // The local starts as null, so this also fails if the second step never ran.
  EXPECT_NE(active, nullptr);
  ExpectGameBack();
}

TEST_F(FakeEditor, AFailedSaveLogsOneLineAndTheNextEditorShowsTheText) {
  WriteMemo(Utf16Le(u"\uFEFFold"));
  platform::test::DebugOutputCapture log;
  // Moving the finished file into place is the part that fails, so the old memo must not have been
  // touched by then.
  platform::test::FailFileCall("MoveFileExW", ERROR_ACCESS_DENIED);
  ASSERT_TRUE(RunEditor({platform::test::Type(kEditorText, u"!"), Restore()}));
  // Cleared before the second editor, whose save is expected to go through.
  platform::test::ClearFileFailures();
  const std::u16string text = log.Text();
  constexpr std::u16string_view kLine = u"Error: TDISGUISE_NOTEPAD: The memo cannot be written.";
  const auto line = text.find(kLine);
  ASSERT_NE(line, std::u16string::npos) << platform::Utf16ToUtf8(text);
  // Searches on from the end of the first match, so a second report from the same class would be
  // found.
  EXPECT_EQ(text.find(u"TDISGUISE_NOTEPAD", line + kLine.size()), std::u16string::npos) << "one line";
  EXPECT_EQ(MemoBytes(), Utf16Le(u"\uFEFFold")) << "the old memo is kept whole";
  // The disk still holds the old memo, so the typed text survives only in the cache; the next
  // editor shows it from there and drops it once its own save succeeds.
  EXPECT_TRUE(memo_cache().cached);
  std::u16string shown;
  ASSERT_TRUE(RunEditor({Call([&](HWND editor) { shown = FieldText(editor); }), Restore()}));
  EXPECT_EQ(shown.back(), u'!');
  EXPECT_NE(shown.find(u"old"), std::u16string::npos);
  EXPECT_FALSE(memo_cache().cached) << "written this time";
}

TEST_F(FakeEditor, WithoutItsDialogTheToggleStillAnswersTrueAndNothingStays) {
  // No steps are scripted, as the dialog never comes up. The factory has already begun the
  // disguise by then and must undo it all.
  platform::test::FailDialogCreation(kEditorDialogId);
  EXPECT_TRUE(TDISGUISE_factory());
  ExpectGameBack();
}

TEST_F(FakeEditor, AQuitMessageEndsTheEditorRestoresTheGameAndIsPostedAgain) {
  // There is no Restore() here: the quit message alone ends the editor, with no question asked.
  // The 7 is an exit code that can be told from the usual 0.
  ASSERT_TRUE(RunEditor({platform::test::Type(kEditorText, u"kept"), Call([](HWND) { PostQuitMessage(7); })}));
  ExpectGameBack();
  EXPECT_EQ(MemoBytes(), Utf16Le(u"\uFEFFkept")) << "the memo is saved on the way out";
  MSG msg;
  bool quit = false;
  // The editor's own loop has used up the first WM_QUIT, so one found here was posted again, with
  // the same code. Removing it also keeps it away from the next test.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(msg.wParam, 7u);
      break;
    }
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(quit);
}

TEST_F(FakeEditor, ASecondDisguiseIsRefusedWhileOneIsActive) {
  make_active_disguise(std::make_unique<TDISGUISE_BLACK>());
  // No editor steps are scripted, because the run is expected to return false instead of opening
  // its dialog.
  EXPECT_FALSE(RunNotepad(create_notepad_window));
  clear_disguise_under_construction();
}

}  // namespace
}  // namespace disguise_test
