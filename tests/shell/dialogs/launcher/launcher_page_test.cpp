// The launcher's settings tab: the resolution list in a window and in full screen, the monitors'
// split button, the switches as they are stored, the pad group, and what the player sees.
#include "launcher_fixture.h"

namespace shell_test {
namespace {
namespace fs = std::filesystem;
using namespace platform::test;

// Of the seven modes, 2560 x 1440 and 1920 x 1080 are left out because they are not below the
// desktop. The rest are ordered by width and then height, with numbers padded to four places. The
// mark goes to shapes narrower than 16:9: 1280 / 1024 is 1.25 and 800 / 600 is 1.33, while 1600 /
// 900 is 1.78 and stays unmarked.
TEST_F(LauncherPage, AWindowOffersTheSizesBelowTheDesktopAndMarksTheirShape) {
  std::vector<std::u16string> items;
  std::u16string selected;
  OnSettingsTab({ReadList(tovrane::shell::kResolutionList, items, selected)});
  EXPECT_EQ(items, (std::vector<std::u16string>{u" 800 x  600 (taller than standard)",
                                                u"1024 x  768 (taller than standard)", u"1280 x  720",
                                                u"1280 x 1024 (taller than standard)", u"1600 x  900"}));
  EXPECT_EQ(selected, u"1280 x  720");
}

// 1280 x 720 is selected when nothing is stored, so it is listed even though neither of the two
// modes has it, and the mark tells the player so. 1920 x 1080 fills the desktop and is missing
// from the window's list.
TEST_F(LauncherPage, ASizeNoFullScreenModeHasIsMarked) {
  const DisplayModeSpec modes[] = {{1920, 1080, 60}, {1024, 768, 60}};
  SetHeadlessDisplayModes(modes, 2);
  std::vector<std::u16string> items;
  std::u16string selected;
  OnSettingsTab({ReadList(tovrane::shell::kResolutionList, items, selected)});
  EXPECT_EQ(items, (std::vector<std::u16string>{u"1024 x  768 (taller than standard)", u"1280 x  720 (No full screen)"}));
}

// The stored 1280 x 720 does not fit a 1024 x 600 desktop. 800 x 600 is offered although it is as
// high as the desktop itself, which keeps the list from being empty. The back buffer has to follow
// the new selection, not just the combo box.
TEST_F(LauncherPage, ASmallDesktopOffersEightHundredBySixHundredAndMovesALargerSizeThere) {
  SetHeadlessScreen({1024, 600, 96});
  const DisplayModeSpec modes[] = {{1024, 600, 60}, {800, 600, 60}};
  SetHeadlessDisplayModes(modes, 2);
  StoreDword(u"ScreenWidth", 1280);
  StoreDword(u"ScreenHeight", 720);
  std::vector<std::u16string> items;
  std::u16string selected;
  OnSettingsTab({ReadList(tovrane::shell::kResolutionList, items, selected)});
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), u" 800 x  600 (taller than standard)");
  EXPECT_EQ(selected, items.front());
  const D3DPRESENT_PARAMETERS& p = tovrane::GetD3DApplication()->present_parameters;
  EXPECT_EQ(p.BackBufferWidth, 800u);
  EXPECT_EQ(p.BackBufferHeight, 600u);
}

// The second monitor lies to the right of the first, from x = 1920 to 3840. The menu choice is
// queued before the launcher opens, since the click on the arrow opens the menu in the middle of
// the script.
TEST_F(LauncherPage, TwoMonitorsSplitTheBestResolutionButtonAndItsArrowAppliesTheSecond) {
  const HeadlessMonitor second{RECT{1920, 0, 3840, 1080}, 96};
  SetHeadlessMonitors(&second, 1);
  StoreDword(u"Fullscreen", 1);
  std::vector<std::u16string> items;
  std::u16string selected;
  DWORD style = 0;
  ScriptPopupMenuChoice(2);
  OnSettingsTab({ReadList(tovrane::shell::kResolutionList, items, selected), Call([&style](HWND dialog) {
                   const HWND button = Item(dialog, tovrane::shell::kBestResolution);
                   style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK;
                   RECT area{};
                   GetClientRect(button, &area);
                   // Four pixels in from the right edge and half way down lies on the arrow part
                   // of the split button. A click further left would press the button itself.
                   const LPARAM arrow = MAKELPARAM(area.right - 4, area.bottom / 2);
                   SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
                   SendMessageW(button, WM_LBUTTONUP, 0, arrow);
                 })});
  EXPECT_EQ(style, BS_SPLITBUTTON);
  ASSERT_FALSE(items.empty());
  bool first = false, second_adapter = false;
  for (const auto& item : items) {
    // The list counts adapters from one and the stored value counts from zero, so an item starting
    // with #2 belongs to DisplayAdapter 1.
    first |= item.rfind(u"#1  ", 0) == 0;
    second_adapter |= item.rfind(u"#2  ", 0) == 0;
    EXPECT_EQ(item[0], u'#') << platform::Utf16ToUtf8(item);
  }
  EXPECT_TRUE(first && second_adapter);
  // No choice left over shows that the menu really opened and took the scripted answer. Without
  // this check a click that missed the arrow would be harder to tell apart.
  EXPECT_EQ(PendingPopupMenuChoices(), 0);
  EXPECT_EQ(Stored(u"DisplayAdapter"), 1u);
  EXPECT_EQ(Stored(u"Fullscreen"), 1u);
  EXPECT_EQ(Stored(u"ScreenWidth"), 1920u);  // the largest mode that fits the second monitor
  EXPECT_EQ(Stored(u"ScreenHeight"), 1080u);
}

// Size outranks refresh rate: 1920 x 1080 at 60 wins over 1600 x 900 at 75, although the latter
// comes first in the array. Nothing is stored beforehand, so the button must also turn full screen
// on.
TEST_F(LauncherPage, TheBestResolutionIsTheSharpestForTheScreen) {
  const DisplayModeSpec modes[] = {{1600, 900, 75}, {1920, 1080, 60}, {1280, 720, 60}};
  SetHeadlessDisplayModes(modes, 3);
  OnSettingsTab({Click(tovrane::shell::kBestResolution)});
  EXPECT_EQ(Stored(u"Fullscreen"), 1u);
  EXPECT_EQ(Stored(u"ScreenWidth"), 1920u);
  EXPECT_EQ(Stored(u"ScreenHeight"), 1080u);
  EXPECT_EQ(Stored(u"RefreshRate"), 60u);
  EXPECT_EQ(Stored(u"DisplayAdapter"), 0u);
}

// A window cannot keep 1920 x 1080 on a desktop of that size. The size and the adapter are removed
// from the registry instead of being overwritten, the settings return to 1280 x 720, and
// Fullscreen itself stays stored as 0. The list is read after the switch is cleared, so it shows
// the window's sizes.
TEST_F(LauncherPage, LeavingFullScreenAtTheDesktopSizeForgetsTheSize) {
  StoreDword(u"Fullscreen", 1);
  StoreDword(u"ScreenWidth", 1920);
  StoreDword(u"ScreenHeight", 1080);
  StoreDword(u"DisplayAdapter", 0);
  std::vector<std::u16string> items;
  std::u16string selected;
  OnSettingsTab({SetCheck(tovrane::shell::kFullScreenSwitch, false),
                 ReadList(tovrane::shell::kResolutionList, items, selected)});
  EXPECT_EQ(Stored(u"Fullscreen"), 0u);
  EXPECT_FALSE(Stored(u"ScreenWidth"));
  EXPECT_FALSE(Stored(u"ScreenHeight"));
  EXPECT_FALSE(Stored(u"DisplayAdapter"));
  EXPECT_EQ(tovrane::Settings().ScreenWidth, 1280);
  EXPECT_EQ(selected, u"1280 x  720");
}

// Off is stored as -1, which reads back through the unsigned DWORD as 4294967295, and not as 0.
// The second launcher starts from that stored value and turns it into 1.
TEST_F(LauncherPage, TheNewMovieSwitchStoresOneOrMinusOne) {
  OnSettingsTab({SetCheck(tovrane::shell::kNewMovieSwitch, false)});
  EXPECT_EQ(Stored(u"EvrMode2"), static_cast<std::uint32_t>(-1));
  OnSettingsTab({SetCheck(tovrane::shell::kNewMovieSwitch, true)});
  EXPECT_EQ(Stored(u"EvrMode2"), 1u);
  EXPECT_FALSE(Stored(u"Vsync")) << "a default never stored stays unwritten";
}

// Both places are checked because the switch has to reach the registry and the settings of the
// running program.
TEST_F(LauncherPage, TheWheelSwitchIsStoredAndRead) {
  OnSettingsTab({SetCheck(tovrane::shell::kWheelSwitch, false)});
  EXPECT_EQ(Stored(u"WheelEnable"), 0u);
  EXPECT_EQ(tovrane::Settings().WheelEnable, 0);
}

// Full screen is stored first so that the list is built from the display modes, of which there are
// none. The notice is an ordinary item of the combo box and also the selected one.
TEST_F(LauncherPage, WithoutAnyModeTheFullScreenListSaysSo) {
  StoreDword(u"Fullscreen", 1);
  SetHeadlessDisplayModes(nullptr, 0);
  std::vector<std::u16string> items;
  std::u16string selected;
  OnSettingsTab({ReadList(tovrane::shell::kResolutionList, items, selected)});
  EXPECT_EQ(items, std::vector<std::u16string>{u"No supported resolution."});
  EXPECT_EQ(selected, u"No supported resolution.");
}

// The text needs both spaces before 900, because the list pads its numbers to four places. The
// back buffer is expected to change along with the stored size.
TEST_F(LauncherPage, ChoosingAResolutionStoresIt) {
  OnSettingsTab({SelectText(tovrane::shell::kResolutionList, u"1600 x  900")});
  EXPECT_EQ(Stored(u"ScreenWidth"), 1600u);
  EXPECT_EQ(Stored(u"ScreenHeight"), 900u);
  EXPECT_EQ(tovrane::GetD3DApplication()->present_parameters.BackBufferWidth, 1600u);
}

// The Yes is queued first because the reset asks before it acts. Three of the values set here must
// be gone afterwards, not merely back at a default. The other four checked are written out, and
// ConnectNetwork goes from 0 to 1.
TEST_F(LauncherPage, TheResetForgetsThePageAndTurnsTheNetworkOn) {
  StoreDword(u"Fullscreen", 1);
  StoreDword(u"WheelEnable", 0);
  StoreDword(u"PadEnable", 0);
  StoreDword(u"ConnectNetwork", 0);
  ScriptMessageBox(IDYES);
  OnSettingsTab({Click(tovrane::shell::kPageResetButton)});
  EXPECT_FALSE(Stored(u"Fullscreen"));
  EXPECT_FALSE(Stored(u"WheelEnable"));
  EXPECT_FALSE(Stored(u"PadEnable"));
  EXPECT_EQ(Stored(u"HWCursor"), 1u);
  EXPECT_EQ(Stored(u"DrawMode"), 0u);
  EXPECT_EQ(Stored(u"ConnectNetwork"), 1u);
  EXPECT_EQ(Stored(u"AutoUpdate"), 1u);
}

// ---- The pad group ----

TEST_F(LauncherPage, AutomaticLeavesThePadListEmptyAndStoresNothing) {
  std::vector<std::u16string> pads, states;
  std::u16string pad, state;
  // Starts as true so that the test fails if the step that reads the state does not run.
  bool enabled = true;
  OnSettingsTab({ReadList(tovrane::shell::kPadList, pads, pad), ReadList(tovrane::shell::kPadStateList, states, state),
                 Call([&enabled](HWND dialog) { enabled = IsWindowEnabled(Item(dialog, tovrane::shell::kPadList)); })});
  EXPECT_EQ(states, (std::vector<std::u16string>{u"Automatic", u"Choose"}));
  EXPECT_EQ(state, u"Automatic");
  EXPECT_TRUE(pads.empty());
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(Stored(u"PadState"));
}

// Item 1 of the state list is Choose. The six entries are four XInput ports, the connected stick
// and the placeholder. An ideographic space follows the port's name even when no state comes after
// it. Showing the placeholder must not store an identity.
TEST_F(LauncherPage, ChoosingListsThePortsWithAPlaceholder) {
  ConnectPad("Stick One");
  std::vector<std::u16string> pads;
  std::u16string pad;
  OnSettingsTab({Select(tovrane::shell::kPadStateList, 1), ReadList(tovrane::shell::kPadList, pads, pad)});
  EXPECT_EQ(Stored(u"PadState"), 1u);
  ASSERT_EQ(pads.size(), 6u);
  EXPECT_EQ(pads[0], u"XInput: Port 1\u3000Connected");
  EXPECT_EQ(pads[1], u"XInput: Port 2\u3000");
  EXPECT_EQ(pads[4], u"Stick One");
  EXPECT_EQ(pad, u"Please choose");
  EXPECT_FALSE(Stored(u"PadIdentity"));
}

// PadIdentity comes in two forms: 16 bytes of binary data hold a stick's instance GUID, and a
// DWORD holds an XInput port counted from zero. The stored 2 therefore selects Port 3. ReadPad(1)
// supplies the GUID of the second stick.
TEST_F(LauncherPage, AStoredIdentitySelectsItsPad) {
  ConnectPad("Stick One");
  ConnectPad("Stick Two");
  platform::pads::PadSnapshot second;
  ASSERT_TRUE(platform::pads::ReadPad(1, &second));
  StoreDword(u"PadState", 1);
  RegWriteValue(tovrane::kMainSection, u"PadIdentity", REG_BINARY, &second.instance, 16);
  std::vector<std::u16string> pads;
  std::u16string pad;
  OnSettingsTab({ReadList(tovrane::shell::kPadList, pads, pad)});
  EXPECT_EQ(pad, u"Stick Two");

  StoreDword(u"PadIdentity", 2);
  OnSettingsTab({ReadList(tovrane::shell::kPadList, pads, pad)});
  EXPECT_EQ(pad, u"XInput: Port 3\u3000");
}

// The stick is stored as its 16-byte GUID. Choosing Port 4 afterwards replaces that with the DWORD
// 3, and Stored would give nullopt if the value still had its old size.
TEST_F(LauncherPage, ChoosingAPadStoresItsIdentity) {
  ConnectPad("Stick One");
  platform::pads::PadSnapshot first;
  ASSERT_TRUE(platform::pads::ReadPad(0, &first));
  StoreDword(u"PadState", 1);
  OnSettingsTab({SelectText(tovrane::shell::kPadList, u"Stick One")});
  GUID stored{};
  DWORD size = 0;
  ASSERT_TRUE(RegReadValue(tovrane::kMainSection, u"PadIdentity", &stored, sizeof stored, 0, &size));
  EXPECT_EQ(size, 16u);
  EXPECT_TRUE(stored == first.instance);
  OnSettingsTab({SelectText(tovrane::shell::kPadList, u"XInput: Port 4\u3000")});
  EXPECT_EQ(Stored(u"PadIdentity"), 3u);
}

TEST_F(LauncherPage, TurningPadsOffStoresItAndEmptiesTheList) {
  // With the state on Choose the list would have entries, so its being empty afterwards comes from
  // the switch.
  StoreDword(u"PadState", 1);
  std::vector<std::u16string> pads;
  std::u16string pad;
  OnSettingsTab({SetCheck(tovrane::shell::kPadSwitch, false), ReadList(tovrane::shell::kPadList, pads, pad)});
  EXPECT_EQ(Stored(u"PadEnable"), 0u);
  EXPECT_TRUE(pads.empty());
}

// The ids 1, 0, 1 become 0, 1, 1, and "one" stays ahead of "other one". Pads with equal ids must
// keep their order, so the sort has to be stable.
TEST(PadGroup, PadsAreListedByTheirJoystickIds) {
  std::vector<tovrane::shell::DirectInputPad> pads(3);
  std::strcpy(pads[0].instance.tszInstanceName, "one");
  pads[0].joystick_id = 1;
  std::strcpy(pads[1].instance.tszInstanceName, "zero");
  pads[1].joystick_id = 0;
  std::strcpy(pads[2].instance.tszInstanceName, "other one");
  pads[2].joystick_id = 1;
  tovrane::shell::SortByJoystickId(pads);
  EXPECT_STREQ(pads[0].instance.tszInstanceName, "zero");
  EXPECT_STREQ(pads[1].instance.tszInstanceName, "one");
  EXPECT_STREQ(pads[2].instance.tszInstanceName, "other one");
}

// ---- What the player sees ----

TEST_F(LauncherPage, TheSettingsTabShowsItsGroups) {
  test_support::Picture picture;
  // The painting happens inside a step because the window is gone once OnSettingsTab returns. The
  // picture depends on the font face that SetUp fixes.
  OnSettingsTab({Call([&picture](HWND dialog) {
    PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
  })});
  EXPECT_TRUE(test_support::MatchesGolden(picture, "launcher_settings_page.png", 24, 0.01));
}

}  // namespace
}  // namespace shell_test
