// The glyph cache's cells: lookup by grapheme and the order in which cells are refilled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/fonts/glyph_cells.h"

namespace glyph_cells_test {

using namespace device_fonts;

namespace {

// Fills the grapheme the way a draw does: reuse a cell holding it, else take one and record.
std::size_t Draw(std::vector<GlyphCell>& cells, const std::u16string& text) {
  const GlyphKey key = MakeGlyphKey(text, false);
  std::size_t i = FindGlyph(cells, key);
  if (i == cells.size()) {
    i = TakeGlyphCell(cells);
    RecordGlyph(cells[i], key, RECT{}, 1.0f);
  }
  return i;
}

TEST(GlyphCells, TheHundredAndFirstGraphemeRefillsTheOldestCell) {
  std::vector<GlyphCell> cells(100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Draw(cells, std::u16string(1, char16_t(0x4E00 + i))), size_t(i));
  EXPECT_EQ(Draw(cells, u"\u4F00"), 0u);
  // Drawing the grapheme that lost its cell refills the next oldest.
  EXPECT_EQ(Draw(cells, u"\u4E00"), 1u);
  // Use does not refresh a cell: cell 2 is still the oldest.
  EXPECT_EQ(Draw(cells, u"\u4E02"), 2u);
  EXPECT_EQ(Draw(cells, u"\u4F01"), 2u);
}

TEST(GlyphCells, FindComparesHashAndUnitsAndLeavesAgesAlone) {
  std::vector<GlyphCell> cells(3);
  Draw(cells, u"e\u0301");
  const std::int32_t age = cells[0].age;
  EXPECT_EQ(FindGlyph(cells, MakeGlyphKey(u"e\u0301", false)), 0u);
  EXPECT_EQ(FindGlyph(cells, MakeGlyphKey(u"e", false)), 3u);
  EXPECT_EQ(cells[0].age, age);
}

TEST(GlyphCells, AgesRunOutAfterEnoughLaterFills) {
  std::vector<GlyphCell> cells(2);
  Draw(cells, u"a");
  for (int i = 0; i < kFreshGlyphAge; ++i) {
    TakeGlyphCell(cells);
    cells[1].age = kFreshGlyphAge;
  }
  EXPECT_EQ(cells[0].age, 0);
  EXPECT_EQ(TakeGlyphCell(cells), 0u);
}

TEST(GlyphCells, HashIsFnv1aLowByteFirstAndPrintableNeedsTheHint) {
  std::uint32_t h = 0x811C9DC5u;
  h = (h ^ 0x34u) * 16777619u;
  h = (h ^ 0x12u) * 16777619u;
  const char16_t unit = 0x1234;
  EXPECT_EQ(GlyphHash(&unit, 1), h);
  EXPECT_TRUE(MakeGlyphKey(u"A", true).printable);
  EXPECT_FALSE(MakeGlyphKey(u"A", false).printable);
  EXPECT_FALSE(MakeGlyphKey(u"\u00E9", true).printable);
}

TEST(GlyphCells, CellsAreLaidOutRowByRow) {
  EXPECT_EQ(GlyphCellOrigin(0, 256, 20, 24).x, 0);
  EXPECT_EQ(GlyphCellOrigin(12, 256, 20, 24).x, 0);
  EXPECT_EQ(GlyphCellOrigin(12, 256, 20, 24).y, 24);
  EXPECT_EQ(GlyphCellOrigin(13, 256, 20, 24).x, 20);
}

}  // namespace

}  // namespace glyph_cells_test
