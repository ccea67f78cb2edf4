// Start-up: the header's time line, the Direct3D 9 on 12 probe, and a whole start.
#include "shell/win_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "frontend/title/title_items.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/game_pads.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/library.h"
#include "platform/kernel/registry.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "script/engine/script_engine.h"
#include "script/scene/scene_hooks.h"
#include "script/system_menus/system_menu_calls.h"
#include "shell/shell_fixture.h"
#include "shell/start_up/log_header.h"
#include "shell/start_up/slot_check.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/sys/system_helpers.h"

namespace {
// SYSTEMTIME takes the day of the week as its third field, so the 0 is Sunday and the 13 is the
// day of the month. The one-digit hour, minute and second (9, 5, 7) make the tests below show that
// each is padded to two digits.
const SYSTEMTIME kTime{2026, 12, 0, 13, 9, 5, 7, 0};

// The offset is counted as local time minus UTC, positive to the east, which is the opposite sign
// to the Bias of the Windows time zone calls. The last field is only the text expected after the
// seconds.
struct TimeOffsetCase {
  const char* name;
  LONG offset_minutes;
  const char16_t* shown;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TimeOffsetCase& c, std::ostream* out) { *out << c.name; }

class TimeLineOffset : public testing::TestWithParam<TimeOffsetCase> {};

// Half an hour behind is the telling case: -30 / 60 is 0 in whole hours, and 0 has no sign, so the
// minus must come from the whole offset. -570 gives 9 hours and 30 minutes, shown as -09:30 with
// no second sign on the minutes.
TEST_P(TimeLineOffset, CarriesTheSignOfTheWholeOffsetThenHoursAndMinutes) {
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, true, GetParam().offset_minutes),
            std::u16string(u"Time:            2026-12-13T09:05:07") + GetParam().shown);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(StartUp, TimeLineOffset,
                         testing::Values(TimeOffsetCase{"NineHoursAhead", 540, u"+09:00"},
                                         TimeOffsetCase{"FiveHoursFortyFiveAhead", 345, u"+05:45"},
                                         TimeOffsetCase{"Utc", 0, u"+00:00"},
                                         TimeOffsetCase{"HalfAnHourBehind", -30, u"-00:30"},
                                         TimeOffsetCase{"FiveHoursBehind", -300, u"-05:00"},
                                         TimeOffsetCase{"NineAndAHalfHoursBehind", -570, u"-09:30"}),
                         [](const testing::TestParamInfo<TimeOffsetCase>& info) { return info.param.name; });

// With the flag false the line ends in Z, unlike a known offset of 0, which is written +00:00.
TEST(StartUp, TimeLineWithoutATimeZoneIsUtc) {
  EXPECT_EQ(tovrane::shell::FormatTimeLine(kTime, false, 0), u"Time:            2026-12-13T09:05:07Z");
}

TEST(StartUp, ProductLineShowsTheVersionWithABuildLetter) {
  VS_FIXEDFILEINFO version{};
  // Each half of the product version packs two 16-bit numbers: 0x00010002 is major 1 and minor 2,
  // shown as 1.02, and the high word 3 of the lower half becomes the third letter, c.
  version.dwProductVersionMS = 0x00010002;
  version.dwProductVersionLS = 0x00030000;
  EXPECT_EQ(tovrane::shell::FormatProductLine(u"zerin", &version, u""), u"Product:         zerin Ver.1.02c");
  // Build 0 has no letter and leaves a blank in its place. The suffix brings a space of its own,
  // hence the two spaces before beta.
  version.dwProductVersionLS = 0;
  EXPECT_EQ(tovrane::shell::FormatProductLine(u"zerin", &version, u" beta"), u"Product:         zerin Ver.1.02  beta");
  // A null version record counts as all zeros: 0.00, then the blank for the absent letter.
  EXPECT_EQ(tovrane::shell::FormatProductLine(u"game", nullptr, u""), u"Product:         game Ver.0.00 ");
}

// The same address is registered under both export names below, so only the name can change the
// probe's answer.
void* create_on_12() { return nullptr; }

TEST(StartUp, Direct3D9On12IsAvailableOnlyWhenTheLibraryHasTheEntry) {
  EXPECT_FALSE(tovrane::shell::ProbeDirect3D9On12());
  platform::RegisterStandInModule(u"d3d9.dll", {{"Direct3DCreate9On12Ex", reinterpret_cast<FARPROC>(&create_on_12)}});
  EXPECT_TRUE(tovrane::shell::ProbeDirect3D9On12());
  // This registration takes the place of the one before, leaving a library that loads but lacks
  // the wanted entry.
  platform::RegisterStandInModule(u"d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&create_on_12)}});
  EXPECT_FALSE(tovrane::shell::ProbeDirect3D9On12());
  // The registration outlives the test body, so it is taken back before later tests start the
  // program.
  platform::UnregisterStandInModule(u"d3d9.dll");
}

// The whole start: the dialogs answer themselves, the first frame asks the main window to close,
// and the loop's end shuts everything down.
TEST(StartUp, WinMainStartsRunsTheLoopAndEndsWithTheCrashMarkerCleared) {
  const test_support::TempHome home;  // the log file and the settings go to this user's folder
  platform::test::DebugOutputCapture capture;
  EXPECT_EQ(shell_test::RunWinMainUntilFirstFrame(), 0);
  const std::u16string text = capture.Text();
  // Only the language document's absence beside the test program may be reported before it.
  EXPECT_LT(text.find(u"Product:         "), text.find(u"Time:            "));
  EXPECT_NE(text.find(u" Ver.1.02c\r\nTime:            "), std::u16string::npos);
  EXPECT_NE(text.find(u"ExecutePath:     " + std::u16string(GetProgramFolder()) + u"\r\n"), std::u16string::npos);
  // The leading line break makes each search match a heading only at the start of a line.
  const std::size_t sound = text.find(u"\r\n[DirectSound]"), device = text.find(u"\r\n[Direct3D]\r\n"),
                    input = text.find(u"\r\n[Input]");
  EXPECT_LT(sound, device);
  EXPECT_LT(device, input);
  // npos is the largest value, so a missing input heading would still pass the order checks above.
  // This check closes that gap, and the order checks then prove the other two headings present.
  EXPECT_NE(input, std::u16string::npos);
  EXPECT_NE(text.find(u"Back Buffer:  1280x720(X8R8G8B8)"), std::u16string::npos);
  // Starts at a value that is neither 0 nor 1, so the 0 below must have come from the registry.
  std::int32_t safety_quit = -1;
  EXPECT_TRUE(RegReadValue(u"main", u"SafetyQuit", safety_quit));
  EXPECT_EQ(safety_quit, 0);
  EXPECT_TRUE(RegValueExists(u"main", u"WindowRect"));
  EXPECT_EQ(tovrane::ShellGlobals().ModuleInstance, reinterpret_cast<HINSTANCE>(1));
  EXPECT_EQ(tovrane::ShellGlobals().StandardTextHeight, 25);
  EXPECT_EQ(tovrane::ShellGlobals().MainWindow, nullptr);  // gone with the loop
  EXPECT_EQ(tovrane::GetD3DApplication(), nullptr);
  // The shell state is global to the process, so it goes back to its defaults for the next test.
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}
// The start installs the title: the story's state has the title's functions, and the story's
// pictures mark their names; the title's data is gone with the shutdown.
bool title_bound = false, names_marked = false;
// The callback captures nothing and hands its findings out through the two globals above. It looks
// while the program is still running, since the script state is needed for it.
TEST(StartUp, TheStoryStateHasTheTitlesFunctions) {
  const test_support::TempHome home;
  platform::test::DebugOutputCapture capture;
  EXPECT_EQ(shell_test::RunWinMainUntilFirstFrame([] {
              lua_State* state = tovrane::script::GetScriptState();
              lua_getglobal(state, "_AddTitleItem");
              title_bound = lua_isfunction(state, -1);
              // Takes off the value pushed by lua_getglobal, so the story's Lua stack is as it
              // was.
              lua_pop(state, 1);
              names_marked = tovrane::script::scene_hooks().set_me_flag != nullptr;
              luaL_dostring(state, "InitTitle()");
            }),
            0);
  EXPECT_TRUE(title_bound);
  EXPECT_TRUE(names_marked);
  EXPECT_EQ(tovrane::frontend::title_data(), nullptr);
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}

// Every slot a higher library fills is filled once the game has started; one emptied again is
// named in the log by the start-up check.
std::vector<std::string> slots_left_empty;
std::u16string empty_slot_log;
// Points at the capture local to the test below, so it may be used only while that test runs.
platform::test::DebugOutputCapture* slot_log_capture = nullptr;
TEST(StartUp, LeavesNoCheckedSlotEmptyAndLogsOneThatIs) {
  const test_support::TempHome home;
  platform::test::DebugOutputCapture capture;
  slot_log_capture = &capture;
  EXPECT_EQ(shell_test::RunWinMainUntilFirstFrame([] {
              // Read before the slot is emptied by hand, or quick_save would be listed too.
              slots_left_empty = tovrane::shell::empty_slots();
              auto& calls = tovrane::script::system_menu_calls();
              const auto kept = calls.quick_save;
              calls.quick_save = nullptr;
              // Drops what the start itself has logged, so the text read next comes from this
              // check alone.
              slot_log_capture->Clear();
              tovrane::shell::log_empty_slots();
              empty_slot_log = slot_log_capture->Text();
              // Put back before the program goes on to its shutdown, and for later tests, as the
              // table is shared.
              calls.quick_save = kept;
            }),
            0);
  // Comparing with an empty list, rather than asking for emptiness, makes a failure print the
  // names of the slots.
  EXPECT_EQ(slots_left_empty, std::vector<std::string>{});
  EXPECT_NE(empty_slot_log.find(u"start-up: empty slot system_menu_calls.quick_save"), std::u16string::npos)
      << std::string(empty_slot_log.begin(), empty_slot_log.end());
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}

// What the player sets on the launcher's settings tab is what the game starts with: the chosen
// resolution is the main window's client size, and with pads turned off none is selected.
RECT started_client{};
TEST(StartUp, TheLaunchersResolutionAndPadSwitchTakeEffect) {
  const test_support::TempHome home;
  platform::test::DebugOutputCapture capture;
  platform::test::ResetPads();
  // A pad is connected on purpose: pad_ready staying false then shows the switch at work and not
  // merely the lack of a pad.
  platform::test::ConnectPad("Stick One");
  // Builds a dialog step that picks a list entry by its text. The index is looked up when the step
  // runs, so the test does not depend on the order of the resolutions.
  const auto select_text = [](int id, std::u16string text) {
    return platform::test::Call([id, text](HWND dialog) {
      HWND page = nullptr;
      // The enumeration also visits windows nested inside child windows, so the list is found even
      // on a page within the dialog. The result travels through the LPARAM because a Windows
      // callback cannot capture.
      EnumChildWindows(
          dialog,
          [](HWND child, LPARAM found) {
            if (GetDlgCtrlID(child) != 1274) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            // FALSE ends the enumeration at the first match.
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&page));
      const auto count = SendMessageW(page, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        WCHAR item[256] = {};
        SendMessageW(page, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        if (text == item) platform::test::Select(id, static_cast<int>(i)).run(dialog);
      }
    });
  };
  // Set up before the run because the dialog opens within it. The text must match the entry
  // exactly, including the two spaces before 900, and OK is clicked only once enabled, since a
  // disabled button ignores clicks.
  platform::test::ScriptDialog(144, {platform::test::Select(1270, 1), platform::test::SetCheck(1283, false),
                                     select_text(1274, u"1600 x  900"), platform::test::WaitUntilEnabled(IDOK),
                                     platform::test::Click(IDOK)});
  // Measured in the first frame because the window is gone after the loop. A client rectangle
  // starts at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(shell_test::RunWinMainUntilFirstFrame(
                [] { GetClientRect(tovrane::ShellGlobals().MainWindow, &started_client); }),
            0);
  EXPECT_EQ(started_client.right, 1600);
  EXPECT_EQ(started_client.bottom, 900);
  EXPECT_NE(capture.Text().find(u"Back Buffer:  1600x900(X8R8G8B8)"), std::u16string::npos);
  EXPECT_EQ(tovrane::Settings().PadEnable, 0);
  EXPECT_FALSE(tovrane::ShellState().pad_ready) << "pads are off";
  platform::test::ResetPads();
  platform::test::ClearDialogs();
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}

// The pad page reads what this start used from the settings table.
TEST(StartUp, ThePadSwitchesOfTheStartAreInTheSettingsTable) {
  const test_support::TempHome home;
  platform::test::DebugOutputCapture capture;
  const std::int32_t off = 0, stored_state = 1;
  // A failed write ends the test here, as the checks after the run would mean nothing without the
  // stored values.
  ASSERT_TRUE(RegWriteValue(u"main", u"PadEnable", REG_DWORD, &off, sizeof off));
  ASSERT_TRUE(RegWriteValue(u"main", u"PadState", REG_DWORD, &stored_state, sizeof stored_state));
  // Clears the table in memory, so values left by an earlier test cannot pass for the stored ones.
  tovrane::Settings() = tovrane::SettingsRecord{};
  EXPECT_EQ(shell_test::RunWinMainUntilFirstFrame(), 0);
  EXPECT_EQ(tovrane::Settings().PadEnable, 0);
  // The two stored values differ, 0 and 1, so reading one in place of the other would show. The
  // state is kept even with pads off.
  EXPECT_EQ(tovrane::Settings().PadState, 1);
  EXPECT_FALSE(tovrane::ShellState().pad_ready) << "pads are off";
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}

}  // namespace
