// The menu control's model: items and groups, the cursor and its skip-item search, Measure and
// the items' revisions.
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/menu/default_draw.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2_fixture.h"
#include "support/test_names.h"

namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2_test::Menu2Test;

// Builds menus from short strings and checks the model's answers without drawing them: which item
// an index reaches, where the cursor lands, how large cells and content are, and when an item's
// revision moves. MakeMenu gives an empty menu and Fill turns each string into a group; the tests
// then call the menu or write its public fields to set up a state. The skip-item search is driven
// by a table of cases on the same fixture. The last tests cover items and the value type they
// carry, and need neither menu nor device.
class MenuModelTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
  static menu2::menu2_ptr MakeMenu(const float width = 300.0f, const float height = 200.0f) {
    const float position[2] = {100.0f, 100.0f};
    const float size[2] = {width, height};
    return menu2::make_menu2_ptr(position, size);
  }
  // A group per text, each character one item: 'n' normal, 's' skip.
  static void Fill(CMenu2& menu, const std::vector<std::string>& columns) {
    menu.SetGroupCount(static_cast<int>(columns.size()));
    for (std::size_t g = 0; g < columns.size(); ++g) {
      // The groups have to exist first, since SetCurrentGroup ignores an index past the last
      // group. Strings of different length leave empty cells at the end of the shorter groups.
      menu.SetCurrentGroup(static_cast<int>(g));
      for (const char c : columns[g]) menu.GetCurrentItems().emplace_back(c == 's' ? menu2::kItemSkip : 0u, u"x", any::CAny());
    }
    menu.SetCurrentGroup(0);
    // Items added straight to the lists do not go through a menu call here, so the flag asks for a
    // new measurement before sizes are used.
    menu.flags |= menu2::kRemeasure;
  }
};

TEST_F(MenuModelTest, AMenuWithoutGroupsHasNoColumnsAndNoItems) {
  const auto menu = MakeMenu();
  EXPECT_EQ(menu->GroupCount(), 0);
  EXPECT_EQ(menu->GetCursor(), (CMenu2::grid_t{0, 0}));
  EXPECT_EQ(menu->grid_size[0], 0);
  EXPECT_EQ(menu->GetItem({0, 0}), nullptr);
  EXPECT_EQ(menu->GetCursorItem(), nullptr);
}

// Every item of every group, the fixed group and the captions takes the plain black outline; only
// a changed item moves its revision (wrapping past 0 to 1); the current group stays.
TEST_F(MenuModelTest, ResetOutlinesMakesEveryOutlinePlainAndMovesOnlyChangedRevisions) {
  const auto menu = MakeMenu();
  Fill(*menu, {"nn", "n"});
  menu->fixed_group.emplace_back(0u, u"f", any::CAny());
  menu->SetGroupCaption(1, CMenu2Item(0u, u"Caption", any::CAny()));
  // Points into the group's list, so it stays good only while no item is added to or removed from
  // that group; the rest of the test adds none.
  CMenu2Item* const red = menu->GetItemAt(0, 1);
  red->outline_color = 0xFFFF0000;
  // The highest value, so the next step would wrap to 0; the check below expects 1, as 0 is passed
  // over.
  red->revision = 0xFFFFFFFF;
  // Black but half transparent: the colour has to match in its alpha too, so this counts as an
  // outline to change.
  menu->GetItemAt(1, 0)->outline_color = 0x80000000;
  menu->fixed_group.front().outline_color = 0xFF00FF00;
  menu->groups[1].caption.outline_color = 0xFF0000FF;
  // Already the plain outline, so this item is the one whose revision must not move.
  menu->GetItemAt(0, 0)->outline_color = 0xFF000000;
  const std::uint32_t plain_revision = menu->GetItemAt(0, 0)->revision;
  const std::uint32_t fixed_revision = menu->fixed_group.front().revision;
  // Makes a group other than the first current, so a reset that walked through the groups and
  // forgot to go back would be noticed.
  menu->SetCurrentGroup(1);
  menu->ResetOutlines();
  for (const CMenu2Item* item : {menu->GetItemAt(0, 0), menu->GetItemAt(0, 1), menu->GetItemAt(1, 0),
                                 &menu->fixed_group.front(), &menu->groups[1].caption})
    EXPECT_EQ(item->outline_color, 0xFF000000u);
  EXPECT_EQ(red->revision, 1u);
  EXPECT_EQ(menu->GetItemAt(0, 0)->revision, plain_revision);
  EXPECT_EQ(menu->fixed_group.front().revision, fixed_revision + 1);
  EXPECT_EQ(menu->current_group, 1);
}

TEST_F(MenuModelTest, GroupMinusOneIsTheFixedGroupAndOtherIndexesOutsideGiveNull) {
  const auto menu = MakeMenu();
  Fill(*menu, {"nn", "n"});
  menu->fixed_group.emplace_back(0u, u"head", any::CAny());
  EXPECT_EQ(menu->GetItem({-1, 0}), &menu->fixed_group[0]);
  EXPECT_EQ(menu->GetItem({-2, 0}), nullptr);
  EXPECT_EQ(menu->GetItem({2, 0}), nullptr);
  EXPECT_EQ(menu->GetItem({0, -1}), nullptr);
  // Group 1 holds a single item, so row 1 is past its end although group 0 has that row.
  EXPECT_EQ(menu->GetItem({1, 1}), nullptr);
  EXPECT_NE(menu->GetItem({1, 0}), nullptr);
  menu->SetCurrentGroup(1);
  EXPECT_NE(menu->GetGroupItem(0), nullptr);
  EXPECT_EQ(menu->GetGroupItem(1), nullptr);
  EXPECT_EQ(menu->GetGroupItem(-1), nullptr);
}

TEST_F(MenuModelTest, SetGroupCountZeroActsAsOneAndCannotDropTheCurrentGroup) {
  const auto menu = MakeMenu();
  EXPECT_TRUE(menu->SetGroupCount(0));
  EXPECT_EQ(menu->GroupCount(), 1);
  EXPECT_TRUE(menu->SetGroupCount(3));
  menu->SetCurrentGroup(2);
  EXPECT_EQ(menu->current_group, 2);
  // Two groups would cut off group 2, which is current, so the call is refused and the count stays
  // at 3.
  EXPECT_FALSE(menu->SetGroupCount(2));
  EXPECT_EQ(menu->GroupCount(), 3);
  menu->SetCurrentGroup(5);
  EXPECT_EQ(menu->current_group, 2);
  // After this no group above 0 is current any more, and shrinking to one group is allowed.
  menu->SetCurrentGroup(-1);
  EXPECT_TRUE(menu->SetGroupCount(1));
}

struct skip_case_t {
  const char* name;
  std::vector<std::string> columns;
  CMenu2::grid_t from, to;
  bool moved;
  CMenu2::grid_t cursor;
};

class SkipSearchTest : public MenuModelTest, public testing::WithParamInterface<skip_case_t> {};

TEST_P(SkipSearchTest, TheCursorPassesOverSkipItems) {
  const skip_case_t& c = GetParam();
  const auto menu = MakeMenu();
  Fill(*menu, c.columns);
  // Written directly and not through SetCursorPos, so the start cell is taken as given and no
  // search or report runs before the call under test.
  menu->cursor = c.from;
  EXPECT_EQ(menu->SetCursorPos(c.to, false), c.moved);
  EXPECT_EQ(menu->cursor, c.cursor);
}

// The search goes on in the direction of the move and turns round at the end. In "nnnss" from row
// 0 to 3, rows 3 and 4 are skipped, nothing is left below, and the way back finds row 2. In "nnss"
// from row 1 the way back ends on row 1 itself, so nothing has moved and the call returns false. A
// cell without an item is accepted as a target, and a target outside the grid, such as {5, 9}, is
// first brought inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipSearchTest,
    testing::Values(skip_case_t{"down over a skip", {"nsn"}, {0, 0}, {0, 1}, true, {0, 2}},
                    skip_case_t{"up over a skip", {"nsn"}, {0, 2}, {0, 1}, true, {0, 0}},
                    skip_case_t{"skips to the end reverse to the nearest above", {"nnnss"}, {0, 0}, {0, 3}, true, {0, 2}},
                    skip_case_t{"reversing onto the cursor moves nothing", {"nnss"}, {0, 1}, {0, 2}, false, {0, 1}},
                    skip_case_t{"only skips stay put", {"sss"}, {0, 0}, {0, 1}, false, {0, 0}},
                    skip_case_t{"sideways over a skip", {"n", "s", "n"}, {0, 0}, {1, 0}, true, {2, 0}},
                    skip_case_t{"an empty cell is no skip", {"ns", "n"}, {0, 0}, {1, 1}, true, {1, 1}},
                    skip_case_t{"clamped into the grid", {"nn"}, {0, 0}, {5, 9}, true, {0, 1}}),
    test_support::ByName());

TEST_F(MenuModelTest, ACursorMoveIsReportedAndRemembered) {
  const auto menu = MakeMenu();
  Fill(*menu, {"nnn"});
  std::vector<CMenu2::grid_t> moves;
  menu->on_cursor = [&moves](CMenu2&, const CMenu2::grid_t& at) { moves.push_back(at); };
  EXPECT_TRUE(menu->SetCursorPos({0, 2}, false));
  // A move to the cell the cursor is on returns false and makes no report, so the list below holds
  // one entry.
  EXPECT_FALSE(menu->SetCursorPos({0, 2}, false));
  EXPECT_EQ(moves, std::vector<CMenu2::grid_t>({{0, 2}}));
  EXPECT_EQ(menu->previous_cursor, (CMenu2::grid_t{0, 0}));
  EXPECT_EQ(menu->cursor_appearance->grid_position, (CMenu2::grid_t{0, 2}));
}

TEST_F(MenuModelTest, RowsAre24PixelsWithoutAFontAndFromTheFontsHeightWithOne) {
  const auto menu = MakeMenu();
  Fill(*menu, {"nn"});
  EXPECT_EQ(menu->GetCellSize()[1], 24.0f);
  ASSERT_TRUE(GdiplusStartupShared());
  // A negative size counts as no font, so the rows keep their 24 pixels; size 30 below gives rows
  // of 36.
  menu->SetFontSize(-20);
  EXPECT_EQ(menu->GetCellSize()[1], 24.0f);
  menu->SetFontSize(30);
  EXPECT_EQ(menu->GetCellSize()[1], 36.0f);
  // The menu outlives the shutdown at the end of the test, so its font is dropped first, then the
  // cached fonts, and only then GDI+.
  menu->font.reset();
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
}

TEST_F(MenuModelTest, AFixedColumnAppearsOnlyForAFixedItemWithText) {
  const auto menu = MakeMenu(300.0f, 200.0f);
  Fill(*menu, {"nn", "nn"});
  menu->fixed_group.emplace_back(0u, u"", any::CAny());
  menu->flags |= menu2::kRemeasure;
  // The fixed item has no text, so the two groups share the whole width: 300 / 2 = 150.
  EXPECT_EQ(menu->GetCellSize()[0], 150.0f);
  EXPECT_EQ(menu->fixed_cell_size[0], 0.0f);
  menu->fixed_group.emplace_back(0u, u"Row", any::CAny());
  menu->flags |= menu2::kRemeasure;
  // With text the fixed column takes a share like the groups do: 300 / 3 = 100 each, which leaves
  // 200 for the scrolling view.
  EXPECT_EQ(menu->GetCellSize()[0], 100.0f);
  EXPECT_EQ(menu->fixed_cell_size[0], 100.0f);
  EXPECT_EQ(menu->view_size[0], 200.0f);
}

TEST_F(MenuModelTest, MeasureFindsWhetherScrollingIsNeeded) {
  const auto menu = MakeMenu(300.0f, 100.0f);
  Fill(*menu, {"nnnnnnnnnn"});
  menu->SetCellSize(0.0f, 25.0f);
  menu->Measure();
  // Ten rows of 25 are 250 pixels against a height of 100, so only the vertical direction scrolls;
  // a page is 100 / 25 = 4 rows.
  EXPECT_EQ(menu->content_size[1], 250.0f);
  EXPECT_EQ(menu->vertical_scroll_needed, 1);
  EXPECT_EQ(menu->horizontal_scroll_needed, 0);
  EXPECT_EQ(menu->GetPageSize(), (CMenu2::grid_t{1, 4}));
}

TEST_F(MenuModelTest, MakeVisibleScrollsInWholeRows) {
  const auto menu = MakeMenu(300.0f, 100.0f);
  Fill(*menu, {"nnnnnnnnnn"});
  menu->SetCellSize(0.0f, 25.0f);
  EXPECT_TRUE(menu->SetCursorPos({0, 6}, true));
  // Row 6 ends at 7 * 25 = 175, and 175 - 100 = 75 is the smallest scroll that shows it whole, as
  // the last visible row.
  EXPECT_EQ(menu->GetRequestedScroll()[1], 75.0f);
  EXPECT_EQ(menu->applied_scroll[1], 75.0f);
  EXPECT_TRUE(menu->SetCursorPos({0, 0}, true));
  EXPECT_EQ(menu->GetRequestedScroll()[1], 0.0f);
}

TEST_F(MenuModelTest, ClearEmptiesEveryGroupAndKeepsTheCurrentGroup) {
  const auto menu = MakeMenu();
  Fill(*menu, {"nn", "n"});
  menu->SetGroupCaption(1, CMenu2Item(0, u"Caption", any::CAny()));
  menu->SetCurrentGroup(1);
  menu->Clear();
  EXPECT_EQ(menu->current_group, 1);
  // Clear takes the items and the captions but leaves the groups themselves, so both group indexes
  // stay valid.
  EXPECT_EQ(menu->GroupCount(), 2);
  EXPECT_EQ(menu->GetRowCount(), 0);
  EXPECT_FALSE(menu->HasCaptions());
}

TEST(MenuItem, ACaptionCopyHasNoDrawCacheAndANewRevision) {
  CMenu2Item source(0, u"Caption", 0xff80ff40, any::CAny(5));
  source.draw_cache = std::make_unique<CMenu2Item::draw_cache_t>();
  CMenu2Item caption;
  // The target gets a cache of its own, so the test can see that the copy drops the outdated one
  // and does not merely fail to copy the source's.
  caption.draw_cache = std::make_unique<CMenu2Item::draw_cache_t>();
  const std::uint32_t before = caption.revision;
  caption = source;
  EXPECT_EQ(caption.draw_cache, nullptr);
  // The target counts on from its own revision and does not take over the source's, so anyone who
  // remembered the old number sees a change.
  EXPECT_EQ(caption.revision, before + 1);
  EXPECT_EQ(caption.text, u"Caption");
  EXPECT_EQ(caption.data.integer(), 5);
  EXPECT_EQ(caption.data.kind(), any::CAny::kInt);
  EXPECT_NE(source.draw_cache, nullptr);
}

TEST(MenuItem, AMovedItemTakesItsDrawCacheAlongAndBothRevisionsMove) {
  CMenu2Item source(0, u"Moved", any::CAny());
  source.draw_cache = std::make_unique<CMenu2Item::draw_cache_t>();
  const auto* cache = source.draw_cache.get();
  CMenu2Item target;
  target = std::move(source);
  EXPECT_EQ(target.draw_cache.get(), cache);
  EXPECT_EQ(target.revision, 2u);
  // Reading the source after the move is intended: it lost its cache, so its revision has to move
  // as well.
  EXPECT_EQ(source.revision, 2u);
}

TEST(MenuItem, ColoursDimForTheUnfocusedState) {
  const CMenu2Item item(0, u"x", 0xff80ff40, any::CAny());
  EXPECT_EQ(item.color_active, 0xff80ff40u);
  EXPECT_EQ(item.color_inactive, 0xff80ff40u);
  // The unfocused colour halves each colour channel, rounded down, and keeps the alpha: 0x80 to
  // 0x40, 0xff to 0x7f, 0x40 to 0x20.
  EXPECT_EQ(item.color_unfocused, 0xff407f20u);
  CMenu2Item plain;
  EXPECT_EQ(plain.color_unfocused, 0xff7f7f7fu);
  plain.SetHighlightColor();
  EXPECT_EQ(plain.color_unfocused, 0xff40ff80u);
}

TEST(CAny, IntegersObjectsAndCopies) {
  // The cast comes before the shift, so 1 << 40 is worked out in 64 bits; the value does not fit a
  // 32-bit integer and is kept as kInt64.
  const any::CAny wide(static_cast<std::int64_t>(1) << 40);
  EXPECT_EQ(wide.kind(), any::CAny::kInt64);
  EXPECT_TRUE(wide.is_integer());
  const any::CAny object(std::string("payload"));
  EXPECT_EQ(object.kind(), any::CAny::kObject);
  ASSERT_NE(object.get<std::string>(), nullptr);
  EXPECT_EQ(*object.get<std::string>(), "payload");
  // Asking for a type other than the stored one gives null and no conversion.
  EXPECT_EQ(object.get<int>(), nullptr);
  const any::CAny copy = object;
  // The copy holds its own string: the address differs while the text is equal.
  EXPECT_NE(copy.get<std::string>(), object.get<std::string>());
  EXPECT_EQ(*copy.get<std::string>(), "payload");
  EXPECT_TRUE(any::CAny().empty());
}

}  // namespace
