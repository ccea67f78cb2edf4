// The controls of the dialog layer driven by their messages and by the user's keys and clicks.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/input/keyboard.h"

namespace controls_test {

using namespace dialog_test;

using test_support::SampleDialogState;

namespace {
// Sent straight to the control, so the effect is complete when the call returns and can be checked
// on the next line. The 1 is the repeat count in the low word of lParam.
void Char(HWND control, char16_t c) { SendMessageW(control, WM_CHAR, c, 1); }
// No message loop translates this key, so it produces no WM_CHAR. Tests that type text use Char
// instead.
void KeyDown(HWND control, UINT vk) { SendMessageW(control, WM_KEYDOWN, vk, 1); }
// Holds at most 127 characters and the terminating zero, and longer text is cut. The buffer starts
// zeroed, so a failed read gives an empty string.
std::u16string TextOf(HWND window) {
  WCHAR text[128]{};
  GetWindowTextW(window, text, 128);
  return text;
}
}  // namespace

TEST_F(DialogTest, AnEditFieldTypesDeletesSelectsAndKeepsToItsLimit) {
  // The dialog gets the address of this local, so each test destroys the dialog before its state
  // goes out of scope.
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND edit = GetDlgItem(dialog, test_support::kSampleName);
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  // The limit of 5 holds against typing: f and g are dropped.
  for (char16_t c : std::u16string(u"abcdefg")) Char(edit, c);
  EXPECT_EQ(TextOf(edit), u"abcde");
  EXPECT_NE(std::count(state.changes.begin(), state.changes.end(), test_support::kSampleName), 0);
  // The range is half open: 1 to 3 selects "bc". Typing X replaces it and leaves the caret after
  // the X, so the backspace that follows removes the X and not the d.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  Char(edit, u'X');
  EXPECT_EQ(TextOf(edit), u"aXde");
  Char(edit, 0x08);
  EXPECT_EQ(TextOf(edit), u"ade");
  // End puts the caret at 3, Left moves it to 2, and Delete removes the character after it, the e
  // of "ade".
  KeyDown(edit, VK_END);
  KeyDown(edit, VK_LEFT);
  KeyDown(edit, VK_DELETE);
  EXPECT_EQ(TextOf(edit), u"ad");
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  // Text set by the program replaces the field's content and clears the modified flag that typing
  // had set.
  SetWindowTextW(edit, u"fresh");
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AReadOnlyFieldTakesNoTyping) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND help = GetDlgItem(dialog, test_support::kSampleHelp);
  Char(help, u'x');
  // The text is unchanged after the key, and its single line break accounts for the two lines
  // counted below.
  EXPECT_EQ(TextOf(help), u"Read-only help text\r\nwith two lines.");
  EXPECT_EQ(SendMessageW(help, EM_GETLINECOUNT, 0, 0), 2);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AComboBoxChoosesByKeysAndItsListOpensAndCloses) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND combo = GetDlgItem(dialog, test_support::kSampleColour);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(TextOf(combo), u"Red");
  // Drops what was recorded while the dialog was being set up, so the comparison below sees the
  // one change made by the key.
  state.changes.clear();
  // With the list closed, a key changes the choice at once and the parent is told once.
  KeyDown(combo, VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(combo), u"Green");
  EXPECT_EQ(state.changes, std::vector<WORD>{test_support::kSampleColour});
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  KeyDown(combo, VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the highlight moves, the choice waits";
  // Escape closes the list and drops the highlight, so the choice stays at 1.
  KeyDown(combo, VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // The same steps ended with Return: from 1 the highlight moves to 2, and Return makes it the
  // choice.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  KeyDown(combo, VK_DOWN);
  KeyDown(combo, VK_RETURN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AComboBoxListIsNeverNarrowerThanTheField) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND combo = GetDlgItem(dialog, test_support::kSampleColour);
  RECT field{};
  GetClientRect(combo, &field);
  // A client rectangle starts at 0, so its right edge is the width of the field.
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), field.right);
  // The message answers with the width that results, not the one asked for: 10 is raised to the
  // field's width, while 400 is taken as it is.
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 10, 0), field.right);
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 400, 0), 400);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), 400);
  // The field is one line high; the template's height was for the open list.
  EXPECT_EQ(field.bottom, SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AListBoxFindsKeepsDataAndTellsItsParent) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND list = GetDlgItem(dialog, test_support::kSampleSizes);
  // A start index of -1 searches from the top. The exact search compares whole items without
  // regard to case, while LB_FINDSTRING below is satisfied by a prefix.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"large")), 2);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"me")), 1);
  EXPECT_TRUE(SendMessageW(list, LB_SETITEMDATA, 2, 77));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 77);
  state.changes.clear();
  // One step down ends at 2, so the selection stood at 1 before. The parent hears of it once,
  // because changes was cleared just above.
  KeyDown(list, VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(state.changes, std::vector<WORD>{test_support::kSampleSizes});
  // Returns the number of items left. The selected item moves up with the rest, so its index falls
  // from 2 to 1 while the selection stays on the same item.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ATabChangeByTheUserIsAskedAndToldWhileSetCurSelTellsNobody) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND tabs = GetDlgItem(dialog, test_support::kSampleTabs);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  RECT second{};
  // The click below is aimed with this rectangle, so the test stops here if it cannot be had.
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 2, second.top + 2));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  // The order matters: the parent is asked with TCN_SELCHANGING before the change and told with
  // TCN_SELCHANGE after it. The list was not cleared beforehand, so this also shows that opening
  // the dialog sent no notification.
  EXPECT_EQ(state.notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  state.notifications.clear();
  // The answer is the tab selected before, index 1. No notification follows, so a program that
  // switches tabs this way has to update its page itself.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_TRUE(state.notifications.empty());
  RECT inside{0, 0, 200, 100};
  // FALSE turns a window rectangle into the area left for the page, whose top must lie below the
  // row of tabs.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inside));
  EXPECT_GT(inside.top, second.bottom);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ALinkClickTellsTheLinksIdAndAddress) {
  SampleDialogState state;
  const HWND dialog = OpenSample(state);
  const HWND link = GetDlgItem(dialog, test_support::kSampleLink);
  // A press and release near the left edge land on the plain words before the link, so nothing is
  // reported.
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
  SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
  EXPECT_TRUE(state.notifications.empty()) << "\"See the \" is no link";
  platform::test::Click(test_support::kSampleLink).run(dialog);
  EXPECT_EQ(state.notifications, std::vector<UINT>{NM_CLICK});
  EXPECT_EQ(state.clicked_link, u"manual");
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AutomaticRadioButtonsOfOneGroupExcludeEachOther) {
  constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
  // WS_GROUP starts a group that runs until the next item with that style: A and B form one, C
  // another.
  const DialogItemTemplate items[] = {
      {WC_BUTTON, 10, u"A", kRadio | WS_GROUP, 5, 5, 40, 10},
      {WC_BUTTON, 11, u"B", kRadio, 5, 18, 40, 10},
      {WC_BUTTON, 12, u"C", kRadio | WS_GROUP, 5, 31, 40, 10},
  };
  const DialogTemplate radios{901, u"Radios", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 80, 50, items};
  // The procedure handles nothing, so the exclusion has to come from the buttons themselves.
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &radios, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  SendDlgItemMessageW(dialog, 10, BM_CLICK, 0, 0);
  // Checking C must leave A checked. Only the later click on B, in A's own group, clears it.
  SendDlgItemMessageW(dialog, 12, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);
  SendDlgItemMessageW(dialog, 11, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED) << "another group";
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ASplitButtonsArrowDropsDownAndItsFaceClicks) {
  const DialogItemTemplate items[] = {
      {WC_BUTTON, 20, u"Best", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_SPLITBUTTON, 5, 5, 100, 14},
  };
  const DialogTemplate split{902, u"Split", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 120, 30, items};
  struct Heard {
    std::vector<UINT> codes;
    RECT button{};
  };
  // A lambda passed as a dialog procedure cannot capture, so it reaches its record through a
  // static. The static outlives a run, so it is emptied before each one.
  static Heard heard;
  heard = Heard{};
  const HWND dialog = CreateDialogIndirectParamW(
      nullptr, &split, nullptr,
      [](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == 20) heard.codes.push_back(HIWORD(wParam));
        if (message == WM_NOTIFY) {
          // The split button is the only control here, so a WM_NOTIFY is taken to carry its
          // drop-down structure without checking the sender.
          const auto* drop = reinterpret_cast<const NMBCDROPDOWN*>(lParam);
          heard.codes.push_back(drop->hdr.code);
          heard.button = drop->rcButton;
        }
        return FALSE;
      },
      0);
  ASSERT_NE(dialog, nullptr);
  const HWND button = GetDlgItem(dialog, 20);
  RECT area{};
  GetClientRect(button, &area);
  // The arrow point is 3 pixels in from the right edge, the face point 10 pixels in from the left,
  // both at half height.
  const LPARAM arrow = MAKELPARAM(area.right - 3, area.bottom / 2), face = MAKELPARAM(10, area.bottom / 2);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
  SendMessageW(button, WM_LBUTTONUP, 0, arrow);
  // Comparing the whole list also shows that the arrow sends no BN_CLICKED beside the drop-down.
  EXPECT_EQ(heard.codes, std::vector<UINT>{BCN_DROPDOWN});
  EXPECT_EQ(heard.button.right, area.right);
  EXPECT_EQ(heard.button.bottom, area.bottom);
  heard.codes.clear();
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, face);
  SendMessageW(button, WM_LBUTTONUP, 0, face);
  EXPECT_EQ(heard.codes, std::vector<UINT>{BN_CLICKED});
  // A plain push button again: the whole face clicks.
  heard.codes.clear();
  SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
  SendMessageW(button, WM_LBUTTONUP, 0, arrow);
  EXPECT_EQ(heard.codes, std::vector<UINT>{BN_CLICKED});
  DestroyWindow(dialog);
}

}  // namespace controls_test
