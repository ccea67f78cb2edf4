// Layout fixes: pages onto their tab control's parent, combo lists as wide as their entries,
// controls as wide as their text.
#include "app/dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/window.h"

namespace {
// Checks three layout helpers on a live dialog that the fixture creates anew for each test. A page
// is moved from its tab control to the dialog, a combo box's list is widened to its entries, and a
// check box is sized to its text. Expected widths are measured with TextWidthIn in the control's
// own font, so the tests do not depend on fixed pixel numbers.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const DialogItemTemplate kLayoutItems[] = {
    {WC_TABCONTROL, 20, nullptr, kChild, 5, 5, 150, 80},
    {WC_COMBOBOX, 21, nullptr, kChild | CBS_DROPDOWNLIST, 5, 90, 40, 60},
    {WC_BUTTON, 22, u"Check me", kChild | BS_AUTOCHECKBOX, 5, 110, 120, 10},
};
const DialogTemplate kLayoutDialog{953, u"Layout", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 160, 130, kLayoutItems};
// A child template: the tab control is its parent at first, so the offset 4, 20 counts from the
// tab control and not from the dialog.
const DialogTemplate kPage{954, nullptr, u"DejaVu Sans", 9, WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 4, 20, 140, 50, {}};

INT_PTR Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class DialogLayout : public testing::Test {
 protected:
  void SetUp() override { dialog = CreateDialogIndirectParamW(nullptr, &kLayoutDialog, nullptr, Quiet, 0); }
  void TearDown() override { platform::test::DestroyAllWindows(); }
  HWND dialog = nullptr;
};

LONG TextWidthIn(HWND window, const char16_t* text) {
  const HDC dc = GetDC(window);
  // A fresh device context holds the system font. Without this selection the widths would be those
  // of another font than the control draws with.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
  ReleaseDC(window, dc);
  return size.cx;
}
}  // namespace

TEST_F(DialogLayout, APageMovesOntoTheTabsParentWithoutMovingOnScreen) {
  const HWND tabs = GetDlgItem(dialog, 20);
  const HWND page = CreateDialogIndirectParamW(nullptr, &kPage, tabs, Quiet, 0);
  ASSERT_NE(page, nullptr);
  RECT before{}, after{};
  GetWindowRect(page, &before);
  // The parent changes from the tab control to the dialog, whose client origin lies elsewhere, so
  // the page's relative position has to be converted. Screen rectangles taken before and after
  // show that it was.
  tovrane::shell::MovePageOntoTab(page);
  GetWindowRect(page, &after);
  EXPECT_EQ(GetParent(page), dialog);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
}

TEST_F(DialogLayout, AComboListGrowsToItsLongestEntryButNeverShrinks) {
  const HWND combo = GetDlgItem(dialog, 21);
  RECT field{};
  GetClientRect(combo, &field);
  // A client rectangle starts at 0, so field.right is the width of the combo box's client area.
  EXPECT_EQ(tovrane::shell::FitComboDropWidth(combo), field.right) << "no entries, no change";
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A rather long entry of the list"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Short"));
  // The longest entry decides, not the last one added, and the width of a vertical scroll bar
  // comes on top.
  const LONG wanted = TextWidthIn(combo, u"A rather long entry of the list") + GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(tovrane::shell::FitComboDropWidth(combo), wanted);
  // 999 stands for a list already wider than its entries need; fitting must return it unchanged.
  SendMessageW(combo, CB_SETDROPPEDWIDTH, 999, 0);
  EXPECT_EQ(tovrane::shell::FitComboDropWidth(combo), 999);
}

TEST_F(DialogLayout, AControlBecomesAsWideAsItsTextPlusItsHeight) {
  const HWND check = GetDlgItem(dialog, 22);
  RECT before{}, after{};
  GetWindowRect(check, &before);
  ASSERT_TRUE(tovrane::shell::FitControlToText(check));
  GetWindowRect(check, &after);
  const LONG height = before.bottom - before.top;
  // The control's height is the extra width beside the text: 50 pixels of text in a control 16
  // high give 66. Height and left edge stay as they were.
  EXPECT_EQ(after.right - after.left, TextWidthIn(check, u"Check me") + height);
  EXPECT_EQ(after.bottom - after.top, height);
  EXPECT_EQ(after.left, before.left);
}
