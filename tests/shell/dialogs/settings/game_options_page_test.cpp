// The other-options page: the pause box in full screen, the filter lists by the device's
// capabilities and a filter change seen at once, the disguise lists, the cursor and balloon
// labels, the page's reset, and what is written when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3d9/d3d9.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "shell/cursor/cursor_table.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"
#include "tlib/language/text_table.h"

namespace shell_test {
namespace {
using namespace platform::test;
using tovrane::shell::kSettingsDialogId;

// Control numbers of the page. They have to agree with the dialog's template, because the steps
// and the checks find the controls by them.
constexpr int kCursorMove = 1203, kCursorSpeedLabel = 1204, kCursorSpeedBar = 1205;
constexpr int kBalloonLabel = 1207, kBalloonBar = 1208;
constexpr int kWindowDisguise = 1209, kFullScreenDisguise = 1210, kPause = 1212, kFilterMin = 1214, kFilterMag = 1215;
constexpr int kSkip = 1336, kSortMode = 1359, kReset = 1216, kCursorImage = 1211;
// The least the filter tests give a device, for shrinking and for enlarging. The tests add the
// anisotropic bits where they want those entries offered.
constexpr DWORD kPointAndLinear = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                  D3DPTFILTERCAPS_MAGFLINEAR;

// The values the page stores when it goes.
constexpr const WCHAR* kPageValues[] = {
    u"BalloonEnable", u"BalloonTime",       u"AdvEffectEnable", u"EnableImageCache",   u"ShadowEnable",
    u"GlareEnable",   u"BumpEnable",        u"ReflectLevel",    u"CursorAutoMove",     u"CursorSpeed",
    u"CursorImage",   u"LimitDifferenceCG", u"HSceneSkip",      u"WindowDisguiseType", u"FullScreenDisguiseType",
    u"PauseInactive", u"BtlSkipEnable",     u"BtlTextVisible",  u"BtlReopen",          u"BtlExclamation",
    u"BtlSortMode",   u"TextureFilterMin",  u"TextureFilterMag"};

// The tests open the real settings dialog, act on it in scripted steps and look at the settings
// and the stored values after it has closed.
class GameOptionsPageTest : public SettingsTest {
 protected:
  // The device's capabilities and the windowed flag are global. They are put back before the base
  // tears down, so that the next test starts in a window with the usual device.
  void TearDown() override {
    ResetDirect3DControls();
    tovrane::ShellState().windowed = 1;
    SettingsTest::TearDown();
  }
  // The steps are queued before the key is pressed, because F10 opens a modal dialog and control
  // comes back only after it has closed. Checks placed after this call therefore see what the page
  // wrote when it went.
  void OpenWith(std::vector<DialogStep> steps) {
    ScriptDialog(kSettingsDialogId, std::move(steps));
    Accelerator(VK_F10);
    ASSERT_EQ(DialogCalls().back().template_id, kSettingsDialogId);
  }
  // Reads a list in its display order. CB_GETLBTEXT takes no buffer length, so an entry must stay
  // below 64 characters. A failing count is negative and gives an empty result.
  static std::vector<std::u16string> Entries(HWND list) {
    std::vector<std::u16string> entries;
    const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[64] = {};
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      entries.emplace_back(text);
    }
    return entries;
  }
  // The position of the chosen entry, or CB_ERR when none is chosen. It is not the value behind
  // the entry.
  static LRESULT Selected(HWND dialog, int list) { return SendMessageW(Item(dialog, list), CB_GETCURSEL, 0, 0); }
  // Asks the live device for sampler 0. The value stays 0, which is no filter these tests expect,
  // if the device cannot tell.
  static DWORD SamplerState(D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    tovrane::GetD3DDevice()->GetSamplerState(0, type, &value);
    return value;
  }
};

TEST_F(GameOptionsPageTest, InFullScreenThePauseBoxIsTickedAndDisabledAndNotStored) {
  tovrane::ShellState().windowed = 0;
  // Both start as the opposite of what is expected, so the test fails if the step never runs.
  bool ticked = false, enabled = true;
  OpenWith({Call([&](HWND dialog) {
    ticked = IsDlgButtonChecked(PageOf(dialog), kPause) == BST_CHECKED;
    enabled = Enabled(dialog, kPause);
  })});
  EXPECT_TRUE(ticked);
  EXPECT_FALSE(enabled);
  // The tick only shows how the game behaves in full screen. The setting keeps its 0 and nothing
  // is stored, so the choice made for the window survives.
  EXPECT_EQ(tovrane::Settings().PauseInactive, 0);
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"PauseInactive"));
}

TEST_F(GameOptionsPageTest, InAWindowThePauseBoxIsTheValueAndIsStored) {
  // The setting starts at 0, so one click ticks the box.
  OpenWith({Click(kPause)});
  EXPECT_EQ(tovrane::Settings().PauseInactive, 1);
  EXPECT_EQ(Stored(tovrane::kMainSection, u"PauseInactive"), 1u);
}

TEST_F(GameOptionsPageTest, TheFilterListsOfferWhatTheDeviceCanDo) {
  struct Case {
    DWORD caps, max_anisotropy;
    std::vector<std::u16string> offered;
  };
  // Point filtering brings the entry None, and the anisotropic entries double up to the device's
  // maximum: 4 gives x2 and x4, 16 goes on to x8 and x16. In the first case the maximum of 16
  // counts for nothing, because the anisotropic bits are absent.
  const Case cases[] = {
      {kPointAndLinear, 16, {u"None", u"Linear"}},
      {kPointAndLinear | D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC, 4,
       {u"None", u"Linear", u"Anisotropic (x2)", u"Anisotropic (x4)"}},
      {D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
           D3DPTFILTERCAPS_MAGFANISOTROPIC,
       16, {u"Linear", u"Anisotropic (x2)", u"Anisotropic (x4)", u"Anisotropic (x8)", u"Anisotropic (x16)"}},
  };
  for (const Case& c : cases) {
    // Set before the dialog opens, as the lists are filled from the capabilities at that moment.
    // Each case opens a dialog of its own.
    SetTextureFilterCaps(c.caps, c.max_anisotropy);
    std::vector<std::u16string> min, mag;
    LRESULT selected = -1;
    OpenWith({Call([&](HWND dialog) {
      min = Entries(Item(dialog, kFilterMin));
      mag = Entries(Item(dialog, kFilterMag));
      // Compares the value attached to the entry and not its position. Linear is entry 1 in the
      // first two cases but entry 0 in the third, where None is missing; its value is 1 in all
      // three.
      selected = SendMessageW(Item(dialog, kFilterMin), CB_GETITEMDATA, static_cast<WPARAM>(Selected(dialog, kFilterMin)), 0);
    })});
    EXPECT_EQ(min, c.offered);
    EXPECT_EQ(mag, c.offered);
    EXPECT_EQ(selected, 1) << "linear, the default";
  }
}

// Each list's texts, closed, in its own field: measured with the list's font against the part of
// the field that shows the chosen entry, in the shipped language and in the built-in texts (no
// document). Every filter is offered; the cursor list offers the system arrow, which is in use.
TEST_F(GameOptionsPageTest, EveryListShowsEachOfItsTextsWhole) {
  // All filters up to x16 make the lists as long as they get: None, Linear and four anisotropic
  // entries.
  SetTextureFilterCaps(kPointAndLinear | D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC, 16);
  std::vector<std::string> cut;
  std::size_t measured = 0;
  std::vector<std::u16string> cursors;
  LRESULT cursor_shown = -1;
  for (const bool shipped : {true, false}) {
    if (!shipped) {
      // The second round runs without a document. The tables are reset after the override, so that
      // the texts are looked up anew and come from the built-in ones.
      INTERNATIONAL::test::OverrideUIDocument(nullptr);
      INTERNATIONAL::test::ResetTextTables();
    }
    OpenWith({Call([&](HWND dialog) {
      cursors = Entries(Item(dialog, kCursorImage));
      cursor_shown = Selected(dialog, kCursorImage);
      for (const int id : {kWindowDisguise, kFullScreenDisguise, kCursorImage, kFilterMin, kFilterMag, kSortMode}) {
        const HWND list = Item(dialog, id);
        COMBOBOXINFO info{};
        // The size must be filled in beforehand, or GetComboBoxInfo refuses the structure.
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(list, &info));
        const HDC dc = GetDC(list);
        // A fresh device context has the system's default font. Without the list's own font the
        // widths would be those of other letters.
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
        for (const std::u16string& text : Entries(list)) {
          SIZE size{};
          GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
          ++measured;
          // The text starts 2 pixels into that part.
          if (size.cx + 2 > info.rcItem.right - info.rcItem.left)
            cut.push_back(std::to_string(id) + ": " + platform::Utf16ToUtf8(text) + " (" + std::to_string(size.cx) +
                          " in " + std::to_string(info.rcItem.right - info.rcItem.left - 2) + ")");
        }
        ReleaseDC(list, dc);
      }
    })});
  }
  // Per round there are 4 window disguises, 3 full-screen disguises, 1 cursor, 6 entries in each
  // filter list and 4 sort modes, 24 in all and 48 for both rounds. Without this count an empty
  // list would pass as one that fits.
  EXPECT_EQ(measured, 2u * (4 + 3 + 1 + 6 + 6 + 4)) << "each list holds its texts";
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  EXPECT_EQ(cursors, std::vector<std::u16string>{u"System arrow"}) << "no cursor table ships: the system arrow";
  EXPECT_EQ(cursor_shown, 0) << "the cursor in use";
}

TEST_F(GameOptionsPageTest, AFilterChosenIsStoredAndDrawnBehindTheDialogAtOnce) {
  int draws = 0;
  DWORD min_filter = 0;
  // The first step notes the draw count once the dialog is up, which leaves out the drawing done
  // before. The last step turns it into the difference and reads the sampler while the dialog is
  // still open, so the filter is in force before the page stores anything.
  OpenWith({Call([&](HWND) { draws = tovrane::ShellState().draws; }), Select(kFilterMin, 0), Call([&](HWND) {
              draws = tovrane::ShellState().draws - draws;
              min_filter = SamplerState(D3DSAMP_MINFILTER);
            })});
  EXPECT_EQ(draws, 1);
  // Entry 0 is None, which means point filtering on the device and 0 in the setting.
  EXPECT_EQ(min_filter, static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(tovrane::Settings().TextureFilterMin, 0);
  EXPECT_EQ(Stored(tovrane::kMainSection, u"TextureFilterMin"), 0u);
}

TEST_F(GameOptionsPageTest, AStoredDisguiseWithoutAnEntrySelectsNothing) {
  // The same number is given to both lists. The window list has four entries, so 3 is its last;
  // the full-screen list has three, so 3 lies past its end and nothing is selected.
  tovrane::Settings().FullScreenDisguiseType = 3;
  tovrane::Settings().WindowDisguiseType = 3;
  LRESULT full_screen = 0, window = 0;
  std::vector<std::u16string> window_entries;
  OpenWith({Call([&](HWND dialog) {
    full_screen = Selected(dialog, kFullScreenDisguise);
    window = Selected(dialog, kWindowDisguise);
    window_entries = Entries(Item(dialog, kWindowDisguise));
  })});
  EXPECT_EQ(full_screen, CB_ERR);
  EXPECT_EQ(window, 3);
  EXPECT_EQ(window_entries.size(), 4u);
  // With nothing selected the page leaves the setting alone when it goes, instead of writing
  // CB_ERR or the first entry over it.
  EXPECT_EQ(tovrane::Settings().FullScreenDisguiseType, 3);
}

TEST_F(GameOptionsPageTest, TheBalloonBarSetsTheDelayInHalfSecondsAndItsLabel) {
  std::u16string label;
  // Each position is worth 500 ms, so position 3 gives 1500 in the setting and 1.5 s in the label.
  OpenWith({Select(kBalloonBar, 3), Call([&](HWND dialog) { label = Text(Item(dialog, kBalloonLabel)); })});
  EXPECT_EQ(tovrane::Settings().BalloonTime, 1500);
  EXPECT_EQ(label, u"Show after 1.5 s");
  EXPECT_EQ(Stored(tovrane::kMainSection, u"BalloonTime"), 1500u);
}

TEST_F(GameOptionsPageTest, TheCursorSpeedBarRunsFromSlowToInstantAndFollowsTheBox) {
  std::u16string opened, moved;
  bool enabled_after_untick = true;
  // The label is read before and after the bar moves, then the box of the automatic cursor is
  // unticked, which disables the bar.
  OpenWith({Call([&](HWND dialog) { opened = Text(Item(dialog, kCursorSpeedLabel)); }), Select(kCursorSpeedBar, 4),
            Call([&](HWND dialog) { moved = Text(Item(dialog, kCursorSpeedLabel)); }), Click(kCursorMove),
            Call([&](HWND dialog) { enabled_after_untick = Enabled(dialog, kCursorSpeedBar); })});
  EXPECT_EQ(opened, u"Speed (Slow)");
  EXPECT_EQ(moved, u"Speed (Instant)");
  // The setting is not the bar's position: position 4, the instant end, stores 1. Unticking the
  // box afterwards does not change it.
  EXPECT_EQ(tovrane::Settings().CursorSpeed, 1);
  EXPECT_FALSE(enabled_after_untick);
  EXPECT_EQ(tovrane::Settings().CursorAutoMove, 0);
}

TEST_F(GameOptionsPageTest, ClosingUnchangedWritesNothing) {
  // Sets the image cache to its computed default, so that it does not count as a change when the
  // page closes.
  tovrane::ShellGlobals().EnableImageCache = tovrane::DefaultImageCache();
  OpenWith({});
  for (const WCHAR* name : kPageValues)
    EXPECT_FALSE(RegValueExists(tovrane::kMainSection, name)) << platform::Utf16ToUtf8(name);
}

TEST_F(GameOptionsPageTest, ResetPutsTheDefaultsBackAndRemovesTheStoredValues) {
  // The registry and the settings in memory are filled separately, because the reset has to deal
  // with both.
  StoreDword(u"BalloonTime", 1000);
  StoreDword(u"BtlSortMode", 3);
  StoreDword(u"TextureFilterMag", 0);
  tovrane::Settings().BalloonTime = 1000;
  tovrane::Settings().BtlSortMode = 3;
  tovrane::Settings().WindowDisguiseType = 0;
  ScriptMessageBox(IDYES);
  std::u16string balloon;
  LRESULT disguise = -1, sort = -1;
  bool skip = true;
  // The skip box is ticked just before the reset, so the reset must also undo a change that was
  // not stored yet. The later steps read the controls while the page is still open.
  OpenWith({Click(kSkip), Click(kReset), Call([&](HWND dialog) {
              balloon = Text(Item(dialog, kBalloonLabel));
              disguise = Selected(dialog, kWindowDisguise);
              sort = Selected(dialog, kSortMode);
              skip = IsDlgButtonChecked(PageOf(dialog), kSkip) == BST_CHECKED;
            })});
  EXPECT_EQ(balloon, u"Show after 0.5 s");
  EXPECT_EQ(disguise, 2);
  EXPECT_EQ(sort, 2);
  EXPECT_FALSE(skip);
  EXPECT_EQ(tovrane::Settings().BalloonTime, 500);
  EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 0);
  // These checks come after the dialog has closed, so they also show that the closing page did not
  // write the defaults back.
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"BalloonTime"));
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"BtlSortMode"));
  EXPECT_EQ(Stored(tovrane::kMainSection, u"TextureFilterMag"), 1u) << "a stored filter is overwritten with linear";
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"TextureFilterMin")) << "an absent one stays absent";
}

}  // namespace
}  // namespace shell_test
