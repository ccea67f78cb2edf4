// The packed lists over the belongings: pages and their turning, the item rows' texts, marks and
// descriptions, and finding an item again.
#include <gtest/gtest.h>

#include "camp/lists/item_rows.h"
#include "camp/lists/list_fixture.h"
#include "camp/lists/packed_plugins.h"

namespace {

using list_test::ListTest;
using tovrane::camp::belongings_item_data_t;

// Every record is the same stone, so tests that use this can check counts and page numbers but
// can't tell one row's item from another's.
std::vector<tovrane::data::item_t> ListStones(const int count) {
  return std::vector<tovrane::data::item_t>(static_cast<std::size_t>(count), ListTest::Item(list_test::kStone));
}

// One belongings size and what the packed list should make of it; rows_on_first_page counts item
// rows only, not rows such as organize.
struct page_case_t {
  int items;
  int pages;
  int rows_on_first_page;
};

class PackedPageCountTest : public ListTest, public testing::WithParamInterface<page_case_t> {};

// The page count is checked twice, once from the free function on the bare item count and once
// from an opened list, so the two can't drift apart. An empty bag still has one page, with no item
// rows on it.
TEST_P(PackedPageCountTest, TenItemsMakeAPage) {
  const page_case_t& c = GetParam();
  EXPECT_EQ(tovrane::camp::page_count_for(static_cast<std::size_t>(c.items)), c.pages);
  OpenListCamp();
  Carry(ListStones(c.items));
  auto& plugin = OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.close = false; });
  EXPECT_EQ(plugin.page_count(), c.pages);
  int item_rows = 0;
  // Rows that stand for no item have a null row pointer and are left out of the count.
  for (const auto& row : Rows()) item_rows += row.row ? 1 : 0;
  EXPECT_EQ(item_rows, c.rows_on_first_page);
  // Page buttons only with two pages or more.
  EXPECT_EQ(list_->widget->left_button != nullptr, c.pages >= 2);
  EXPECT_EQ(list_->widget->right_button != nullptr, c.pages >= 2);
}

// The sizes sit on the edges: 10 items exactly fill one page, the 11th opens a second, and 25 need
// a third while the first still shows ten.
INSTANTIATE_TEST_SUITE_P(Counts, PackedPageCountTest,
                         testing::Values(page_case_t{0, 1, 0}, page_case_t{10, 1, 10}, page_case_t{11, 2, 10},
                                         page_case_t{25, 3, 10}));

// Turn takes the direction and whether the key is repeating. With 25 items the pages are 0 to 2,
// and the calls walk 0, 1, 2, 2, 0, 0, 2: a fresh press wraps at either end, a repeating one stops
// there.
TEST_F(ListTest, RightOnTheLastPageWrapsOnAFreshPressAndStopsWhileRepeating) {
  OpenListCamp();
  Carry(ListStones(25));
  auto& plugin = OpenBelongings();
  // A result of -1 goes with a page that changed, None with one that stayed.
  EXPECT_EQ(Turn(+1, false), static_cast<menu2::Input_ID>(-1));
  EXPECT_EQ(Turn(+1, true), static_cast<menu2::Input_ID>(-1));
  EXPECT_EQ(plugin.page(), 2);
  EXPECT_EQ(Turn(+1, true), menu2::None);  // repeating stays on the last page
  EXPECT_EQ(plugin.page(), 2);
  EXPECT_EQ(Turn(+1, false), static_cast<menu2::Input_ID>(-1));
  EXPECT_EQ(plugin.page(), 0);
  EXPECT_EQ(Turn(-1, true), menu2::None);  // and on the first
  EXPECT_EQ(plugin.page(), 0);
  EXPECT_EQ(Turn(-1, false), static_cast<menu2::Input_ID>(-1));
  EXPECT_EQ(plugin.page(), 2);
  // The last page holds items 20 to 24 and the caption counts the pages.
  int item_rows = 0;
  for (const auto& row : Rows()) item_rows += row.row ? 1 : 0;
  EXPECT_EQ(item_rows, 5);
  EXPECT_EQ(list_test::Text(list_->widget->title_caption()), u"3/3");
}

// The caption text is filled in only when its conversions fit the two page numbers. The %s in the
// first text doesn't, so that text is shown unformatted; the second gets page index 0 plus one,
// and 2 pages for 15 items.
TEST_F(ListTest, APageCaptionWithOtherConversionsStandsAsWritten) {
  WriteListTexts("%s of %d");
  OpenListCamp();
  Carry(ListStones(15));
  OpenBelongings();
  EXPECT_EQ(list_test::Text(list_->widget->title_caption()), u"%s of %d");
  WriteListTexts("page %d of %d");
  // The list is already open, so it has to be shown again to pick up the new text.
  list_->show();
  EXPECT_EQ(list_test::Text(list_->widget->title_caption()), u"page 1 of 2");
}

// With a single page even a fresh press doesn't wrap onto the same page; it reports None, as a
// stopped repeat does.
TEST_F(ListTest, LeftAndRightDoNothingOnAListOfOnePage) {
  OpenListCamp();
  Carry(ListStones(4));
  auto& plugin = OpenBelongings();
  EXPECT_EQ(Turn(+1, false), menu2::None);
  EXPECT_EQ(Turn(-1, false), menu2::None);
  EXPECT_EQ(plugin.page(), 0);
}

// The belongings shrink while the list stands on page 2, and showing it again brings the page back
// into range: 12 items leave two pages, so index 1, and an empty bag leaves one page, so index 0.
TEST_F(ListTest, APageAboveTheCountAfterRemovalsIsClamped) {
  OpenListCamp();
  Carry(ListStones(25));
  auto& plugin = OpenBelongings();
  Turn(-1, false);
  ASSERT_EQ(plugin.page(), 2);
  Carry(ListStones(12));
  list_->show();
  EXPECT_EQ(plugin.page(), 1);
  EXPECT_EQ(plugin.page_count(), 2);
  Carry({});
  list_->show();
  EXPECT_EQ(plugin.page(), 0);
  EXPECT_EQ(plugin.page_count(), 1);
}

// The kind of item decides, not the number: a single herb shows x1 while a single stone shows
// nothing. A worn piece's stack() reads as its wearer's id, so printing it for equipment would
// show a false count.
TEST_F(ListTest, EquipmentShowsNoCountAndAStackableItemShowsItsCount) {
  OpenListCamp();
  struct count_case_t {
    tovrane::data::item_t item;
    std::u16string count;
  };
  const std::vector<count_case_t> cases = {{Item(list_test::kSword, 2), u""},
                                           {Worn(list_test::kSword, list_test::kHero), u""},
                                           {Item(list_test::kHerb, 0, 1), u"x1"},
                                           {Item(list_test::kHerb, 0, 3), u"x3"},
                                           {Item(list_test::kStone, 0, 1), u""}};
  for (const count_case_t& c : cases) {
    const belongings_item_data_t row(*camp_, c.item, tovrane::data::item_box::belongings, 0);
    EXPECT_EQ(list_test::Text(row.count_text()), c.count) << c.item.id;
  }
}

TEST_F(ListTest, AWornPieceShowsItsWearersIconBeforeTheName) {
  OpenListCamp();
  const belongings_item_data_t worn(*camp_, Worn(list_test::kSword, list_test::kHero),
                                    tovrane::data::item_box::belongings, 0);
  const belongings_item_data_t unworn(*camp_, Item(list_test::kSword, 2), tovrane::data::item_box::belongings, 0);
  // The name starts with a four-character icon mark, which differs between worn and unworn pieces;
  // the unworn one keeps a mark too, {00}.
  EXPECT_EQ(list_test::Text(worn.name()).substr(0, 4), u"{0a}");
  EXPECT_EQ(list_test::Text(unworn.name()).substr(0, 4), u"{00}");
  EXPECT_NE(list_test::Text(unworn.name()).find(u"Sword"), std::u16string::npos);
  // The key pairs the item id with the row's index in its box.
  EXPECT_EQ(worn.key(), (std::pair<std::int32_t, std::int32_t>{list_test::kSword, 0}));
}

// Both rows hold the same herb and differ only in the identification flag, so the missing mark,
// range and bridge question all come from that flag.
TEST_F(ListTest, AnUnidentifiedItemIsNotMarkedAndGetsOnlyTheBalloonsDescription) {
  OpenListCamp();
  const belongings_item_data_t unknown(*camp_, Item(list_test::kHerb, 1), tovrane::data::item_box::belongings, 0);
  const belongings_item_data_t known(*camp_, Item(list_test::kHerb, 2), tovrane::data::item_box::belongings, 0);
  EXPECT_FALSE(unknown.is_identified());
  EXPECT_FALSE(unknown.is_marked());
  EXPECT_TRUE(known.is_marked());
  tovrane::camp::panel_list_t requests;
  unknown.describe_detail(requests);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(io_->asked.empty());
  // Emptied so that the second count covers the known herb's requests alone.
  requests.clear();
  known.describe_detail(requests);
  EXPECT_EQ(requests.size(), 2u);  // the item act's range, then the balloon
  EXPECT_EQ(io_->asked, (std::vector<std::string>{"item 268435488 600"}));
}

// Flag value 0 leaves the decision to the master, where the herb counts as identified and the
// scroll doesn't. The other values override it: 2 and 3 identify even the scroll, 1 hides even the
// herb.
TEST_F(ListTest, IdentificationFollowsTheFlagBitsAndTheMaster) {
  OpenListCamp();
  struct identify_case_t {
    std::int32_t id;
    std::uint32_t bits;  // flag bits 3-4
    bool identified;
  };
  for (const identify_case_t& c : {identify_case_t{list_test::kHerb, 0, true}, {list_test::kScroll, 0, false},
                                   {list_test::kScroll, 2, true}, {list_test::kScroll, 3, true},
                                   {list_test::kHerb, 1, false}}) {
    tovrane::data::item_t item = Item(c.id);
    // Clears bits 3 and 4 before setting them, so the flags Item() gave can't leak into the case;
    // a value of 2 becomes 0x10.
    item.flags = (item.flags & ~0x18u) | (c.bits << 3);
    const belongings_item_data_t row(*camp_, item, tovrane::data::item_box::belongings, 0);
    EXPECT_EQ(row.is_identified(), c.identified) << c.id << " " << c.bits;
  }
}

// The search covers the carried belongings and returns whether the item was found and where. From
// index 1 the herb at 0 is passed over for the one at 2; from index 3 the stone is reached only by
// starting over, at 1. An absent item gives false and -1.
TEST_F(ListTest, AnItemIsFoundAgainFromItsIndexOnThenFromTheStart) {
  OpenListCamp();
  Carry({Item(list_test::kHerb), Item(list_test::kStone), Item(list_test::kHerb), Item(list_test::kSeed)});
  EXPECT_EQ(tovrane::camp::find_item_again(list_test::kHerb, 1), (std::pair<bool, std::int32_t>{true, 2}));
  EXPECT_EQ(tovrane::camp::find_item_again(list_test::kSeed, 0), (std::pair<bool, std::int32_t>{true, 3}));
  EXPECT_EQ(tovrane::camp::find_item_again(list_test::kStone, 3), (std::pair<bool, std::int32_t>{true, 1}));
  EXPECT_EQ(tovrane::camp::find_item_again(list_test::kSword, 0), (std::pair<bool, std::int32_t>{false, -1}));
}

// The title needs no open list: a plugin built on the camp alone can make it.
TEST_F(ListTest, TheCountTitleNamesTheItemsAndTheCapacity) {
  OpenListCamp();
  Carry(ListStones(4));
  const tovrane::camp::belongings_plugin_t plugin(*camp_);
  EXPECT_EQ(list_test::Text(plugin.count_title(202)), u"Bag 4/30");
}

}  // namespace
