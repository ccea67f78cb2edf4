// Dialog and menu texts from the language document, and the dialog's text font.
#include "tlib/language/localized_dialogs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/window.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"

namespace {
using json = nlohmann::json;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const DialogItemTemplate kItems[] = {
    {WC_STATIC, 1001, u"first", kChild, 5, 5, 60, 8},
    {WC_STATIC, 1002, u"second", kChild, 5, 15, 60, 8},
};
// The template brings its own caption, face and size, so a test can tell text from the document
// from text that was left alone.
const DialogTemplate kDialog{135, u"Resource caption", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT,
                             0, 0, 80, 30, kItems};

// FALSE tells the dialog manager that the message was not handled, so its default handling
// applies.
INT_PTR Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The document override, the windows and the screen are shared by the process, so TearDown resets
// all three, whatever the test used.
class LocalizedDialogs : public testing::Test {
 protected:
  void TearDown() override {
    INTERNATIONAL::test::RestoreUIDocument();
    platform::test::DestroyAllWindows();
    platform::test::SetHeadlessScreen({});
  }
  // The override gets an address, so the document is first moved into the fixture, where it
  // outlives the call. A second Use in one test replaces the first.
  void Use(json document) {
    document_ = std::move(document);
    INTERNATIONAL::test::OverrideUIDocument(&*document_);
  }
  static std::u16string Text(HWND window) {
    WCHAR text[64]{};
    GetWindowTextW(window, text, 64);
    return text;
  }
  std::optional<json> document_;
};

// The table is a flat list of id and text in turn. The pair 1001, "t" is applied, and the last id
// has no text, so it is reported and its control keeps the resource text.
TEST_F(LocalizedDialogs, CaptionAndTableApplyAndAnOddTableIsReported) {
  Use(json{{"dialog", {{"135", {{"caption", "Translated"}, {"table", {1001, "t", 1002}}}}}}});
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  platform::test::DebugOutputCapture log;
  FontDescription font{};
  LocalizeDialog(font, dialog, "135");
  EXPECT_EQ(Text(dialog), u"Translated");
  EXPECT_EQ(Text(GetDlgItem(dialog, 1001)), u"t");
  EXPECT_EQ(Text(GetDlgItem(dialog, 1002)), u"second");
  EXPECT_NE(log.Text().find(u"Error: Odd amount of data in table for dialog."), std::u16string::npos) << "log: ";
}

// The text "1001" is not accepted as an id, but its partner is skipped with it, so the following
// pair is still read in step.
TEST_F(LocalizedDialogs, AControlIdWrittenAsTextIsSkipped) {
  Use(json{{"dialog", {{"135", {{"table", {"1001", "t", 1002.9, "u"}}}}}}});
  DialogTexts texts;
  ReadDialogTexts(texts, "dialog", false, "135");
  EXPECT_EQ(texts.texts.count(1001), 0u);
  EXPECT_EQ(texts.texts.at(1002), u"u") << "a floating id is truncated";
  EXPECT_FALSE(texts.has_height);
}

// With the flag set, the named member is itself the list of pairs; the dialogs use an object with
// a "table" member instead.
TEST_F(LocalizedDialogs, ADirectPairTableIsReadFromItsSection) {
  Use(json{{"product", {{"voice_name", {1, "Ann", 2, "Bo"}}}}});
  DialogTexts texts;
  ReadDialogTexts(texts, "product", true, "voice_name");
  EXPECT_EQ(texts.texts.size(), 2u);
  EXPECT_EQ(texts.texts.at(2), u"Bo");
}

// The font of the dialog is measured in pixels of a 144 dpi screen and scaled back to 96 dpi: 16 *
// 96 / 144 = 10.67, rounded to 11.
TEST_F(LocalizedDialogs, WithoutHeightTheDialogFontIsMeasuredBackTo96Dpi) {
  Use(json::object());
  platform::test::SetHeadlessScreen({1920, 1080, 144});
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, Quiet, 0);
  LOGFONTW sixteen{};
  sixteen.lfHeight = 16;  // a cell of 16 pixels
  const HFONT font = CreateFontIndirectW(&sixteen);
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  FontDescription description{};
  LocalizeDialog(description, dialog, "135");
  EXPECT_EQ(description.logfont.lfHeight, 11);
  // The dialog still refers to the font, so it is destroyed before the font is deleted.
  DestroyWindow(dialog);
  DeleteObject(font);
}

TEST_F(LocalizedDialogs, WithoutHeightOrDialogTheFontIs15HighInTheDialogFace) {
  Use(json::object());
  FontDescription description{};
  LocalizeDialog(description, nullptr, "135");
  EXPECT_EQ(description.logfont.lfHeight, 15);
  EXPECT_EQ(description.logfont.lfQuality, ANTIALIASED_QUALITY);
  EXPECT_EQ(description.logfont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(description.flags, 3u);
  // The expected face is worked out with the same choice among the role's faces, so the test does
  // not depend on which fonts the host has.
  const ChosenFace face = ChooseFace(ConvertRoleFaces(get_localize_info().dialogbox_fonts()));
  EXPECT_EQ(std::u16string(description.logfont.lfFaceName), face.face);
  EXPECT_EQ(description.logfont.lfWeight, face.weight);
  // A height in the document replaces the default of 15, and its fraction is cut off: 12.7 gives
  // 12.
  Use(json{{"dialog", {{"135", {{"height", 12.7}}}}}});
  LocalizeDialog(description, nullptr, "135");
  EXPECT_EQ(description.logfont.lfHeight, 12);
}

// The bar has the popup Game at position 0 and the plain items Help, About and Quit at 1 to 3. The
// menus are made anew for each test because the tests rename items.
class LocalizedMenus : public LocalizedDialogs {
 protected:
  void SetUp() override {
    bar = CreateMenu();
    game = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 40001, u"Load");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), u"Game");
    AppendMenuW(bar, MF_STRING, 40002, u"Help");
    AppendMenuW(bar, MF_STRING, 40003, u"About");
    AppendMenuW(bar, MF_STRING, 40004, u"Quit");
  }
  void TearDown() override {
    // DestroyMenu also destroys attached submenus, so the popup must not be destroyed separately.
    DestroyMenu(bar);
    LocalizedDialogs::TearDown();
  }
  static std::u16string Item(HMENU menu, UINT item, UINT flags) {
    WCHAR text[32]{};
    GetMenuStringW(menu, item, text, 32, flags);
    return text;
  }
  HMENU bar = nullptr, game = nullptr;
};

// Key 0 is the position of the popup, and its value is a nested list for that submenu. The null
// key in it names the submenu itself, giving "t1" on the bar, and 40001 names an item inside.
// 40002 is a command id on the bar.
TEST_F(LocalizedMenus, ANestedDescriptionNamesTheSubMenuItsItemsAndTheBarsItems) {
  Use(json{{"menu", {{"main", {0, {nullptr, "t1", 40001, "t2"}, 40002, "t3"}}}}});
  EXPECT_EQ(load_menu_text_resource(bar, "main"), bar);
  EXPECT_EQ(Item(bar, 0, MF_BYPOSITION), u"t1");
  EXPECT_EQ(Item(bar, 40001, MF_BYCOMMAND), u"t2");
  EXPECT_EQ(Item(bar, 40002, MF_BYCOMMAND), u"t3");
}

TEST_F(LocalizedMenus, AStringAsTheWholeDescriptionChangesNothing) {
  Use(json{{"menu", {{"main", "t"}}}});
  load_menu_text_resource(bar, "main");
  EXPECT_EQ(Item(bar, 0, MF_BYPOSITION), u"Game");
  EXPECT_EQ(Item(bar, 3, MF_BYPOSITION), u"Quit");
}

// A key of zero or below is a negated position: -3 is Quit at position 3 and -2 is About at
// position 2. About has no submenu, so the nested list is ignored.
TEST_F(LocalizedMenus, ANonPositiveKeyNamesAPlainItemByPosition) {
  Use(json{{"menu", {{"main", {-3, "t", -2, {nullptr, "ignored"}}}}}});
  platform::test::DebugOutputCapture log;
  load_menu_text_resource(bar, "main");
  EXPECT_EQ(Item(bar, 3, MF_BYPOSITION), u"t");
  EXPECT_EQ(Item(bar, 2, MF_BYPOSITION), u"About") << "a plain item takes only a text";
  Use(json{{"menu", {{"main", {-3, "t", 40002}}}}});
  load_menu_text_resource(bar, "main");
  EXPECT_NE(log.Text().find(u"Error: Odd amount of data in main for menu."), std::u16string::npos);
}

// The menu handle is returned unchanged in these cases, so callers can pass the result on without
// a check.
TEST_F(LocalizedMenus, NothingHappensWithoutMenuNameOrDocument) {
  Use(json{{"menu", {{"main", {40002, "t"}}}}});
  EXPECT_EQ(load_menu_text_resource(nullptr, "main"), nullptr);
  EXPECT_EQ(load_menu_text_resource(bar, nullptr), bar);
  EXPECT_EQ(load_menu_text_resource(bar, "other"), bar);
  EXPECT_EQ(Item(bar, 40002, MF_BYCOMMAND), u"Help");
  // A json number is no text, so the item is not changed and the call reports failure.
  EXPECT_FALSE(SetMenuItemText(bar, 40002, FALSE, json(5)));
}
}  // namespace
