// The system information page on a fixed report: the clock in MHz and GHz, the drives and the
// fields of the chosen one, the video and sound cards, the detailed view of the log and the copy
// of the log to the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/local_memory.h"
#include "platform/windows/clipboard.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"
#include "shell/dialogs/settings/system_info_fixture.h"
#include "tlib/sys/log.h"

namespace shell_test {
namespace {
using namespace platform::test;

// Reads the system information page while it shows a machine whose parts are all fixed, so every
// displayed text can be compared exactly. The fixture installs that machine once the window and
// device exist, and OpenWith runs a script of steps on the page that F7 opens. Read steps copy
// control texts into the test's own strings, which are checked after the dialog has closed. A test
// that needs another machine changes the report or the sound devices before opening the page.
constexpr int kDetails = 1228, kCopy = 1229, kLogView = 1230;
constexpr int kProcessor = 1217, kClock = 1218, kMemory = 1219, kSystem = 1220;
constexpr int kDrives = 1356, kVolume = 1221, kFree = 1222, kTotal = 1223;
constexpr int kAdapter = 1224, kAdapterVersion = 1225, kSound = 1226, kSoundVersion = 1227;

class SystemInfoPageTest : public SettingsTest {
 protected:
  // The base comes first because Install changes the adapter description only if the graphics
  // application already exists.
  void SetUp() override {
    SettingsTest::SetUp();
    machine_.Install();
  }
  // The reverse order: the saved adapter description is put back while the application is still
  // there.
  void TearDown() override {
    machine_.Remove();
    SettingsTest::TearDown();
  }
  // The steps have all run when this returns. The last recorded call is checked, not the number of
  // calls, so a test may open the dialog several times.
  void OpenWith(std::vector<DialogStep> steps) {
    ScriptDialog(tovrane::shell::kSettingsDialogId, std::move(steps));
    Accelerator(VK_F7);
    ASSERT_EQ(DialogCalls().back().template_id, tovrane::shell::kSettingsDialogId);
  }
  // The string is captured by reference and filled later, during OpenWith, so it must outlive that
  // call.
  static DialogStep Read(int id, std::u16string& text) {
    return Call([id, &text](HWND dialog) { text = Text(Item(dialog, id)); });
  }
  // Built from home_, which belongs to a base class and is therefore constructed earlier.
  FixedMachine machine_{home_.path()};
};

TEST_F(SystemInfoPageTest, TheSummaryShowsTheReport) {
  std::u16string processor, clock, memory, system, drive, volume, free, total, adapter, adapter_version, sound,
      sound_version;
  OpenWith({Read(kProcessor, processor), Read(kClock, clock), Read(kMemory, memory), Read(kSystem, system),
            Read(kDrives, drive), Read(kVolume, volume), Read(kFree, free), Read(kTotal, total), Read(kAdapter, adapter),
            Read(kAdapterVersion, adapter_version), Read(kSound, sound), Read(kSoundVersion, sound_version)});
  EXPECT_EQ(processor, u"Test Processor 3000");
  // The clock counts hundredths of a megahertz: 360000 is 3600 MHz, shown as 3.60GHz.
  EXPECT_EQ(clock, u"3.60GHz");
  EXPECT_EQ(memory, u"8.00GB");
  EXPECT_EQ(system, u"Test System 10");
  EXPECT_EQ(drive, u" D: ") << "the temporary folder's drive";
  EXPECT_EQ(volume, u"DATA");
  // The free space is 3 << 29 bytes, that is 1.5 times 1 << 30.
  EXPECT_EQ(free, u"1.50GB");
  EXPECT_EQ(total, u"100.00GB");
  EXPECT_EQ(adapter, u"Test Video 1");
  // The version is four 16-bit words, 0x000C, 1, 2 and 0x0159, or 12, 1, 2 and 345. The middle
  // fields are padded to two digits and the last to four.
  EXPECT_EQ(adapter_version, u"12.01.02.0345");
  EXPECT_EQ(sound, u"Test Sound");
  // Same layout from two 32-bit halves: 0x00060001 gives 6 and 1, and 0x00000017 gives 0 and 23.
  EXPECT_EQ(sound_version, u"6.01.00.0023");
}

TEST_F(SystemInfoPageTest, TheClockIsInMegahertzBelowAHundredThousand) {
  struct Case {
    std::uint32_t clock;
    std::u16string shown;
  };
  // 99900 and 100000 lie on either side of the change of unit; 12345 shows that the last two
  // digits become the decimals.
  for (const Case& c : {Case{99900, u"999.00MHz"}, Case{360000, u"3.60GHz"}, Case{100000, u"1.00GHz"},
                        Case{12345, u"123.45MHz"}}) {
    // Install handed over a pointer to this report, so a changed field is seen at the next opening
    // without installing again.
    machine_.report.clock = c.clock;
    std::u16string shown;
    OpenWith({Read(kClock, shown)});
    EXPECT_EQ(shown, c.shown) << c.clock;
  }
}

TEST_F(SystemInfoPageTest, ChoosingADriveFillsItsFieldsAndNoSoundDeviceShowsZeroes) {
  // Replaces the device that SetUp installed, and has to come before the page opens and reads the
  // list.
  tovrane::test::SetSoundDevices({});
  std::vector<std::u16string> drives;
  std::u16string volume, total, sound, sound_version;
  OpenWith({Call([&](HWND dialog) {
              const HWND list = Item(dialog, kDrives);
              for (int i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
                WCHAR text[16] = {};
                // CB_GETLBTEXT takes no buffer size, so the array must hold the longest entry; a
                // drive entry such as " C: " has four characters.
                SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                drives.emplace_back(text);
              }
            }),
            Select(kDrives, 0), Read(kVolume, volume), Read(kTotal, total), Read(kSound, sound),
            Read(kSoundVersion, sound_version)});
  // E: is present in the report but has none of the kind flags, so it is not listed.
  EXPECT_EQ(drives, (std::vector<std::u16string>{u" C: ", u" D: "}));
  EXPECT_EQ(volume, u"SYSTEM");
  EXPECT_EQ(total, u"50.00GB");
  EXPECT_EQ(sound, u"");
  EXPECT_EQ(sound_version, u"0.00.00.0000");
}

TEST_F(SystemInfoPageTest, TheDetailedViewShowsTheLogInPlaceOfTheSummary) {
  // Each flag starts at the opposite of what is expected, so a step that did not run makes the
  // test fail.
  bool log_shown = false, summary_shown = true, summary_enabled = true, back_log = true, back_summary = false;
  std::u16string log;
  OpenWith({Call([&](HWND dialog) { back_log = IsWindowVisible(Item(dialog, kLogView)) != FALSE; }), Click(kDetails),
            Call([&](HWND dialog) {
              log_shown = IsWindowVisible(Item(dialog, kLogView)) != FALSE;
              summary_shown = IsWindowVisible(Item(dialog, kProcessor)) != FALSE;
              // Hiding alone is not enough: the summary's controls must be disabled too while the
              // log covers them.
              summary_enabled = Enabled(dialog, kDrives);
              log = Text(Item(dialog, kLogView));
            }),
            Click(kDetails), Call([&](HWND dialog) {
              back_summary = IsWindowVisible(Item(dialog, kProcessor)) != FALSE && Enabled(dialog, kDrives);
              back_log = IsWindowVisible(Item(dialog, kLogView)) != FALSE;
            })});
  EXPECT_TRUE(log_shown);
  EXPECT_FALSE(summary_shown);
  EXPECT_FALSE(summary_enabled);
  EXPECT_EQ(log.substr(0, 20), u"Started on Test Syst");
  EXPECT_TRUE(back_summary);
  EXPECT_FALSE(back_log);
}

TEST_F(SystemInfoPageTest, TheDetailedViewIsLightGreyOnNearBlack) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  POINT inside{};
  OpenWith({Click(kDetails), Call([&](HWND dialog) {
              const HWND view = Item(dialog, kLogView);
              RECT area{};
              GetClientRect(view, &area);
              // The point is taken near the lower right corner so that no letter of the log lies
              // under it. It is in the view's coordinates, while the picture is of the whole
              // dialog, hence the way through screen coordinates below.
              inside = POINT{area.right - 40, area.bottom - 40};  // below the log's two lines
              ClientToScreen(view, &inside);
              ScreenToClient(dialog, &inside);
              PaintWindowPicture(dialog, pixels, width, height);
            })});
  // These two stop the test before the pixel index could run past the painted picture.
  ASSERT_GT(width, inside.x);
  ASSERT_GT(height, inside.y);
  // Rows follow one another, so the index is y * width + x; the mask drops the top byte and leaves
  // the colour.
  EXPECT_EQ(pixels[static_cast<std::size_t>(inside.y) * width + inside.x] & 0xFFFFFF, 0x1E1E1Eu);
}

TEST_F(SystemInfoPageTest, TwoTogglesSubclassTheLogViewOnce) {
  // The procedure is read before any click, after the third and after the fifth, the last two both
  // with the log showing. It must differ from the first reading once, and then stay the same
  // however often the view is toggled.
  LONG_PTR first = 0, second = 0, original = 0;
  OpenWith({Call([&](HWND dialog) { original = GetWindowLongPtrW(Item(dialog, kLogView), GWLP_WNDPROC); }),
            Click(kDetails), Click(kDetails), Click(kDetails),
            Call([&](HWND dialog) { first = GetWindowLongPtrW(Item(dialog, kLogView), GWLP_WNDPROC); }), Click(kDetails),
            Click(kDetails), Call([&](HWND dialog) { second = GetWindowLongPtrW(Item(dialog, kLogView), GWLP_WNDPROC); })});
  EXPECT_NE(first, original);
  EXPECT_EQ(second, first);
}

TEST_F(SystemInfoPageTest, CopyPutsTheLogOnTheClipboard) {
  OpenWith({Click(kCopy)});
  ASSERT_TRUE(OpenClipboard(nullptr));
  std::u16string copied;
  // The clipboard owns the block, so it is locked, copied and unlocked but not freed, and the copy
  // is made before the clipboard closes. Without text on it, copied stays empty and the comparison
  // fails.
  if (const HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const char16_t*>(GlobalLock(block))) {
      copied = text;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  EXPECT_EQ(copied, machine_.log_text);
}

}  // namespace
}  // namespace shell_test
