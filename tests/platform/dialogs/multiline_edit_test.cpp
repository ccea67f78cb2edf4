// An editable multi-line field: lines typed with Return, line breaks deleted whole, the caret by
// lines and the view following it, Escape cancelling its dialog, and a modeless dialog scripted
// while its thread waits in GetMessageW.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/input/keyboard.h"

namespace multiline_edit_test {

using namespace dialog_test;

namespace {
constexpr int kField = 100;
constexpr WORD kNoteDialog = 0x7A10;
// ES_WANTRETURN makes Return insert a line break instead of pressing a default button. Without
// ES_AUTOHSCROLL long lines wrap at the field's width, which the resize test depends on.
const DialogItemTemplate kNoteItems[] = {
    {WC_EDIT, kField, u"",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN, 0, 0, 120, 40},
};
const DialogTemplate kNote{kNoteDialog, u"Note", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                           0, 0, 120, 40, kNoteItems};

// The commands NoteProc has received, in order. The dialog keeps a bare pointer to this, so it
// must outlive the dialog.
struct NoteState {
  std::vector<WORD> commands;
};

// The state pointer arrives with WM_INITDIALOG and is parked in DWLP_USER. Messages sent before
// that find a null pointer there, hence the test of state before it is used.
INT_PTR NoteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  auto* state = reinterpret_cast<NoteState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // A zero high word lets button clicks and the cancel command through, and keeps out the edit
  // field's own notifications, whose codes are not zero.
  if (message == WM_COMMAND && state && HIWORD(wParam) == 0) {
    state->commands.push_back(LOWORD(wParam));
    // The dialog is modeless, so it is ended with DestroyWindow and not EndDialog. The command is
    // recorded first, so the tests can still read it after the window is gone.
    if (LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
    return TRUE;
  }
  return FALSE;
}

// These helpers send straight to the control and return once it has handled the message, with no
// queue or script involved. platform::test has a Type and a Key of its own that build script
// steps, which is why the last test names those in full.
void TypeChar(HWND control, char16_t c) { SendMessageW(control, WM_CHAR, c, 1); }
void Type(HWND control, std::u16string_view text) {
  for (const char16_t c : text) TypeChar(control, c);
}
void Key(HWND control, UINT vk) { SendMessageW(control, WM_KEYDOWN, vk, 1); }
std::u16string EditTextOf(HWND window) {
  // One more character than the length, because the count given to GetWindowTextW includes the
  // terminator. The resize then drops it: "ab" is read into three characters and cut back to two.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
// Asks through the two pointers because the message's return value packs both ends into 16 bits
// each.
std::pair<DWORD, DWORD> Selection(HWND field) {
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

class MultiLineField : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = CreateDialogIndirectParamW(nullptr, &kNote, nullptr, NoteProc, reinterpret_cast<LPARAM>(&state_));
    ASSERT_NE(dialog_, nullptr);
    field_ = GetDlgItem(dialog_, kField);
  }
  NoteState state_;
  HWND dialog_ = nullptr;
  HWND field_ = nullptr;
};
}  // namespace

TEST_F(MultiLineField, TypedLinesComeBackWithCrLfAndTheLengthCountsThem) {
  Type(field_, u"one\rtwo\rthree");
  EXPECT_EQ(EditTextOf(field_), u"one\r\ntwo\r\nthree");
  // Each break counts as two characters: 3 + 2 + 3 + 2 + 5 = 15.
  EXPECT_EQ(GetWindowTextLengthW(field_), 15);
  EXPECT_EQ(SendMessageW(field_, EM_GETLINECOUNT, 0, 0), 3);
  SetWindowTextW(field_, u"a\r\nb");
  EXPECT_EQ(EditTextOf(field_), u"a\r\nb") << "WM_SETTEXT keeps CR LF";
}

TEST_F(MultiLineField, BackspaceAndDeleteTakeALineBreakWhole) {
  Type(field_, u"ab\rcd");
  Key(field_, VK_HOME);  // the start of "cd"
  // The text is "ab", CR, LF, "cd" with the caret at 4. One backspace must remove both characters
  // of the break; removing one would leave a stray CR behind.
  TypeChar(field_, 0x08);
  EXPECT_EQ(EditTextOf(field_), u"abcd");
  // The caret stayed at 2 after the join, so this break goes in between "ab" and "cd" again and
  // leaves the caret at 4. Left then has to cross both characters to reach 2.
  Type(field_, u"\r");
  Key(field_, VK_LEFT);  // before the break, after "ab"
  EXPECT_EQ(Selection(field_), std::make_pair(DWORD{2}, DWORD{2}));
  Key(field_, VK_DELETE);
  EXPECT_EQ(EditTextOf(field_), u"abcd");
}

TEST_F(MultiLineField, TheCaretMovesByLinesHomeAndEnd) {
  // The offsets below follow from this text: "first" is 0 to 4 and its break 5 and 6, "second" is
  // 7 to 12 and its break 13 and 14, and "third" starts at 15. The caret begins at the end of
  // "third".
  Type(field_, u"first\rsecond\rthird");
  Key(field_, VK_UP);
  Key(field_, VK_HOME);
  EXPECT_EQ(Selection(field_).first, 7u) << "the start of \"second\"";
  Key(field_, VK_END);
  EXPECT_EQ(Selection(field_).first, 13u) << "before the second break";
  Key(field_, VK_RIGHT);
  EXPECT_EQ(Selection(field_).first, 15u) << "a break is stepped over whole";
  Key(field_, VK_PRIOR);
  EXPECT_EQ(Selection(field_).first, 0u);
  Key(field_, VK_NEXT);
  // Only the line is checked, not the column, so any offset from 15 on will do.
  EXPECT_GE(Selection(field_).first, 15u) << "a page down reaches the last line";
  Type(field_, u"!");
  EXPECT_NE(EditTextOf(field_).find(u"!"), std::u16string::npos);
}

TEST_F(MultiLineField, SetSelMinusOneRemovesTheSelectionAndScrollCaretFollows) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r\n";
  SetWindowTextW(field_, many.c_str());
  // From 0 to -1 selects everything: 30 lines of 6 characters with their breaks, so the end is
  // 180.
  SendMessageW(field_, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(field_), std::make_pair(DWORD{0}, static_cast<DWORD>(many.size())));
  // A start of -1 drops the selection without naming a place for the caret, so the test compares
  // the two ends with each other and not with a fixed offset.
  SendMessageW(field_, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  const auto [start, end] = Selection(field_);
  EXPECT_EQ(start, end) << "nothing is selected";
  EXPECT_TRUE(SendMessageW(field_, EM_SCROLLCARET, 0, 0));
}

TEST_F(MultiLineField, TheTextWrapsAgainWhenTheFieldIsResized) {
  SetWindowTextW(field_, u"words that wrap inside a narrow field");
  const LRESULT wide = SendMessageW(field_, EM_GETLINECOUNT, 0, 0);
  // SWP_NOMOVE makes the two zeros ignored, so only the size changes. The line count must grow
  // from the new width alone, as the text is not set again.
  SetWindowPos(field_, nullptr, 0, 0, 60, 200, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_GT(SendMessageW(field_, EM_GETLINECOUNT, 0, 0), wide);
  EXPECT_EQ(EditTextOf(field_), u"words that wrap inside a narrow field") << "wrapping adds no breaks to the text";
}

TEST_F(MultiLineField, EscapeCancelsItsDialog) {
  TypeChar(field_, 0x1B);
  // Lets any messages still in the queue run before the commands are counted.
  Drain();
  ASSERT_EQ(state_.commands.size(), 1u);
  EXPECT_EQ(state_.commands[0], IDCANCEL);
}

TEST_F(MultiLineField, AModelessDialogIsScriptedWhileItsLoopWaitsInGetMessage) {
  // The fixture's dialog has the same template id as the script below. With it gone, only the
  // dialog created here can take the script.
  DestroyWindow(dialog_);
  platform::test::ScriptDialog(kNoteDialog, {platform::test::Type(kField, u"hi\r"), platform::test::Key(VK_ESCAPE)});
  NoteState state;
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kNote, nullptr, NoteProc, reinterpret_cast<LPARAM>(&state));
  ASSERT_NE(dialog, nullptr);
  const HWND field = GetDlgItem(dialog, kField);
  std::u16string seen;
  MSG msg;
  // Escape destroys the dialog inside the loop and NoteProc posts no quit message. IsWindow is
  // therefore tested first, as GetMessageW could otherwise wait for ever on an empty queue.
  while (IsWindow(dialog) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // The field goes away with the dialog, so its text is copied after each message and the last
    // copy is what the script had typed before Escape.
    if (IsWindow(field)) seen = EditTextOf(field);
  }
  EXPECT_EQ(seen, u"hi\r\n");
  ASSERT_FALSE(state.commands.empty());
  EXPECT_EQ(state.commands.back(), IDCANCEL);
}

}  // namespace multiline_edit_test
