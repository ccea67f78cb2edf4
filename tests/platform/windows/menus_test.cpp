// Menus as data, popup menus with scripted choices, and accelerator tables.
#include "window_log.h"

namespace menus_test {

using namespace window_test;

namespace {
// Keeps the three handles that Build makes. Adding a popup hands it to its parent, so the format
// menu belongs to the game menu and that one to the bar, and destroying the bar ends all three.
class Menus : public WindowTest {
 protected:
  // A menu bar with a "Game" popup: 100 Load, separator, 101 Save (grayed), and a sub-menu
  // "Format" with 200 and 201.
  HMENU Build() {
    bar = CreateMenu();
    game = CreatePopupMenu();
    format = CreatePopupMenu();
    // These checks are EXPECT because gtest's fatal ASSERT can't be used in a function that
    // returns a value.
    EXPECT_TRUE(AppendMenuW(game, MF_STRING, 100, u"&Load"));
    EXPECT_TRUE(AppendMenuW(game, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuW(game, MF_STRING | MF_GRAYED, 101, u"&Save"));
    EXPECT_TRUE(AppendMenuW(format, MF_STRING | MF_CHECKED, 200, u"PNG"));
    EXPECT_TRUE(AppendMenuW(format, MF_STRING, 201, u"JPEG"));
    // Lands at position 3, after Load, the separator and Save; the tests by position rely on this
    // order.
    EXPECT_TRUE(AppendMenuW(game, MF_POPUP, reinterpret_cast<UINT_PTR>(format), u"Format"));
    EXPECT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), u"Game"));
    return bar;
  }
  HMENU bar = nullptr, game = nullptr, format = nullptr;
};

// Picks the commands out of the log in order of arrival. Posted commands get there when the queue
// is drained, so tests call Drain first.
std::vector<Logged> Commands() {
  std::vector<Logged> list;
  for (const auto& m : Log())
    if (m.message == WM_COMMAND) list.push_back(m);
  return list;
}
}  // namespace

TEST_F(Menus, ItemsAreFoundByCommandThroughSubMenusAndByPosition) {
  Build();
  EXPECT_EQ(GetMenuItemCount(game), 4);
  EXPECT_EQ(GetMenuItemID(game, 0), 100u);
  // An item that opens a sub-menu has no command of its own and answers -1.
  EXPECT_EQ(GetMenuItemID(game, 3), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(game, 3), format);
  // The search starts at the bar and goes down two levels. MF_STRING is zero, so a plain unchecked
  // item differs from the -1 of a missing one.
  EXPECT_EQ(GetMenuState(bar, 201, MF_BYCOMMAND), MF_STRING);
  EXPECT_EQ(GetMenuState(game, 1, MF_BYPOSITION), MF_SEPARATOR);
  // For a sub-menu the state also carries its number of items in the second byte: two items give
  // 0x200.
  EXPECT_EQ(GetMenuState(game, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  WCHAR text[16];
  // The length leaves out the terminating zero but counts the ampersand, which stays in the text.
  EXPECT_EQ(GetMenuStringW(bar, 101, text, 16, MF_BYCOMMAND), 5);
  EXPECT_EQ(std::u16string(text), u"&Save");
}

TEST_F(Menus, CheckAndEnableAnswerThePreviousState) {
  Build();
  EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 201, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(format, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(game, 0, MF_BYPOSITION | MF_GRAYED | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(bar, 100, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
  // A missing item gives -1 from both calls; it is cast here because this one returns an unsigned
  // value.
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
  // Checks 200 and clears the rest of the range, including 201, which was checked above.
  EXPECT_TRUE(CheckMenuRadioItem(format, 200, 201, 200, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(format, 201, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(Menus, ModifyInsertAndDeleteChangeTheItems) {
  Build();
  EXPECT_TRUE(ModifyMenuW(bar, 100, MF_BYCOMMAND | MF_STRING, 100, u"Load game\tF9"));
  WCHAR text[32];
  GetMenuStringW(bar, 100, text, 32, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"Load game\tF9");
  // The new item goes in front of Save, which moves from position 2 to 3.
  EXPECT_TRUE(InsertMenuW(game, 101, MF_BYCOMMAND | MF_STRING, 102, u"Quick save"));
  EXPECT_EQ(GetMenuItemID(game, 2), 102u);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
  info.wID = 103;
  info.fState = MFS_CHECKED;
  info.dwItemData = 77;
  info.dwTypeData = const_cast<LPWSTR>(u"Inserted");
  EXPECT_TRUE(InsertMenuItemW(game, 0, TRUE, &info));
  MENUITEMINFOW read{};
  read.cbSize = sizeof read;
  read.fMask = MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_STRING;
  // Four units leave room for three characters and the terminating zero, so "Inserted" comes back
  // cut to "Ins".
  WCHAR buffer[4];
  read.dwTypeData = buffer;
  read.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(game, 0, TRUE, &read));
  EXPECT_EQ(read.wID, 103u);
  EXPECT_EQ(read.fState, MFS_CHECKED);
  EXPECT_EQ(read.dwItemData, 77u);
  EXPECT_EQ(std::u16string(buffer), u"Ins");
  EXPECT_TRUE(DeleteMenu(bar, 103, MF_BYCOMMAND));
  // With 103 gone the items are Load, separator, Quick save, Save and Format, which puts the
  // sub-menu at position 4.
  EXPECT_TRUE(DeleteMenu(game, 4, MF_BYPOSITION));  // the Format sub-menu goes with it
  EXPECT_FALSE(IsMenu(format));
  EXPECT_FALSE(DeleteMenu(bar, 200, MF_BYCOMMAND));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(game));
}

TEST_F(Menus, AMenuBarTakesItsHeightFromTheClientAreaAndGoesWithTheWindow) {
  HWND window = MakeWindow(WS_CAPTION | WS_SYSMENU);
  Drain();
  // Clearing after the drain leaves nothing in the log but what SetMenu causes.
  Log().clear();
  Build();
  ASSERT_TRUE(SetMenu(window, bar));
  EXPECT_EQ(GetMenu(window), bar);
  ASSERT_EQ(Messages(window), (std::vector<UINT>{WM_SIZE}));
  // The high word of WM_SIZE is the new client height, here 480 less the bar.
  EXPECT_EQ(HIWORD(Log()[0].lParam), 480 - GetSystemMetrics(SM_CYMENU));
  DestroyWindow(window);
  // The window owns the menu set on it and destroys it along with itself.
  EXPECT_FALSE(IsMenu(bar));
}

TEST_F(Menus, APopupMenuDeliversTheScriptedChoiceAsACommand) {
  HWND window = MakeWindow();
  Drain();
  Build();
  Log().clear();
  // The choice has to be waiting before the menu opens, as the call takes it from the script.
  platform::test::ScriptPopupMenuChoice(201);
  EXPECT_TRUE(TrackPopupMenuEx(game, TPM_CENTERALIGN | TPM_NOANIMATION, 10, 10, window, nullptr));
  // No WM_COMMAND is among these: the choice is posted, not sent, and turns up after the drain
  // below.
  EXPECT_EQ(Messages(window),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_EQ(Log()[1].wParam, reinterpret_cast<WPARAM>(game));
  Drain();
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 201u);
}

TEST_F(Menus, ReturnCommandAnswersTheChoiceAndDisabledChoicesAreNone) {
  HWND window = MakeWindow();
  Build();
  platform::test::ScriptPopupMenuChoice(100);
  // 101 is grayed, so choosing it answers 0, yet the choice is used up.
  platform::test::ScriptPopupMenuChoice(101);
  EXPECT_EQ(TrackPopupMenu(game, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, window, nullptr), 100);
  EXPECT_EQ(TrackPopupMenu(game, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, window, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(game, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 0);  // nothing scripted: dismissed
  EXPECT_EQ(platform::test::PendingPopupMenuChoices(), 0);
  Drain();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Menus, AcceleratorsTurnMatchingKeysIntoCommands) {
  HWND window = MakeWindow();
  Drain();
  // Entries with FVIRTKEY match key codes together with their modifiers; the last one matches the
  // typed character instead.
  const ACCEL table[] = {{FVIRTKEY, VK_F12, 41005},
                         {FVIRTKEY | FCONTROL, VK_F12, 41006},
                         {FVIRTKEY | FALT, VK_RETURN, 41004},
                         {FVIRTKEY | FSHIFT, 'I', 41016},
                         {0, 'q', 42}};
  HACCEL accel = CreateAcceleratorTableW(table, 5);
  ASSERT_NE(accel, nullptr);
  // Without a buffer the call answers the number of entries.
  EXPECT_EQ(CopyAcceleratorTableW(accel, nullptr, 0), 5);
  auto press = [&](std::vector<int> scancodes) {
    for (int sc : scancodes) platform::test::PushKeyEvent(window, sc, true);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message taken by the table must not be translated or dispatched as well. For q the key
      // press passes through, and the character that TranslateMessage makes of it matches on a
      // later round.
      if (!TranslateAcceleratorW(window, accel, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    // Keys go up in reverse order, so a modifier outlasts its key and is no longer held at the
    // next press.
    for (auto it = scancodes.rbegin(); it != scancodes.rend(); ++it) platform::test::PushKeyEvent(window, *it, false);
    Drain();
  };
  Log().clear();
  press({69});        // F12
  press({224, 69});   // Ctrl+F12
  press({226, 40});   // Alt+Enter
  press({12});        // I without Shift: nothing
  press({225, 12});   // Shift+I
  press({20});        // q, a character accelerator
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 5u);
  const WORD expected[] = {41005, 41006, 41004, 41016, 42};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(LOWORD(commands[i].wParam), expected[i]);
    // A one in the high word marks a command that came from an accelerator.
    EXPECT_EQ(HIWORD(commands[i].wParam), 1);
  }
  EXPECT_TRUE(DestroyAcceleratorTable(accel));
  MSG msg{};
  msg.message = WM_KEYDOWN;
  EXPECT_EQ(TranslateAcceleratorW(window, accel, &msg), 0);
}

TEST_F(Menus, TheBarsItemsLieSideBySideInTheStripAboveTheClientArea) {
  HWND window = MakeWindow(WS_CAPTION | WS_SYSMENU);
  Build();
  const HMENU view = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View"));
  ASSERT_TRUE(SetMenu(window, bar));
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT first{}, second{}, none{};
  ASSERT_TRUE(GetMenuItemRect(window, bar, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(window, bar, 1, &second));
  EXPECT_EQ(first.left, origin.x);
  // The rectangles are in screen coordinates, and the strip ends exactly where the client area
  // begins.
  EXPECT_EQ(first.bottom, origin.y);
  EXPECT_EQ(first.bottom - first.top, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(second.left, first.right);
  EXPECT_GT(first.right, first.left);
  // The bar has two items, so position 2 has no rectangle.
  EXPECT_FALSE(GetMenuItemRect(window, bar, 2, &none));
  EXPECT_FALSE(GetMenuItemRect(window, game, 0, &none));  // not open
}

TEST_F(Menus, WithoutADisplayMenuKeysStartNoMenuLoop) {
  HWND window = MakeWindow(WS_CAPTION | WS_SYSMENU);
  Build();
  ASSERT_TRUE(SetMenu(window, bar));
  Drain();
  Log().clear();
  platform::test::PushKeyEvent(window, 226 /* left Alt */, true);
  platform::test::PushKeyEvent(window, 226, false);
  platform::test::PushKeyEvent(window, 67 /* F10 */, true);
  platform::test::PushKeyEvent(window, 67, false);
  Drain(true);
  // The exact list also proves that neither key brought WM_ENTERMENULOOP or a system command.
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

}  // namespace menus_test
