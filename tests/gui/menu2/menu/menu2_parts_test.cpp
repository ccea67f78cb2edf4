// The menu control's parts layout: which scroll bars and buttons show, and how the bars are set
// up (length, range 0 to 1000, thumb fraction and position), as one table.
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2_fixture.h"
#include "support/test_names.h"

namespace {

using menu2_test::Menu2Test;

// One row of the table: the fields down to focused set the menu up, the rest is what the layout
// must give. The last two are compared only when a bar is expected, so their zeros in the "short
// list" row claim nothing.
struct parts_case_t {
  const char* name;
  int groups, rows;
  float cell_width;
  float scroll_x, scroll_y;
  bool wrap_vertical;
  bool focused;
  bool vertical_bar, horizontal_bar;
  std::array<int, 4> buttons;  // up, left, down, right
  // The share of the content that the view shows: ten rows of 25 are 250 tall in a view of 100, so
  // 0.4; two groups of 200 are 400 wide in a view of 300, so 0.75.
  float thumb_fraction;
  // The scroll as a part of the farthest scroll, in thousandths: 250 of content less 100 of view
  // leaves 150, so a scroll of 75 gives 500.
  std::int32_t bar_position;
};

class MenuPartsTest : public Menu2Test, public testing::WithParamInterface<parts_case_t> {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
};

TEST_P(MenuPartsTest, BarsAndButtonsFollowTheScroll) {
  const parts_case_t& c = GetParam();
  const float position[2] = {100.0f, 100.0f};
  const float size[2] = {300.0f, 100.0f};
  const auto menu = menu2::make_menu2_ptr(position, size);
  menu->SetGroupCount(c.groups);
  for (int g = 0; g < c.groups; ++g) {
    menu->SetCurrentGroup(g);
    for (int r = 0; r < c.rows; ++r) menu->GetCurrentItems().emplace_back(0u, u"item", any::CAny());
  }
  // The items went straight into each group's list, so the flag is set by hand for the layout to
  // measure them.
  menu->flags |= menu2::kRemeasure;
  menu->SetCellSize(c.cell_width, 25.0f);
  menu->SetWrap(false, c.wrap_vertical);
  menu->SetScroll(c.scroll_x, c.scroll_y);
  // Declared outside the if so that the covering widget lives until the checks are done; the menu
  // must stay unfocused through LayoutParts and IsFocused.
  std::shared_ptr<menu2_test::test_widget_t> above;
  if (!c.focused) {
    above = menu2_test::MakeWidget();
    Registry().NewTopGroup(above.get());
  }
  Registry().Refresh();
  menu->LayoutParts();
  EXPECT_EQ(menu->IsFocused(), c.focused);
  EXPECT_EQ(menu->vertical_bar_shown != 0, c.vertical_bar);
  EXPECT_EQ(menu->horizontal_bar_shown != 0, c.horizontal_bar);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->button_shown[i], c.buttons[static_cast<std::size_t>(i)]) << i;
  // Entry 0 is the vertical bar and entry 1 the horizontal one. With neither expected, entry 1 is
  // taken and only its type is checked.
  const auto* bar = dynamic_cast<menu2::CStandardScrollBarAppearance*>(menu->bars[c.vertical_bar ? 0 : 1].appearance.get());
  ASSERT_NE(bar, nullptr);
  if (c.vertical_bar || c.horizontal_bar) {
    EXPECT_EQ(bar->range_minimum, 0);
    EXPECT_EQ(bar->range_maximum, 1000);
    EXPECT_FLOAT_EQ(bar->thumb_fraction, c.thumb_fraction);
    EXPECT_EQ(bar->position, c.bar_position);
    // The bar is as long as the view less its own thickness (6 pixels: a quarter of the picture's
    // half width on each side of its centre line).
    EXPECT_EQ(bar->length, (c.vertical_bar ? 100.0f : 300.0f) - 6.0f);
  }
}

// The top, middle and end rows show a button only where there is more to scroll to; vertical wrap
// keeps both at scroll 0. Three rows of 25 fit in 100, so no bar shows. Losing the focus hides the
// buttons but leaves the bar and its position as in the "middle" row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuPartsTest,
    testing::Values(parts_case_t{"top of a long list", 1, 10, 0, 0, 0, false, true, true, false, {0, 0, 1, 0}, 0.4f, 0},
                    parts_case_t{"middle", 1, 10, 0, 0, 75, false, true, true, false, {1, 0, 1, 0}, 0.4f, 500},
                    parts_case_t{"end", 1, 10, 0, 0, 150, false, true, true, false, {1, 0, 0, 0}, 0.4f, 1000},
                    parts_case_t{"wrap shows both", 1, 10, 0, 0, 0, true, true, true, false, {1, 0, 1, 0}, 0.4f, 0},
                    parts_case_t{"short list", 1, 3, 0, 0, 0, false, true, false, false, {0, 0, 0, 0}, 0.0f, 0},
                    parts_case_t{"wide", 2, 2, 200, 0, 0, false, true, false, true, {0, 0, 0, 1}, 0.75f, 0},
                    parts_case_t{"wide at its end", 2, 2, 200, 100, 0, false, true, false, true, {0, 1, 0, 0}, 0.75f, 1000},
                    parts_case_t{"not focused", 1, 10, 0, 0, 75, false, false, true, false, {0, 0, 0, 0}, 0.4f, 500}),
    test_support::ByName());

}  // namespace
