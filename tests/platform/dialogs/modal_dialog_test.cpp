// Modal dialogs: scripted users, defaults taken by themselves, Enter, Escape, Tab and the close
// box, the owner and the thread's other messages while a dialog runs.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/input/keyboard.h"
#include "support/test_names.h"

namespace modal_dialog_test {

using namespace dialog_test;
using namespace platform::test;

using test_support::SampleDialogState;

// The script is queued before the dialog opens because RunSample does not return until the dialog
// has ended, so the steps have to be waiting for it. Click(IDOK) comes last, as it closes the
// dialog the earlier steps act on.
TEST_F(DialogTest, AScriptedUserFillsEveryKindOfControlAndPressesOk) {
  ScriptDialog(test_support::kSampleDialogId,
               {Type(test_support::kSampleName, u"Alice"), SetCheck(test_support::kSampleRemember, true),
                Select(test_support::kSampleColour, 2), Select(test_support::kSampleSizes, 0), Click(IDOK)});
  SampleDialogState state;
  EXPECT_EQ(RunSample(state), IDOK);
  EXPECT_EQ(state.name, u"Alice");
  EXPECT_TRUE(state.remember);
  EXPECT_EQ(state.colour, 2);
  EXPECT_EQ(state.size, 0);
  ASSERT_EQ(DialogCalls().size(), 1u);
  EXPECT_EQ(DialogCalls()[0].template_id, test_support::kSampleDialogId);
  EXPECT_EQ(DialogCalls()[0].result, IDOK);
  // A script the dialog had not taken would still be counted here.
  EXPECT_EQ(PendingDialogScripts(), 0);
}

// With no script queued, the harness has to end the dialog by itself. OK only becomes pressable
// after a timer, so one tick and a single IDOK in the clicks show that it waited for the button
// and did not press early or twice.
TEST_F(DialogTest, AnUnscriptedDialogPressesItsDefaultButtonOnceATimerEnablesIt) {
  SampleDialogState state;
  state.enable_ok_later = true;
  EXPECT_EQ(RunSample(state), IDOK);
  EXPECT_EQ(state.timer_ticks, 1);
  EXPECT_EQ(state.clicks, std::vector<WORD>{IDOK});
}

// One way of leaving the dialog, held as a single script step. PrintTo makes a failing case print
// its name instead of the raw bytes of the struct.
struct CancelCase {
  const char* name;
  platform::test::DialogStep step;
  friend void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
};

class DialogCancel : public DialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DialogCancel, EndsTheDialogWithCancel) {
  // The step under test is the whole script, so nothing else in it could end the dialog.
  ScriptDialog(test_support::kSampleDialogId, {GetParam().step});
  SampleDialogState state;
  EXPECT_EQ(RunSample(state), IDCANCEL);
  // Escape and the close box must reach the dialog procedure as one IDCANCEL command, just as the
  // real Cancel button does. A second entry would mean the cancel was delivered twice.
  EXPECT_EQ(state.clicks, std::vector<WORD>{IDCANCEL});
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCancel,
                         ::testing::Values(CancelCase{"Escape", Key(VK_ESCAPE)}, CancelCase{"CloseBox", Close()},
                                           CancelCase{"CancelButton", Click(IDCANCEL)}),
                         test_support::ByName());

TEST_F(DialogTest, TabWalksTheTabStopsAndEnterPressesTheDefaultButton) {
  std::vector<int> focused;
  // Records the id of the focused control at the moment the step runs. The same step is put into
  // the script three times, and each run appends to the one vector captured by reference.
  auto note = Call([&](HWND) { focused.push_back(GetDlgCtrlID(GetFocus())); });
  ScriptDialog(test_support::kSampleDialogId,
               {note, Key(VK_TAB), note, Key(VK_TAB), note, Key(VK_RETURN)});
  SampleDialogState state;
  EXPECT_EQ(RunSample(state), IDOK);
  // Three notes around two Tabs give the initial focus and the two stops after it. Return is then
  // pressed with the focus on the colour control, not on a button, and the result is still IDOK.
  EXPECT_EQ(focused, (std::vector<int>{test_support::kSampleName, test_support::kSampleRemember, test_support::kSampleColour}));
}

TEST_F(DialogTest, TheOwnerIsDisabledMeanwhileAndItsTimersKeepFiring) {
  const HWND owner = MakeWindow();
  // A 10 ms timer against the script's 60 ms wait leaves room for several ticks, while the check
  // below asks for two, so a slow run does not fail it.
  SetTimer(owner, 5, 10, nullptr);
  // Starts as true so that the test also fails if the scripted call never runs.
  bool owner_enabled_inside = true;
  ScriptDialog(test_support::kSampleDialogId,
               {Wait(60), Call([&](HWND) { owner_enabled_inside = IsWindowEnabled(owner) != FALSE; }), Click(IDOK)});
  SampleDialogState state;
  EXPECT_EQ(RunSample(state, owner), IDOK);
  EXPECT_FALSE(owner_enabled_inside);
  // The owner must be usable again once RunSample has returned, not just at some later message.
  EXPECT_TRUE(IsWindowEnabled(owner));
  int ticks = 0;
  // The log holds messages of other windows too, and the dialog can have timers of its own, so the
  // window is compared as well as the message.
  for (const auto& m : window_test::Log())
    if (m.window == owner && m.message == WM_TIMER) ++ticks;
  EXPECT_GE(ticks, 2);
}

TEST_F(DialogTest, ATemplateIsFoundByItsResourceId) {
  platform::RegisterDialogTemplate(test_support::SampleDialog());
  // This script is queued under id 0 instead of the template's own id, and the sample dialog is
  // still expected to take it.
  ScriptDialog(0, {Click(IDCANCEL)});
  SampleDialogState state;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(test_support::kSampleDialogId), nullptr,
                            test_support::SampleDialogProc, reinterpret_cast<LPARAM>(&state)),
            IDCANCEL);
  // No template is registered under 4321. The failure is -1, which no button id returns, and the
  // error code is read straight afterwards, before another call can replace it.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(4321), nullptr, test_support::SampleDialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(DialogTest, ACreationMadeToFailFailsOnceForItsTemplate) {
  platform::RegisterDialogTemplate(test_support::SampleDialog());
  // Each run gets a fresh state. It may live on the lambda's stack because DialogBoxParamW returns
  // only when the dialog is finished with it.
  const auto run = [] {
    SampleDialogState state;
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(test_support::kSampleDialogId), nullptr,
                           test_support::SampleDialogProc, reinterpret_cast<LPARAM>(&state));
  };
  // A requested failure is used up by the next creation of that template: this one by the modal
  // run, the one armed below by the modeless creation. That is why it is armed twice.
  platform::test::FailDialogCreation(test_support::kSampleDialogId);
  EXPECT_EQ(run(), -1);
  SampleDialogState state;
  platform::test::FailDialogCreation(test_support::kSampleDialogId);
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &test_support::SampleDialog(), nullptr, test_support::SampleDialogProc,
                                       reinterpret_cast<LPARAM>(&state)),
            nullptr)
      << "modeless ones too";
  // The script cancels because an unscripted dialog would press its default button, so IDCANCEL
  // shows that the dialog really opened and followed this script.
  ScriptDialog(0, {Click(IDCANCEL)});
  EXPECT_EQ(run(), IDCANCEL) << "only the next creation fails";
}

TEST_F(DialogTest, AModelessDialogAnswersForItsItems) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
  EXPECT_TRUE(SetDlgItemTextW(dialog, test_support::kSampleName, u"Bob"));
  WCHAR text[16]{};
  // The capacity of 16 includes the terminator but the returned length does not, so "Bob" gives 3.
  EXPECT_EQ(GetDlgItemTextW(dialog, test_support::kSampleName, text, 16), 3u);
  EXPECT_EQ(std::u16string(text), u"Bob");
  // The value travels as an unsigned 4294967254. The final TRUE marks it as signed, so the field
  // gets "-42"; reading it back needs the same flag to turn the minus sign into a number again.
  EXPECT_TRUE(SetDlgItemInt(dialog, test_support::kSampleName, static_cast<UINT>(-42), TRUE));
  BOOL translated = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, test_support::kSampleName, &translated, TRUE)), -42);
  EXPECT_TRUE(translated);
  EXPECT_TRUE(CheckDlgButton(dialog, test_support::kSampleRemember, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, test_support::kSampleRemember), BST_CHECKED);
  // The answer packs two things: the default button's id in the low word and DC_HASDEFID in the
  // high word, which tells a real id from no answer.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog, IDOK, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0));
  // The dialog's client area is its template size in dialog units.
  RECT units{0, 0, 260, 118}, client{};
  // MapDialogRect converts the rectangle in place. As it starts at 0,0, its right and bottom are
  // then the width and height in pixels and compare directly with the client rectangle.
  EXPECT_TRUE(MapDialogRect(dialog, &units));
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, units.right);
  EXPECT_EQ(client.bottom, units.bottom);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AClickOnTheDialogsScreenReachesTheControlUnderThePointer) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  ShowWindow(dialog, SW_SHOW);
  const HWND check = GetDlgItem(dialog, test_support::kSampleRemember);
  RECT box{};
  GetWindowRect(check, &box);
  POINT at{box.left + 4, box.top + 4};
  // The mouse is pushed to the dialog, not to the check box, so the point has to be in the
  // dialog's client coordinates. Finding the control under it is what is being tested.
  ScreenToClient(dialog, &at);
  PushMouseButton(dialog, 1, true, at.x, at.y);
  PushMouseButton(dialog, 1, false, at.x, at.y);
  // The pushed events wait in the queue until Drain dispatches them; checking earlier would see
  // the box unchanged.
  Drain();
  EXPECT_EQ(IsDlgButtonChecked(dialog, test_support::kSampleRemember), BST_CHECKED);
  EXPECT_EQ(GetFocus(), check);
  // While the dialog is disabled, nothing reaches it.
  EnableWindow(dialog, FALSE);
  PushMouseButton(dialog, 1, true, at.x, at.y);
  PushMouseButton(dialog, 1, false, at.x, at.y);
  Drain();
  // A second click that got through would toggle the box back to unchecked, so a box that is still
  // checked proves that the click was dropped.
  EXPECT_EQ(IsDlgButtonChecked(dialog, test_support::kSampleRemember), BST_CHECKED);
  DestroyWindow(dialog);
}

}  // namespace modal_dialog_test
