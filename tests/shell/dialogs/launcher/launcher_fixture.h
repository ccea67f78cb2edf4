// The launcher in a private home on the headless screen, with the English texts and seven
// display modes: the launcher runs scripted steps, and the page's controls are found and read
// as the player sees them.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/game_pads.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "platform/windows/menus.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/launcher/pad_group.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/display/display_settings.h"
#include "shell/shell_fixture.h"
#include "support/golden_picture.h"
#include "tlib/files/file_context.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
using namespace platform::test;

// Id of the tab control in the launcher: Select moves it to a tab, and TCM_GETCURSEL reads which
// one is showing.
inline constexpr int kTabs = 1270;

// SetUp passes the count 7 by hand, so a mode added or removed here needs that number changed too.
// Several tests name these sizes in the lists they expect.
inline const DisplayModeSpec kModes[] = {{2560, 1440, 60}, {1920, 1080, 60}, {1600, 900, 60}, {1280, 1024, 60},
                                  {1280, 720, 60},  {1024, 768, 60},  {800, 600, 60}};

class LauncherPage : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    platform::SetDialogFontFace(u"DejaVu Sans");
    tovrane::shell::RegisterShellDialogs();
    ClearDialogs();
    ClearMessageBoxes();
    ClearPopupMenuScript();
    ResetPads();
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    // The text file is looked for in the folder that holds the test output. If it does not load,
    // the ASSERT leaves SetUp before document_ is dereferenced below.
    document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((shipped / "lang_en-US.bin").string()), u"lang_en-US");
    ASSERT_TRUE(document_.has_value());
    // The override receives a pointer into this fixture, so TearDown has to restore the document
    // before the fixture is destroyed.
    INTERNATIONAL::test::OverrideUIDocument(&*document_);
    INTERNATIONAL::test::ResetTextTables();
    SetHeadlessDisplayModes(kModes, 7);
  }
  void TearDown() override {
    ResetPads();
    ClearPopupMenuScript();
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    ClearDialogs();
    ClearMessageBoxes();
    platform::SetDialogFontFace(u"");
    ShellTest::TearDown();
  }

  // The launcher on its settings tab: the steps run there, then it is closed.
  static void OnSettingsTab(std::vector<DialogStep> steps) {
    // The tab is switched before the caller's steps because Item passes over controls whose parent
    // window is hidden.
    steps.insert(steps.begin(), Select(kTabs, 1));
    steps.push_back(Close());
    // The script must be in place before ShowLauncher, which plays it. The closing step ends the
    // dialog, so callers can check the results as soon as this returns.
    ScriptDialog(144, std::move(steps));
    tovrane::shell::ShowLauncher();
  }

  // Finds a control by id at whatever depth it sits, where GetDlgItem would look at the dialog's
  // direct children alone. Returns null when nothing matches.
  static HWND Item(HWND dialog, int id) {
    struct Search {
      int id;
      HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM context) {
          auto* s = reinterpret_cast<Search*>(context);
          // The parent's visibility is tested, not the control's own, so a hidden control on the
          // showing page is still found. TRUE goes on with the search, FALSE ends it at the first
          // match.
          if (GetDlgCtrlID(child) != s->id || !IsWindowVisible(GetParent(child))) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static std::vector<std::u16string> Items(HWND combo) {
    std::vector<std::u16string> items;
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // CB_ERR is -1, so a failed count skips the loop and gives an empty list. CB_GETLBTEXT takes
    // no buffer length: the texts have to fit 256 characters with their terminator.
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  static std::u16string Selected(HWND combo) {
    const auto item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers -1 when nothing is selected, which callers see as an empty string.
    if (item < 0) return u"";
    WCHAR text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // What a combo box of the page holds, as the step finds it.
  static DialogStep ReadList(int id, std::vector<std::u16string>& items, std::u16string& selected) {
    // The results are captured by reference and filled when the step runs, so the caller's
    // variables must live until the launcher has closed.
    return Call([id, &items, &selected](HWND dialog) {
      items = Items(Item(dialog, id));
      selected = Selected(Item(dialog, id));
    });
  }
  // Selects the item of that text as the player would.
  static DialogStep SelectText(int id, std::u16string text) {
    // The text is looked up when the step runs, so earlier steps may have changed the list. A text
    // that is not there selects nothing and raises no failure here.
    return Call([id, text](HWND dialog) {
      const auto items = Items(Item(dialog, id));
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) Select(id, static_cast<int>(i)).run(dialog);
    });
  }
  static std::optional<std::uint32_t> Stored(const WCHAR* name) {
    std::uint32_t value = 0;
    DWORD size = 0;
    // Absent values and values of another size both give nullopt, so a 16-byte pad identity does
    // not pass for a number.
    if (!RegReadValue(tovrane::kMainSection, name, &value, sizeof value, 0, &size) || size != 4) return std::nullopt;
    return value;
  }

  std::optional<nlohmann::json> document_;
};

}  // namespace shell_test
