// SDL events fed through the translation: key, character, mouse and window messages, raw input, key maps.
#include <algorithm>

#include "platform/windows/window_log.h"
#include "support/test_names.h"

namespace keyboard_test {

using namespace window_test;

namespace {
// SDL scan codes (USB usage numbers) used below.
constexpr int kA = 4;
constexpr int kEnter = 40;
constexpr int kF4 = 61;
constexpr int kUp = 82;
constexpr int kNumLock = 83;
// Gives the same virtual key and scan code as the main Enter key; only the extended bit tells the
// two apart.
constexpr int kKeypadEnter = 88;
constexpr int kLeftCtrl = 224;
constexpr int kLeftShift = 225;
constexpr int kLeftAlt = 226;
constexpr int kRightCtrl = 228;
constexpr int kRightShift = 229;

struct KeyboardCase {
  const char* name;
  int scancode;
  // The code expected in wParam, which does not name a side: both shift keys give VK_SHIFT.
  UINT vk;
  // The scan code without its 0xE0 prefix; the prefix shows up as the extended flag instead.
  UINT scan;
  bool extended;
};

class KeyMessages : public WindowTest, public ::testing::WithParamInterface<KeyboardCase> {};
class Keyboard : public WindowTest {};
class RawInput : public WindowTest {
 protected:
  // Raw input registrations belong to the process and not to a window, so one left behind would
  // change the messages later tests see. Both usages are removed whatever the test registered, and
  // the result is ignored because one of them may not have been registered.
  void TearDown() override {
    const RAWINPUTDEVICE remove[] = {{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_KEYBOARD, RIDEV_REMOVE, nullptr},
                                     {HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE, nullptr}};
    RegisterRawInputDevices(remove, 2, sizeof(RAWINPUTDEVICE));
    WindowTest::TearDown();
  }
  // The null target makes raw input follow the keyboard focus. A failing ASSERT leaves only this
  // helper, and the test goes on.
  void Register(USHORT usage, DWORD flags) {
    const RAWINPUTDEVICE device{HID_USAGE_PAGE_GENERIC, usage, flags, nullptr};
    ASSERT_TRUE(RegisterRawInputDevices(&device, 1, sizeof device));
  }
  // Takes the lParam of a WM_INPUT message, which carries the record handle. A whole RAWINPUT has
  // room for a keyboard or a mouse record, and (UINT)-1 is the error result.
  static RAWINPUT Read(LPARAM handle) {
    RAWINPUT record{};
    UINT size = sizeof record;
    EXPECT_NE(GetRawInputData(reinterpret_cast<HRAWINPUT>(handle), RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)),
              static_cast<UINT>(-1));
    return record;
  }
};

// Keeps the order of arrival, so tests can index the result.
std::vector<MSG> Only(const std::vector<MSG>& list, UINT message) {
  std::vector<MSG> out;
  for (const auto& m : list)
    if (m.message == message) out.push_back(m);
  return out;
}
}  // namespace

// The first Drain discards what creating the window produced. The checks then take lParam apart:
// repeat count in bits 0 to 15, scan code in 16 to 23, extended flag in 24, previous state in 30
// and transition in 31. Keypad Enter going down is 0x011C0001, which gives scan code 0x1C and
// extended 1.
TEST_P(KeyMessages, AKeyPressArrivesWithItsScanCodeAndExtendedBit) {
  const KeyboardCase c = GetParam();
  HWND window = MakeWindow();
  Drain();
  platform::test::PushKeyEvent(window, c.scancode, true);
  const auto keys = Only(Drain(), WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].hwnd, window);
  EXPECT_EQ(keys[0].wParam, c.vk);
  EXPECT_EQ((keys[0].lParam >> 16) & 0xFF, static_cast<LPARAM>(c.scan));
  EXPECT_EQ((keys[0].lParam >> 24) & 1, c.extended ? 1 : 0);
  EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);                 // repeat count
  EXPECT_EQ((keys[0].lParam >> 30) & 3, 0);              // was up, going down
  platform::test::PushKeyEvent(window, c.scancode, false);
  const auto ups = Only(Drain(), WM_KEYUP);
  ASSERT_EQ(ups.size(), 1u);
  // On release both bits are set: the key was down before and is now going up.
  EXPECT_EQ((ups[0].lParam >> 30) & 3, 3);
}

// The shift keys differ by scan code, 0x2A and 0x36, and neither is extended, whereas the control
// keys share 0x1D and differ only by the extended flag. Num Lock counts as extended as well.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMessages,
                         ::testing::Values(KeyboardCase{"A", kA, 'A', 0x1E, false},
                                           KeyboardCase{"Enter", kEnter, VK_RETURN, 0x1C, false},
                                           KeyboardCase{"KeypadEnter", kKeypadEnter, VK_RETURN, 0x1C, true},
                                           KeyboardCase{"LeftShift", kLeftShift, VK_SHIFT, 0x2A, false},
                                           KeyboardCase{"RightShift", kRightShift, VK_SHIFT, 0x36, false},
                                           KeyboardCase{"LeftCtrl", kLeftCtrl, VK_CONTROL, 0x1D, false},
                                           KeyboardCase{"RightCtrl", kRightCtrl, VK_CONTROL, 0x1D, true},
                                           KeyboardCase{"Up", kUp, VK_UP, 0x48, true},
                                           KeyboardCase{"F12", 69 /* F12 */, VK_F12, 0x58, false},
                                           KeyboardCase{"NumLock", kNumLock, VK_NUMLOCK, 0x45, true}),
                         test_support::ByName());

TEST_F(Keyboard, KeyStatesFollowTheKeysAndTellLeftFromRight) {
  HWND window = MakeWindow();
  platform::test::PushKeyEvent(window, kRightShift, true);
  // Key states change as messages are taken from the queue, so they can be tested only after
  // Drain.
  Drain();
  // The high bit says that the key is down, the low bit that it is toggled on.
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_RSHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_LSHIFT) & 0x8000);
  platform::test::PushKeyEvent(window, kRightShift, false);
  platform::test::PushKeyEvent(window, kNumLock, true);
  platform::test::PushKeyEvent(window, kNumLock, false);
  Drain();
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  // Exactly 1 means toggled on by one press and no longer held. It holds only if Num Lock was off
  // when the test began.
  EXPECT_EQ(GetKeyState(VK_NUMLOCK), 1);
}

TEST_F(Keyboard, AutoRepeatSetsThePreviousStateBit) {
  HWND window = MakeWindow();
  platform::test::PushKeyEvent(window, kA, true);
  // The last argument marks the event as a repeat; the key has not been released in between.
  platform::test::PushKeyEvent(window, kA, true, true);
  const auto keys = Only(Drain(), WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ((keys[1].lParam >> 30) & 1, 1);
}

// With Alt held, F4 arrives as a system key with the context bit, bit 29, set. By the time Drain
// returns, the window has been closed.
TEST_F(Keyboard, AltKeysAreSystemKeysAndAltF4Closes) {
  HWND window = MakeWindow();
  platform::test::PushKeyEvent(window, kLeftAlt, true);
  platform::test::PushKeyEvent(window, kF4, true);
  const auto taken = Drain();
  const auto sys = Only(taken, WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, VK_MENU);
  EXPECT_EQ(sys[1].wParam, VK_F4);
  EXPECT_EQ((sys[1].lParam >> 29) & 1, 1);
  EXPECT_FALSE(IsWindow(window));
}

// Passing true to Drain is what yields characters here. Four come from the key downs of a, A,
// Enter and Ctrl+A; Shift and Ctrl add none of their own, and neither do releases. Shift is
// released before Enter so that it does not affect the later keys.
TEST_F(Keyboard, TranslateMessageTypesCharactersFromKeyDowns) {
  HWND window = MakeWindow();
  platform::test::PushKeyEvent(window, kA, true);
  platform::test::PushKeyEvent(window, kA, false);
  platform::test::PushKeyEvent(window, kLeftShift, true);
  platform::test::PushKeyEvent(window, kA, true);
  platform::test::PushKeyEvent(window, kLeftShift, false);
  platform::test::PushKeyEvent(window, kEnter, true);
  platform::test::PushKeyEvent(window, kLeftCtrl, true);
  platform::test::PushKeyEvent(window, kA, true);
  const auto chars = Only(Drain(true), WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(u'a'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(u'A'));
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>(u'\r'));
  // A control character is the letter cut to its low five bits: 0x41 & 0x1F = 1.
  EXPECT_EQ(chars[3].wParam, 1u);  // Ctrl+A
}

// Text events give characters without any key down. The six bytes hold two code points: U+00E9
// takes one message, while U+1F600 needs a surrogate pair, 0xD800 + 0x3D and 0xDC00 + 0x200, sent
// as two messages with the high half first.
TEST_F(Keyboard, TypedTextArrivesAsCharactersInUtf16) {
  HWND window = MakeWindow();
  platform::test::PushTextEvent(window, "\xC3\xA9\xF0\x9F\x98\x80");  // é and an emoji
  const auto chars = Only(Drain(), WM_CHAR);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].wParam, 0xE9u);
  EXPECT_EQ(chars[1].wParam, 0xD83Du);
  EXPECT_EQ(chars[2].wParam, 0xDE00u);
}

TEST_F(Keyboard, MouseEventsBecomeMouseMessages) {
  HWND window = MakeWindow();
  Drain();
  platform::test::PushMouseMotion(window, 30, 40, 3, 4);
  platform::test::PushMouseButton(window, 1, true, 30, 40);
  platform::test::PushMouseButton(window, 1, false, 30, 40);
  // The last argument is the click count. A press with count 2 becomes a double-click message in
  // place of a button down, not in addition to it.
  platform::test::PushMouseButton(window, 1, true, 30, 40, 2);
  platform::test::PushMouseButton(window, 3, true, 31, 41);
  platform::test::PushMouseWheel(window, 0, -1);
  const auto taken = Drain();
  std::vector<UINT> numbers;
  for (const auto& m : taken) numbers.push_back(m.message);
  EXPECT_EQ(numbers, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                        WM_MOUSEWHEEL}));
  EXPECT_EQ(taken[0].lParam, MAKELPARAM(30, 40));
  // The double-click press was never released, so the left button still counts as held when the
  // right one goes down.
  EXPECT_EQ(taken[4].wParam & MK_LBUTTON, MK_LBUTTON);
  // One wheel step is 120 units, and a negative step turns the wheel towards the user.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken[5].wParam), -WHEEL_DELTA);
  EXPECT_TRUE(GetKeyState(VK_RBUTTON) & 0x8000);
  POINT p{};
  GetCursorPos(&p);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The cursor stays where the last button event put it, at client column 31; ClientToScreen moves
  // that into the screen coordinates GetCursorPos uses.
  EXPECT_EQ(p.x, origin.x + 31);
}

TEST_F(Keyboard, WindowEventsBecomeSizeActivationAndClose) {
  HWND window = MakeWindow();
  Drain();
  // Cleared after the queue is empty, so that the log holds only what the three events below
  // cause.
  Log().clear();
  platform::test::PushFocusEvent(window, false);
  platform::test::PushResizeEvent(window, 800, 600);
  platform::test::PushFocusEvent(window, true);
  Drain();
  // The order is part of the check: on losing focus the window is deactivated before the
  // application, on gaining it the application comes first. WM_KILLFOCUS and WM_SETFOCUS close
  // their groups.
  const std::vector<UINT> expected{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SIZE,
                                   WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(Messages(window), expected);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 800);
  platform::test::PushCloseEvent(window);
  Drain();
  EXPECT_FALSE(IsWindow(window));
}

// The focus event is queued ahead of the button press, and both are waiting before Drain runs. The
// activation must still be reported as caused by the click that follows it.
TEST_F(Keyboard, AClickThatBringsTheFocusActivatesWithClickActive) {
  HWND window = MakeWindow();
  platform::test::PushFocusEvent(window, false);
  Drain();
  Log().clear();
  platform::test::PushFocusEvent(window, true);
  platform::test::PushMouseButton(window, 1, true, 5, 5);
  Drain();
  ASSERT_FALSE(Log().empty());
  // Searched for, because WM_ACTIVATEAPP is logged ahead of it when focus is gained.
  const auto it = std::find_if(Log().begin(), Log().end(), [](const Logged& m) { return m.message == WM_ACTIVATE; });
  ASSERT_NE(it, Log().end());
  // Only the low word holds the activation kind; the high word tells whether the window is
  // minimised.
  EXPECT_EQ(LOWORD(it->wParam), WA_CLICKACTIVE);
}

// An extended key is given with 0xE0 in the high byte of its scan code, and Pause with 0xE1. The
// _EX mapping tells left from right, so 0x36 gives VK_RSHIFT, while the plain one gives VK_SHIFT.
TEST_F(Keyboard, TheUsKeyMapsAnswerMapVirtualKey) {
  EXPECT_EQ(MapVirtualKeyW(0x1C, MAPVK_VSC_TO_VK_EX), VK_RETURN);
  EXPECT_EQ(MapVirtualKeyW(0xE01C, MAPVK_VSC_TO_VK_EX), VK_RETURN);
  EXPECT_EQ(MapVirtualKeyW(0x2A, MAPVK_VSC_TO_VK_EX), VK_LSHIFT);
  EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK_EX), VK_RSHIFT);
  EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK), VK_SHIFT);
  EXPECT_EQ(MapVirtualKeyW(0xE01D, MAPVK_VSC_TO_VK_EX), VK_RCONTROL);
  EXPECT_EQ(MapVirtualKeyW(0xE038, MAPVK_VSC_TO_VK_EX), VK_RMENU);
  // Without the prefix this is the keypad key, which maps to its navigation meaning and not to a
  // digit.
  EXPECT_EQ(MapVirtualKeyW(0x47, MAPVK_VSC_TO_VK_EX), VK_HOME);
  EXPECT_EQ(MapVirtualKeyW(0xE11D, MAPVK_VSC_TO_VK_EX), VK_PAUSE);
  EXPECT_EQ(MapVirtualKeyW(VK_LSHIFT, MAPVK_VK_TO_VSC), 0x2Au);
  // In this direction _EX puts the prefix back into the result.
  EXPECT_EQ(MapVirtualKeyW(VK_RCONTROL, MAPVK_VK_TO_VSC_EX), 0xE01Du);
  EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
  // A code with no mapping gives 0.
  EXPECT_EQ(MapVirtualKeyW(0xFF, MAPVK_VSC_TO_VK_EX), 0u);
}

TEST_F(Keyboard, KeyNamesComeFromTheUsTable) {
  struct NameCase {
    LONG lparam;
    const char16_t* name;
  };
  // Each value is laid out like the lParam of a key message: scan code from bit 16, extended flag
  // in bit 24. Bit 25 says that the side does not matter, so 0x36 is named "Right Shift" without
  // it and "Shift" with it. For 0x45 the extended flag decides between "Num Lock" and "Pause".
  const NameCase cases[] = {{0x1E << 16, u"A"},
                            {0x1C << 16, u"Enter"},
                            {(0x1C << 16) | (1 << 24), u"Num Enter"},
                            {0x36 << 16, u"Right Shift"},
                            {(0x36 << 16) | (1 << 25), u"Shift"},
                            {(0x1D << 16) | (1 << 24), u"Right Ctrl"},
                            {(0x45 << 16) | (1 << 24), u"Num Lock"},
                            {0x45 << 16, u"Pause"},
                            {(0x5B << 16) | (1 << 24), u"Left Windows"},
                            {0x3B << 16, u"F1"}};
  for (const auto& c : cases) {
    WCHAR buffer[64];
    EXPECT_GT(GetKeyNameTextW(c.lparam, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), c.name);
  }
  WCHAR buffer[4];
  // A scan code without a name gives length 0.
  EXPECT_EQ(GetKeyNameTextW(0x7F << 16, buffer, 4), 0);
  // Four places hold three letters and the terminator, and the result counts only the letters.
  EXPECT_EQ(GetKeyNameTextW(0x1C << 16, buffer, 4), 3);  // cut to the buffer
  EXPECT_EQ(std::u16string(buffer), u"Ent");
}

// One press gives two messages, the raw record first and the ordinary key down after it, as the
// registration does not suppress the latter.
TEST_F(RawInput, AKeyPressAlsoArrivesAsARawKeyboardRecord) {
  HWND window = MakeWindow();
  Drain();
  Register(HID_USAGE_GENERIC_KEYBOARD, 0);
  platform::test::PushKeyEvent(window, kKeypadEnter, true);
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_INPUT));
  EXPECT_EQ(taken[0].wParam, RIM_INPUT);
  EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_KEYDOWN));
  UINT size = 0;
  // With a null buffer the call returns 0 and stores the size needed. That size covers the header
  // and the keyboard part, not the whole union.
  EXPECT_EQ(GetRawInputData(reinterpret_cast<HRAWINPUT>(taken[0].lParam), RID_INPUT, nullptr, &size,
                            sizeof(RAWINPUTHEADER)),
            0u);
  EXPECT_EQ(size, sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD));
  const RAWINPUT record = Read(taken[0].lParam);
  EXPECT_EQ(record.header.dwType, RIM_TYPEKEYBOARD);
  EXPECT_EQ(record.data.keyboard.MakeCode, 0x1C);
  // The raw record keeps the scan code without its prefix and reports the prefix as RI_KEY_E0,
  // which is how the keypad Enter is recognised.
  EXPECT_EQ(record.data.keyboard.Flags, RI_KEY_MAKE | RI_KEY_E0);
  EXPECT_EQ(record.data.keyboard.VKey, VK_RETURN);
  EXPECT_EQ(record.data.keyboard.Message, static_cast<UINT>(WM_KEYDOWN));
}

// The release is reported although no press came before it. The virtual key is the side-neutral
// VK_SHIFT, so only the make code 0x36 identifies the right key.
TEST_F(RawInput, NoLegacyLeavesOnlyTheRawRecords) {
  HWND window = MakeWindow();
  Drain();
  Register(HID_USAGE_GENERIC_KEYBOARD, RIDEV_NOLEGACY);
  platform::test::PushKeyEvent(window, kRightShift, false);
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  const RAWINPUT record = Read(taken[0].lParam);
  EXPECT_EQ(record.data.keyboard.MakeCode, 0x36);
  EXPECT_EQ(record.data.keyboard.Flags, RI_KEY_BREAK);
  EXPECT_EQ(record.data.keyboard.VKey, VK_SHIFT);
}

// Raw motion carries the relative movement (-7, 5) and not the position (10, 10). With legacy
// messages off, the three events give exactly three records.
TEST_F(RawInput, MouseMotionButtonsAndWheelGiveRawMouseRecords) {
  HWND window = MakeWindow();
  Drain();
  Register(HID_USAGE_GENERIC_MOUSE, RIDEV_NOLEGACY);
  platform::test::PushMouseMotion(window, 10, 10, -7, 5);
  platform::test::PushMouseButton(window, 3, true, 10, 10);
  platform::test::PushMouseWheel(window, 0, 2);
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 3u);
  const RAWINPUT motion = Read(taken[0].lParam);
  EXPECT_EQ(motion.header.dwType, RIM_TYPEMOUSE);
  EXPECT_EQ(motion.data.mouse.lLastX, -7);
  EXPECT_EQ(motion.data.mouse.lLastY, 5);
  EXPECT_EQ(Read(taken[1].lParam).data.mouse.usButtonFlags, RI_MOUSE_RIGHT_BUTTON_DOWN);
  const RAWINPUT wheel = Read(taken[2].lParam);
  EXPECT_EQ(wheel.data.mouse.usButtonFlags, RI_MOUSE_WHEEL);
  // The field is unsigned, so it is cast to SHORT to keep the sign of a backward turn. Two steps
  // give 2 * 120 = 240.
  EXPECT_EQ(static_cast<SHORT>(wheel.data.mouse.usButtonData), 240);
}

TEST_F(RawInput, ReadingChecksSizesAndHandles) {
  HWND window = MakeWindow();
  Drain();
  Register(HID_USAGE_GENERIC_KEYBOARD, RIDEV_NOLEGACY);
  platform::test::PushKeyEvent(window, kA, true);
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  auto handle = reinterpret_cast<HRAWINPUT>(taken[0].lParam);
  RAWINPUT record{};
  // Too small even for the header, so the call must fail and say that the buffer is insufficient.
  UINT size = 8;
  EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The size is both input and output, so it is set again before the next call.
  size = sizeof record;
  // The header size is checked separately from the buffer size, which is ample here.
  EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &record, &size, 16), static_cast<UINT>(-1));
  EXPECT_EQ(GetRawInputData(handle, RID_HEADER, &record, &size, sizeof(RAWINPUTHEADER)), sizeof(RAWINPUTHEADER));
  EXPECT_EQ(GetRawInputData(reinterpret_cast<HRAWINPUT>(0x7FFFFFFF), RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)),
            static_cast<UINT>(-1));
  RAWINPUTDEVICE devices[4];
  // Goes in as the capacity of the array; the number of registrations is the return value.
  UINT count = 4;
  EXPECT_EQ(GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE)), 1u);
  EXPECT_EQ(devices[0].usUsage, HID_USAGE_GENERIC_KEYBOARD);
  // The entry itself is valid, having just been read back, so only the wrong structure size can
  // cause the refusal.
  EXPECT_FALSE(RegisterRawInputDevices(devices, 1, 8));
}

// Without a target window, raw input is delivered only while the application is in front, and
// minimising ends that. RIDEV_NOLEGACY keeps ordinary key messages out as well, so an empty queue
// means that the press was dropped entirely.
TEST_F(RawInput, AnInactiveWindowGetsRawInputOnlyAsASink) {
  HWND window = MakeWindow();
  Drain();
  Register(HID_USAGE_GENERIC_KEYBOARD, RIDEV_NOLEGACY);
  ShowWindow(window, SW_MINIMIZE);
  Drain();
  platform::test::PushKeyEvent(window, kA, true);
  EXPECT_TRUE(Drain().empty());
  // A sink needs an explicit window, as there is no focus to follow. This registration is for the
  // same usage and so takes the place of the earlier one.
  const RAWINPUTDEVICE sink{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_KEYBOARD, RIDEV_NOLEGACY | RIDEV_INPUTSINK, window};
  ASSERT_TRUE(RegisterRawInputDevices(&sink, 1, sizeof sink));
  platform::test::PushKeyEvent(window, kA, false);
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  // wParam tells the window that the input arrived while it was in the background.
  EXPECT_EQ(taken[0].wParam, RIM_INPUTSINK);
}

}  // namespace keyboard_test
