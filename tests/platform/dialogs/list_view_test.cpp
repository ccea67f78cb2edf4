// List views in report view driven by their messages: columns and rows with sub-item texts, the
// selection by click and keys, scrolling when the rows do not fit, and the painted rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/input/keyboard.h"

namespace list_view_test {

using namespace dialog_test;
using namespace platform::test;

namespace {
constexpr WORD kListDialogId = 914;
constexpr int kList = 2102;
const DialogItemTemplate kListItems[] = {
    {WC_LISTVIEW, kList, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER, 0, 0, 200, 100},
};
const DialogTemplate kListDialog{kListDialogId, u"List", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT,
                                 0, 0, 200, 100, kListItems};

INT_PTR ListProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ListViewTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = CreateDialogIndirectParamW(nullptr, &kListDialog, nullptr, ListProc, 0);
    ASSERT_NE(dialog_, nullptr);
    list_ = GetDlgItem(dialog_, kList);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) { return SendMessageW(list_, message, wParam, lParam); }
  int AddColumn(const char16_t* title, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(title);
    return static_cast<int>(Send(LVM_INSERTCOLUMNW, 99, reinterpret_cast<LPARAM>(&column)));
  }
  int AddRow(int index, const std::u16string& first, const std::u16string& second) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(first.c_str());
    const int row = static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (second.empty()) return row;
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(second.c_str());
    EXPECT_TRUE(Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    return row;
  }
  std::u16string Text(int row, int column, int capacity = 64) {
    std::vector<char16_t> buffer(static_cast<std::size_t>(capacity), u'#');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = capacity;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.data();
  }
  int Selected() { return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
  // A click in the first column at `y` pixels below the list's top.
  void ClickAt(int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y)); }
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ListViewTest, RowsKeepTheirSubItemTextsUnderTheirColumns) {
  EXPECT_EQ(AddColumn(u"Name", 80), 0);
  EXPECT_EQ(AddColumn(u"Value", 80), 1);
  EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 1), 80);
  EXPECT_EQ(AddRow(0, u"alpha", u"1"), 0);
  EXPECT_EQ(AddRow(5, u"beta", u"2"), 1);  // past the end: appended
  EXPECT_EQ(AddRow(0, u"first", u"0"), 0);
  EXPECT_EQ(Send(LVM_GETITEMCOUNT, 0), 3);
  EXPECT_EQ(Text(0, 0), u"first");
  EXPECT_EQ(Text(1, 0), u"alpha");
  EXPECT_EQ(Text(2, 1), u"2");
  EXPECT_EQ(Text(1, 0, 4), u"alp");  // cut to the buffer
  EXPECT_EQ(Text(7, 0), u"");
  LVITEMW outside{};
  outside.iSubItem = 2;
  outside.pszText = const_cast<LPWSTR>(u"x");
  EXPECT_FALSE(Send(LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&outside)));  // no third column
  EXPECT_TRUE(Send(LVM_DELETEALLITEMS, 0));
  EXPECT_EQ(Send(LVM_GETITEMCOUNT, 0), 0);
}

TEST_F(ListViewTest, ClicksAndArrowsChooseOneRowAndScrollItIntoView) {
  AddColumn(u"Row", 120);
  for (int i = 0; i < 40; ++i) AddRow(i, u"row " + std::u16string(1, u'A' + i % 26), u"");
  EXPECT_EQ(Selected(), -1);
  RECT client{};
  GetClientRect(list_, &client);
  // The first rows start below the header; one click selects one row.
  ClickAt(client.bottom / 2);
  const int clicked = Selected();
  EXPECT_GT(clicked, 0);
  Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Selected(), clicked + 1);
  Send(WM_KEYDOWN, VK_END);
  EXPECT_EQ(Selected(), 39);
  // The last row was scrolled into view: a click near the bottom picks a late row.
  ClickAt(client.bottom - 4);
  EXPECT_GE(Selected(), 35);
  Send(WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(Selected(), 0);
  // The wheel scrolls three rows a notch: the same point now shows a later row.
  ClickAt(client.bottom / 2);
  const int before = Selected();
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
  ClickAt(client.bottom / 2);
  EXPECT_EQ(Selected(), before + 3);
}

TEST_F(ListViewTest, AScrollBarShowsOnlyWhenTheRowsDoNotFit) {
  AddColumn(u"Row", 120);
  AddRow(0, u"only", u"");
  RECT list{};
  GetWindowRect(list_, &list);
  POINT right{list.right - 6, (list.top + list.bottom) / 2};
  ScreenToClient(dialog_, &right);
  const auto pixel_at_right = [&] {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(PaintWindowPicture(dialog_, pixels, width, height));
    return pixels[static_cast<std::size_t>(right.y) * width + right.x];
  };
  EXPECT_EQ(pixel_at_right(), 0xFFFFFFFFu);
  for (int i = 1; i < 40; ++i) AddRow(i, u"more", u"");
  EXPECT_NE(pixel_at_right(), 0xFFFFFFFFu);
}

}  // namespace

}  // namespace list_view_test
