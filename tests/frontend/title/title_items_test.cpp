// Title items from layout and animation files: the records' fields, the page and seen
// conditions, the arrangements of a grid, the screen transform, pictures and their source
// rectangles, animations by id, batches, limits and the pointer queries.
#include "frontend/title/title_items.h"

#include <gtest/gtest.h>

#include "frontend/title/title_fixture.h"

// Rectangles compare and print field by field.
static bool operator==(const RECT& a, const RECT& b) {
  // This and the printer below stay in the global namespace, where RECT is declared: gtest's
  // templates find them by the type of their arguments and would not see them inside the test's
  // own namespace.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace title_items_test {

using namespace tovrane::frontend;

namespace {

using title_writer::AnimationRecord;
using title_writer::LayoutRecord;

// One cell of 10 x 20 at (100, 200), without pictures.
LayoutRecord Cell() {
  // With the record's default counts this makes exactly one item. Its left result of 1 makes it
  // clickable, as a result of -1 would not.
  LayoutRecord r;
  r.cell_width = 10;
  r.cell_height = 20;
  r.origin_x = 100;
  r.origin_y = 200;
  r.first_left = 1;
  return r;
}

LayoutRecord Grid(const std::int32_t arrangement) {
  // The steps of 50 and 60 differ from the cell size of 10 x 20, so a test can tell the spacing on
  // the screen from the spacing in the picture. Each image has its own source corner, so mixed-up
  // images show as well.
  LayoutRecord r = Cell();
  r.columns = 4;
  r.rows = 3;
  r.max_cells = 12;
  r.arrangement = arrangement;
  r.step_x = 50;
  r.step_y = 60;
  r.first_left = 10;
  r.first_right = 20;
  r.source = {{{1, 2}, {3, 4}, {5, 6}}};
  return r;
}

class TitleItemsTest : public title_test::TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    create_title_data();
  }
  // Writes the layout (and the animations, when given) and adds its items in one batch.
  bool AddBatch(const std::vector<LayoutRecord>& layout, const std::vector<AnimationRecord>* anims = nullptr) {
    // Each call overwrites the same layout file. The batch is ended even when adding fails, so
    // items added before the failure can still be examined.
    WriteData("layout", title_writer::WriteLayout(layout));
    if (anims) WriteData("anims", title_writer::WriteAnimations(*anims));
    begin_title_item_batch();
    const bool added = add_title_items("layout", anims ? "anims" : "");
    end_title_item_batch();
    return added;
  }
  static std::vector<std::unique_ptr<CTitleItem>>& Items() { return title_data()->items; }
  static std::vector<std::int32_t> LeftResults() {
    std::vector<std::int32_t> results;
    for (const auto& item : Items()) results.push_back(item->left_result);
    return results;
  }
  static void SetPage(const std::int32_t mode, const std::int32_t page) {
    title_pages().mode = mode;
    title_pages().page = {page};
  }
  // Names 0 seen, 1 not seen, 2 seen, 3 a placeholder, 4 without a flag byte.
  static void SeenNames() {
    // The list of bytes is one shorter than the list of names on purpose, which leaves "e" without
    // one. The 4 for "c" shows that a nonzero byte counts as seen, whichever bit it has.
    TitleFlagState& flags = title_flags();
    flags.names.assign({"a", "b", "c", "*d", "e"});
    flags.flags = {1, 0, 4, 1};
  }
};

TEST(TitleRecords, FieldsSitAtTheirOffsets) {
  LayoutRecord r = Grid(2);
  r.id = 0x11;
  r.images = {"normal", "hover", std::string(32, 'p')};
  r.layer = 3;
  r.flags = 5;
  r.script = "story";
  r.label = "label";
  r.seen_condition = 2;
  r.page_condition = -7;
  const std::vector<std::uint8_t> bytes = title_writer::WriteLayout({r});
  ASSERT_EQ(bytes.size(), kTitleLayoutRecordSize);
  // The id takes four bytes and each image name 32, so the second image name, "hover", starts at 4
  // + 32 = 0x24.
  EXPECT_EQ(bytes[0x24], 'h');
  // The low byte of -7, which is 0xFFFFFFF9, stored first.
  EXPECT_EQ(bytes[0xf8], 0xF9);
  const TitleItemLayout read = read_title_layout(bytes.data());
  EXPECT_EQ(read.id, 0x11);
  EXPECT_EQ(read.images[0], "normal");
  EXPECT_EQ(read.images[2], std::string(31, 'p')) << "a field without its end gives 31 bytes";
  EXPECT_EQ(read.layer, 3);
  EXPECT_EQ(read.flags, 5);
  EXPECT_EQ(read.columns, 4);
  EXPECT_EQ(read.rows, 3);
  EXPECT_EQ(read.max_cells, 12);
  EXPECT_EQ(read.arrangement, 2);
  EXPECT_EQ(read.cell_width, 10);
  EXPECT_EQ(read.cell_height, 20);
  EXPECT_EQ(read.step.x, 50);
  EXPECT_EQ(read.step.y, 60);
  EXPECT_EQ(read.origin.x, 100);
  EXPECT_EQ(read.origin.y, 200);
  EXPECT_EQ(read.source[2].x, 5);
  EXPECT_EQ(read.source[2].y, 6);
  EXPECT_EQ(read.script, "story");
  EXPECT_EQ(read.label, "label");
  EXPECT_EQ(read.first_left, 10);
  EXPECT_EQ(read.first_right, 20);
  EXPECT_EQ(read.seen_condition, 2);
  EXPECT_EQ(read.page_condition, -7);

  AnimationRecord a;
  // The values differ from field to field, so fields read in the wrong order would show. The
  // fractions are exact in binary, so the floats can be compared with EXPECT_EQ.
  a.id = 9;
  a.state_mask = 2;
  a.delay = 0.5f;
  a.duration = 1.25f;
  a.time = 0.125f;
  a.type = 4;
  a.curve = 22;
  a.reverse = 1;
  a.params = {1.0f, -2.0f, 3.5f, 0.25f};
  const std::vector<std::uint8_t> anim_bytes = title_writer::WriteAnimations({a});
  ASSERT_EQ(anim_bytes.size(), kTitleAnimRecordSize);
  const TitleItemAnim anim = read_title_anim(anim_bytes.data());
  EXPECT_EQ(anim.id, 9);
  EXPECT_EQ(anim.state_mask, 2);
  EXPECT_EQ(anim.delay, 0.5f);
  EXPECT_EQ(anim.duration, 1.25f);
  EXPECT_EQ(anim.time, 0.125f);
  EXPECT_EQ(anim.type, 4);
  EXPECT_EQ(anim.curve, 22);
  EXPECT_EQ(anim.reverse, 1);
  EXPECT_EQ(anim.params[3], 0.25f);
}

// Page conditions 0 (every page), 3 (only page 3) and -2 (every page but 2), with no page, page
// 0, 2 and 3; under page 0 the seen-conditioned cell is skipped (its name index is -1).
TEST_F(TitleItemsTest, PageConditions) {
  SeenNames();
  struct Case {
    std::int32_t page;  // -1: no mode
    std::array<bool, 3> plain;
    bool seen_conditioned;
  };
  // For example, on page 2 the condition 3 fails because another page is wanted, and -2 fails
  // because it excludes just this page; on page 3 all of them hold.
  for (const Case& c : {Case{-1, {true, false, true}, true}, Case{0, {true, false, true}, false},
                        Case{2, {true, false, false}, true}, Case{3, {true, true, true}, true}}) {
    SCOPED_TRACE(c.page);
    title_pages() = {};
    if (c.page != -1) SetPage(0, c.page);
    for (std::size_t i = 0; i < 3; ++i) {
      LayoutRecord r = Cell();
      r.page_condition = std::array<std::int32_t, 3>{0, 3, -2}[i];
      ASSERT_TRUE(AddBatch({r}));
      EXPECT_EQ(!Items().empty(), c.plain[i]) << "condition " << r.page_condition;
      // A batch without items leaves the old ones in place, so without this a cell shown in one
      // round would hide that the next round shows nothing.
      clear_title_items(*title_data());
    }
    LayoutRecord seen = Cell();
    seen.first_left = 0;
    seen.seen_condition = 2;
    ASSERT_TRUE(AddBatch({seen}));
    EXPECT_EQ(!Items().empty(), c.seen_conditioned);
    clear_title_items(*title_data());
  }
}

TEST_F(TitleItemsTest, ArrangementsPlaceTheCellsOfAGrid) {
  struct Case {
    std::int32_t arrangement;
    std::int32_t fifth_x, fifth_y, sixth_x, sixth_y;  // column and row of cells 4 and 5
  };
  // In a grid of 4 columns and 3 rows, arrangement 1 runs along the rows, so cell 4 starts row 1.
  // Arrangement 2 runs down the columns: 4 = 1 * 3 + 1 is column 1, row 1. Arrangement 3 moves one
  // column and one row from cell 4 to cell 5, and 0 puts both on the first place.
  for (const Case& c : {Case{1, 0, 1, 1, 1}, Case{2, 1, 1, 1, 2}, Case{3, 1, 1, 2, 2}, Case{0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(c.arrangement);
    ASSERT_TRUE(AddBatch({Grid(c.arrangement)}));
    ASSERT_EQ(Items().size(), 12u);
    const CTitleItem& fifth = *Items()[4];
    // On the screen a cell moves by the step, in the picture by its own size. For arrangement 2
    // the rectangle is (150, 260, 160, 280) and the source of image 1 is (13, 24, 23, 44).
    EXPECT_EQ(fifth.rect, (RECT{100 + 50 * c.fifth_x, 200 + 60 * c.fifth_y, 110 + 50 * c.fifth_x, 220 + 60 * c.fifth_y}));
    EXPECT_EQ(fifth.src[1], (RECT{3 + 10 * c.fifth_x, 4 + 20 * c.fifth_y, 13 + 10 * c.fifth_x, 24 + 20 * c.fifth_y}));
    EXPECT_EQ(fifth.left_result, 14);
    EXPECT_EQ(fifth.right_result, 24);
    EXPECT_EQ(Items()[5]->rect.left, 100 + 50 * c.sixth_x);
    EXPECT_EQ(Items()[5]->rect.top, 200 + 60 * c.sixth_y);
    // A record without a script name gets "title".
    EXPECT_EQ(fifth.script, u"title");
    EXPECT_TRUE(fifth.label.empty());
    EXPECT_EQ(fifth.balloon, -1);
  }
  LayoutRecord fewer = Grid(1);
  fewer.max_cells = 5;
  ASSERT_TRUE(AddBatch({fewer}));
  EXPECT_EQ(Items().size(), 5u);
  // A zero in any one of the three counts yields no cells. The five items seen afterwards are
  // those of the batch before.
  for (const auto zero : {&LayoutRecord::columns, &LayoutRecord::rows, &LayoutRecord::max_cells}) {
    LayoutRecord none = Grid(1);
    none.*zero = 0;
    ASSERT_TRUE(AddBatch({none}));
    EXPECT_EQ(Items().size(), 5u) << "a batch that adds nothing keeps the items";
  }
  // Arrangement 2 goes column by column, so a loop over the columns would turn about two billion
  // times for nothing if the empty rows were not noticed first.
  LayoutRecord endless = Grid(2);
  endless.columns = INT32_MAX;
  endless.rows = 0;
  endless.max_cells = INT32_MAX;
  ASSERT_TRUE(AddBatch({endless})) << "no rows: no cells, and no walk over the columns";
  EXPECT_EQ(Items().size(), 5u);
}

TEST_F(TitleItemsTest, SkippedCellsStillUseResultsAndNameIndices) {
  SeenNames();
  LayoutRecord seen = Grid(1);
  seen.columns = 6;
  seen.rows = 1;
  seen.first_left = 0;
  seen.first_right = 100;
  seen.seen_condition = 2;
  ASSERT_TRUE(AddBatch({seen}));
  // The six cells ask for names 0 to 5. Only 0 and 2 are seen, and the counters run on over the
  // skipped cells, so the second item has the results 2 and 102 and stands at 100 + 2 * 50.
  EXPECT_EQ(LeftResults(), (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(Items()[1]->right_result, 102);
  EXPECT_EQ(Items()[1]->balloon, 2);
  EXPECT_EQ(Items()[1]->rect.left, 200) << "the third cell's place";

  LayoutRecord unseen = seen;
  unseen.seen_condition = 1;
  ASSERT_TRUE(AddBatch({unseen}));
  ASSERT_EQ(Items().size(), 1u) << "names 3 (a placeholder), 4 (no flag byte) and 5 (no name) have no state";
  EXPECT_EQ(Items()[0]->left_result, -1) << "a name not yet seen cannot be clicked";
  EXPECT_EQ(Items()[0]->balloon, 1);
  EXPECT_EQ(Items()[0]->right_result, 101);

  LayoutRecord counterless = seen;
  // The single item counted below is the one from the previous batch, kept because this batch adds
  // nothing.
  counterless.first_left = -1;
  ASSERT_TRUE(AddBatch({counterless}));
  EXPECT_EQ(Items().size(), 1u) << "a name counter of -1 stays -1: nothing shows";
}

TEST_F(TitleItemsTest, RectanglesAreTakenToTheScaledLetterboxedScreen) {
  tovrane::SetClientSize(1920, 1200);
  LayoutRecord r = Cell();
  r.origin_x = 101;
  r.origin_y = 33;
  ASSERT_TRUE(AddBatch({r}));
  ASSERT_EQ(Items().size(), 1u);
  // The scale is 1920 / 1280 = 1.5, and the 1080 rows of the picture leave bars of 60 in 1200. So
  // left is 101 * 1.5 = 151.5, cut to 151, and top is 33 * 1.5 + 60 = 109.5, cut to 109.
  EXPECT_EQ(Items()[0]->rect, (RECT{151, 109, 166, 139}));
}

TEST_F(TitleItemsTest, PicturesLoadAndSourcesWrapByTheirSize) {
  WritePicture("a", 8, 4);
  LayoutRecord r = Cell();
  r.id = 5;
  r.images = {"a", "*none", ""};
  // In the 8 x 4 picture the corner (13, 9) wraps to (5, 1). Only the corner wraps: the cell keeps
  // its 10 x 20 size and so reaches past the picture's edge.
  r.source = {{{13, 9}, {-3, 0}, {0, 0}}};
  r.script = "gallery";
  r.label = "open";
  ASSERT_TRUE(AddBatch({r}));
  ASSERT_EQ(Items().size(), 1u);
  const CTitleItem& item = *Items()[0];
  ASSERT_NE(item.textures[0], nullptr);
  EXPECT_EQ(item.textures[1], nullptr);
  EXPECT_EQ(item.image_names[0], "a");
  EXPECT_TRUE(item.image_names[1].empty());
  EXPECT_EQ(item.src[0], (RECT{5, 1, 15, 21}));
  EXPECT_EQ(item.src[1], (RECT{-3, 0, 7, 20})) << "no picture, no wrap";
  EXPECT_EQ(item.script, u"gallery");
  EXPECT_EQ(item.label, "open");
  // This deletes the item that the reference above names, so the reference must not be used from
  // here on.
  create_title_data();
  EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "new title data deletes the old one with its pictures";
}

TEST_F(TitleItemsTest, AMissingPictureAnswersFalseAndKeepsEarlierItems) {
  WritePicture("a", 2, 2);
  LayoutRecord first = Cell();
  first.images[0] = "a";
  LayoutRecord second = Cell();
  second.images[2] = "missing";
  // The third record could be loaded, but the failure of the second ends the walk, so one item
  // remains.
  WriteData("layout", title_writer::WriteLayout({first, second, first}));
  EXPECT_FALSE(add_title_items("layout", ""));
  EXPECT_EQ(Items().size(), 1u);
  EXPECT_FALSE(add_title_items("missing", ""));
  WriteData("empty", {});
  EXPECT_FALSE(add_title_items("empty", ""));
  EXPECT_EQ(Items().size(), 1u);
}

TEST_F(TitleItemsTest, AnimationsFollowTheirItemsInFileOrder) {
  std::vector<AnimationRecord> anims(3);
  // Two animations share the id 5 to show that both are attached in file order. The 7 belongs to
  // no item and is dropped, and item 9 gets none.
  anims[0].id = 5;
  anims[0].type = 1;
  anims[1].id = 7;
  anims[2].id = 5;
  anims[2].type = 2;
  LayoutRecord five = Cell(), nine = Cell();
  five.id = 5;
  nine.id = 9;
  ASSERT_TRUE(AddBatch({five, nine}, &anims));
  ASSERT_EQ(Items().size(), 2u);
  ASSERT_EQ(Items()[0]->anims.size(), 2u);
  EXPECT_EQ(Items()[0]->anims[0].type, 1);
  EXPECT_EQ(Items()[0]->anims[1].type, 2);
  EXPECT_TRUE(Items()[1]->anims.empty());

  // Outside a batch the items are appended: the two from before plus these two make the four
  // counted below. The failing call after this adds none.
  EXPECT_TRUE(add_title_items("layout", "not_there")) << "an animation file not found is left out";
  // One byte short of a whole animation record.
  WriteData("no_anims", std::vector<std::uint8_t>(47, 0));
  EXPECT_FALSE(add_title_items("layout", "no_anims")) << "a found file without a record";
  EXPECT_EQ(Items().size(), 4u);
}

TEST_F(TitleItemsTest, BatchesReplaceTheirPredecessors) {
  // All four indices point at an item of the old batch, so a reset to -1 at the change of batch
  // can be seen.
  title_data()->hover = title_data()->press = title_data()->selected = title_data()->decided = 3;
  ASSERT_TRUE(AddBatch({Grid(1)}));
  EXPECT_EQ(Items().size(), 12u);
  EXPECT_EQ(title_data()->hover, -1);
  EXPECT_EQ(title_data()->decided, -1);
  EXPECT_EQ(title_data()->cursor.frames.size(), 12u);
  LayoutRecord other = Cell();
  other.first_left = 77;
  ASSERT_TRUE(AddBatch({other, other}));
  EXPECT_EQ(LeftResults(), (std::vector<std::int32_t>{77, 77}));
  EXPECT_EQ(title_data()->batch_start, 0u);
  EXPECT_EQ(title_data()->cursor.frames.size(), 2u);

  // Without title data both calls must return quietly, and the new data must not take over
  // anything from the old.
  release_title_data();
  EXPECT_FALSE(add_title_items("layout", "")) << "no title data";
  end_title_item_batch();
  create_title_data();
  EXPECT_TRUE(Items().empty());
}

TEST_F(TitleItemsTest, LimitsRefuseHugeLayouts) {
  LayoutRecord huge = Cell();
  // 300 * 300 is 90,000 cells. The grid itself is measured, so a max_cells of 1 does not help.
  huge.columns = 300;
  huge.rows = 300;
  huge.max_cells = 1;
  ASSERT_TRUE(AddBatch({Cell()}));
  WriteData("huge", title_writer::WriteLayout({Cell(), huge, Cell()}));
  EXPECT_FALSE(add_title_items("huge", "")) << "over 65,536 cells";
  // One item from the batch above and the first record of this file; the refused record stops the
  // third.
  EXPECT_EQ(Items().size(), 2u);

  clear_title_items(*title_data());
  LayoutRecord many = Cell();
  // 65 * 64 = 4,160 cells pass the grid limit but not the item limit. Adding stops with the list
  // exactly full, and the answer is false.
  many.columns = 65;
  many.rows = 64;
  many.max_cells = 65 * 64;
  many.id = 1;
  EXPECT_FALSE(AddBatch({many}));
  EXPECT_EQ(Items().size(), kTitleItemLimit);

  std::vector<AnimationRecord> anims(100);
  for (AnimationRecord& anim : anims) anim.id = 1;
  // The grid of 3,600 cells is cut to 60 items, and each matches all 100 animations by id. The
  // 6,000 copies are too many, so here the animation limit stops the loading.
  many.columns = many.rows = many.max_cells = 60;
  EXPECT_FALSE(AddBatch({many}, &anims));
  std::size_t total = 0;
  for (const auto& item : Items()) total += item->anims.size();
  EXPECT_LE(total, kTitleAnimLimit);
}

TEST_F(TitleItemsTest, SaturatedArithmeticKeepsExtremeLayoutsInRange) {
  // The second cell adds a step, a width and a count of 1 to values that are already INT32_MAX.
  // Plain signed addition would overflow there, so the sums have to stop at the ends of the range.
  LayoutRecord far = Cell();
  far.origin_x = INT32_MAX;
  far.origin_y = INT32_MIN;
  far.cell_width = INT32_MAX;
  far.first_left = INT32_MAX;
  far.columns = 2;
  far.max_cells = 2;
  far.step_x = INT32_MAX;
  ASSERT_TRUE(AddBatch({far}));
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[1]->rect.left, INT32_MAX);
  EXPECT_EQ(Items()[1]->rect.right, INT32_MAX);
  EXPECT_EQ(Items()[0]->rect.top, INT32_MIN);
  EXPECT_EQ(Items()[1]->left_result, INT32_MAX);
}

TEST_F(TitleItemsTest, HitTestHoverAndClicks) {
  // The columns are 100 to 110 for under, 105 to 115 for over and 300 to 310 for plain, all in
  // rows 200 to 220. Columns 105 to 109 belong to both of the first two.
  LayoutRecord under = Cell(), over = Cell(), plain = Cell();
  over.origin_x = 105;
  over.first_left = 2;
  plain.origin_x = 300;
  plain.first_left = -1;
  ASSERT_TRUE(AddBatch({under, over, plain}));
  CTitleData& data = *title_data();
  EXPECT_EQ(title_hit_test(data, {106, 210}), 1) << "the last item is on top";
  EXPECT_EQ(title_hit_test(data, {100, 210}), 0);
  EXPECT_EQ(title_hit_test(data, {114, 219}), 1);
  EXPECT_EQ(title_hit_test(data, {115, 219}), -1) << "the right edge is outside";
  EXPECT_EQ(title_hit_test(data, {106, 220}), -1) << "the bottom edge is outside";

  data.hover_time = 2.0;
  update_title_hover(data, {106, 210});
  EXPECT_EQ(data.hover, 1);
  // The time starts again because the hovered item changed.
  EXPECT_EQ(data.hover_time, 0.0);
  EXPECT_TRUE(clickable_hover(data));
  data.hover_time = 1.0;
  update_title_hover(data, {107, 211});
  EXPECT_EQ(data.hover_time, 1.0) << "no change, the hover time runs on";

  // At 106 the item over lies on top, but the press holds the query to item 0. At 112 the pointer
  // has left item 0, and over, although it is there, does not take the hover.
  data.press = 0;
  update_title_hover(data, {106, 210});
  EXPECT_EQ(data.hover, 0) << "while pressed only the pressed item hovers";
  update_title_hover(data, {112, 210});
  EXPECT_EQ(data.hover, -1);
  EXPECT_FALSE(clickable_hover(data));
  data.press = -1;
  update_title_hover(data, {305, 210});
  EXPECT_EQ(data.hover, 2);
  EXPECT_FALSE(clickable_hover(data)) << "no left result";
}

}  // namespace

}  // namespace title_items_test
