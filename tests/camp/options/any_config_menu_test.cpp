// The battle options: the switches and modes written to the registry only when needed, the rows
// in the camp and the dungeon with one ticked mode, the help of the sorting modes from the
// built-in option texts, and the rebuild when the settings dialog reports a change.
#include "camp/options/any_config_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "camp/options/options_fixture.h"
#include "device/d3d/shell_globals.h"
#include "tlib/sys/registry_settings.h"

namespace options_test {
namespace {

using tovrane::camp::format_option_row;
using tovrane::camp::sort_mode_help;

// What the main window posts after the settings dialog closes.
constexpr UINT kSettingsChanged = 0x416;

// Checks that the battle options keep the settings in memory, the registry and the ticked rows in
// step. Tests choose rows as a player would, then compare Settings(), the registry through
// Stored() and the ticks of the rebuilt widget. Stored() asks whether a value exists before
// reading it, so one never written gives nullopt and cannot be mistaken for a number. The order of
// choices matters, because once a value exists even the default is written over it.
std::optional<std::int32_t> Stored(const WCHAR* name) {
  if (!RegValueExists(tovrane::kMainSection, name)) return std::nullopt;
  std::int32_t value = -1;
  RegReadValue(tovrane::kMainSection, name, value);
  return value;
}

class AnyConfigMenuTest : public OptionsTest {
 protected:
  // Gets to the menu through its parent, as a player does, and clears the sounds made on the way
  // so that Effects() holds only what the test causes. Null means that the options menu did not
  // open, which callers must check.
  std::shared_ptr<any_config_menu_t> OpenBattleOptions() {
    const std::shared_ptr<config_menu_t> options = OpenOptions();
    if (!options) return nullptr;
    Choose(*options, config_menu_t::kBattleOptions);
    sounds_.effects.clear();
    return Newest<any_config_menu_t>();
  }
  // The rows whose text carries the tick.
  static std::vector<std::int64_t> Ticked(tovrane::camp::menu_node_t& menu) {
    std::vector<std::int64_t> ticked;
    menu.widget->for_each_item([&ticked](const any::CAny& payload, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
      // The backtick is the tick that format_option_row adds. A ticked row without an integer
      // payload is listed as 0.
      if (item.text.find(u"`") != std::u16string::npos) ticked.push_back(payload.is_integer() ? payload.integer() : 0);
      // Returning true carries on to the next item.
      return true;
    });
    return ticked;
  }
};

TEST_F(AnyConfigMenuTest, FormatOptionRow) {
  using tovrane::camp::text_view;
  EXPECT_EQ(text_view(format_option_row(tovrane::to_basic_string_t(u"A"), false, false)), u"{00} A");
  // The second flag appends the tick and {20}. The third doubles the leading {00} and also puts a
  // {00} between the tick and {20}. Even an empty text keeps its prefix.
  EXPECT_EQ(text_view(format_option_row(tovrane::to_basic_string_t(u"A"), true, false)), u"{00} A`{20}");
  EXPECT_EQ(text_view(format_option_row(tovrane::to_basic_string_t(u"A"), true, true)), u"{00}{00} A`{00}{20}");
  EXPECT_EQ(text_view(format_option_row(tovrane::wstring_t(), false, true)), u"{00}{00} ");
}

TEST_F(AnyConfigMenuTest, SwitchesAreStoredUnlessTheyConfirmANeverStoredDefault) {
  const std::shared_ptr<any_config_menu_t> menu = OpenBattleOptions();
  ASSERT_NE(menu, nullptr);
  // Going from 1 to 0 leaves the default, so the value is written. Going back to 1 is written too,
  // because the registry now holds a value that would otherwise stay 0.
  tovrane::Settings().BtlTextVisible = 1;
  Choose(*menu, any_config_menu_t::kTexts);
  EXPECT_EQ(tovrane::Settings().BtlTextVisible, 0);
  EXPECT_EQ(Stored(u"BtlTextVisible"), 0);
  Choose(*menu, any_config_menu_t::kTexts);
  EXPECT_EQ(Stored(u"BtlTextVisible"), 1) << "the value exists now";
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001", u"se001"}));

  // Here memory holds 1 while the registry holds nothing. Switching to 0 reaches the default, so
  // no value is created.
  tovrane::Settings().BtlSkipEnable = 1;
  Choose(*menu, any_config_menu_t::kSkip);
  EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 0);
  EXPECT_EQ(Stored(u"BtlSkipEnable"), std::nullopt) << "the default, never stored";
}

TEST_F(AnyConfigMenuTest, ModesAreStoredUnlessTheNeverStoredDefault) {
  tovrane::Settings().BtlSortMode = 0;
  const std::shared_ptr<any_config_menu_t> menu = OpenBattleOptions();
  ASSERT_NE(menu, nullptr);
  // A mode's row has the payload -1 - mode, so mode 0 ticks row -1 and choosing -3 sets mode 2.
  // Rows 71 and 72 are switches that are on.
  EXPECT_EQ(Ticked(*menu), (std::vector<std::int64_t>{71, 72, -1}));
  Choose(*menu, -3);
  EXPECT_EQ(tovrane::Settings().BtlSortMode, 2);
  EXPECT_EQ(Stored(u"BtlSortMode"), std::nullopt);
  EXPECT_EQ(Ticked(*menu), (std::vector<std::int64_t>{71, 72, -3})) << "rebuilt";
  Choose(*menu, -4);
  EXPECT_EQ(Stored(u"BtlSortMode"), 3);
  // Mode 7 would need the row -8, which does not exist, so only the switches stay ticked.
  tovrane::Settings().BtlSortMode = 7;
  menu->show();
  EXPECT_EQ(Ticked(*menu), (std::vector<std::int64_t>{71, 72})) << "a mode outside 0-3 ticks none";
}

TEST_F(AnyConfigMenuTest, EightRowsAndACloseButtonInTheDungeonNineInTheCamp) {
  for (const bool dungeon : {false, true}) {
    SCOPED_TRACE(dungeon ? "dungeon" : "camp");
    io_->dungeon = dungeon;
    const std::shared_ptr<any_config_menu_t> menu = OpenBattleOptions();
    ASSERT_NE(menu, nullptr);
    std::vector<std::int64_t> rows = {70, 71, 72, 0, -1, -2, -3, -4};
    // In the camp, closing is a row of its own with payload 43; in the dungeon the widget's close
    // button takes its place.
    if (!dungeon) rows.push_back(43);
    EXPECT_EQ(Payloads(*menu), rows);
    EXPECT_EQ(menu->widget->rows, dungeon ? 8 : 9);
    EXPECT_EQ(menu->widget->close_button != nullptr, dungeon);
    EXPECT_EQ(RowTexts(*menu)[3], u"{00} T178");
    // The camp is released so that the second pass opens its own with the other setting.
    CampBody()->Release();
  }
}

TEST_F(AnyConfigMenuTest, TheSortingHelpFromTheBuiltInTexts) {
  const std::u16string remark =
      u"Hold Shift while opening the item list to show the sort command whatever this setting says.";
  // sort_mode_help returns a temporary, so the text is copied into a string before the view into
  // it would dangle.
  const auto body = [](const int mode) { return std::u16string(tovrane::camp::text_view(sort_mode_help(mode).body)); };
  // Mode 2 shows the command everywhere, so it is the one mode without the remark about holding
  // Shift.
  EXPECT_EQ(body(2), u"{00}The sort command is shown.");
  EXPECT_EQ(body(0), u"{00}The sort command is not shown./{00}" + remark);
  EXPECT_EQ(body(3), u"{00}Items are sorted each time the item list opens./{00}" + remark);
  EXPECT_EQ(body(1), u"{00}The sort command is not shown in dungeons./{00}" + remark);
  EXPECT_EQ(std::u16string(tovrane::camp::text_view(sort_mode_help(3).title)), u"Automatic sorting");
}

TEST_F(AnyConfigMenuTest, TheSettingsDialogsChangeRebuildsTheOpenMenu) {
  tovrane::Settings().BtlExclamation = 1;
  const std::shared_ptr<any_config_menu_t> menu = OpenBattleOptions();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->refresh, nullptr);
  // Both settings change behind the menu's back. Nothing here calls show(), so matching ticks
  // prove that the message alone caused the rebuild.
  tovrane::Settings().BtlExclamation = 0;
  tovrane::Settings().BtlSkipEnable = 1;
  camp_->message(tovrane::ShellGlobals().MainWindow, kSettingsChanged, 0);
  EXPECT_EQ(Ticked(*menu), (std::vector<std::int64_t>{70, 71, -1}));
  Choose(*menu, any_config_menu_t::kClose);
  EXPECT_EQ(menu->refresh, nullptr) << "closing lets the registration go";
}

}  // namespace
}  // namespace options_test
