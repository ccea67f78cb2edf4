// Glyph-cell lookup and the refill order.
#include "device/fonts/glyph_cells.h"

namespace device_fonts {

// Finds the cell that holds a grapheme and picks one to overwrite when none does. Keys and cells
// carry the same hash, so FindGlyph compares text only where hashes agree. After a miss,
// TakeGlyphCell yields an index, GlyphCellOrigin turns it into a texture position and RecordGlyph
// fills the entry.
std::uint32_t GlyphHash(const char16_t* text, std::size_t length) {
  std::uint32_t hash = 0x811C9DC5u;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ (text[i] & 0xFFu)) * 16777619u;
    hash = (hash ^ (text[i] >> 8)) * 16777619u;
  }
  return hash;
}

GlyphKey MakeGlyphKey(std::u16string text, bool single_unit_hint) {
  GlyphKey key;
  key.hash = GlyphHash(text.data(), text.size());
  key.printable = single_unit_hint && text.size() == 1 && text[0] >= 32 && text[0] <= 126;
  key.text = std::move(text);
  return key;
}

std::size_t FindGlyph(const std::vector<GlyphCell>& cells, const GlyphKey& key) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const GlyphCell& cell = cells[i];
    if (cell.hash == key.hash && cell.text == key.text) return i;
  }
  return cells.size();
}

std::size_t TakeGlyphCell(std::vector<GlyphCell>& cells) {
  for (GlyphCell& cell : cells)
    if (cell.age != 0) --cell.age;
  std::size_t chosen = cells.size();
  // Above kFreshGlyphAge, so any filled cell beats it; the cell count comes back only when there
  // are no cells.
  std::int32_t smallest = 0x7FFF;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].age == 0) return i;
    if (cells[i].age < smallest) {
      smallest = cells[i].age;
      chosen = i;
    }
  }
  return chosen;
}

void RecordGlyph(GlyphCell& cell, const GlyphKey& key, const RECT& rect, float advance) {
  cell.age = kFreshGlyphAge;
  cell.text = key.text;
  cell.hash = key.hash;
  cell.rect = rect;
  cell.ink = rect;
  cell.advance = advance;
}

POINT GlyphCellOrigin(std::size_t index, LONG texture_width, LONG cell_width, LONG cell_height) {
  // Whole cells only: width 256 with cells 30 wide gives 8 per row, so index 10 lands in column 2,
  // row 1.
  const LONG per_row = cell_width > 0 ? texture_width / cell_width : 0;
  if (per_row <= 0) return {0, 0};
  const LONG i = static_cast<LONG>(index);
  return {cell_width * (i % per_row), cell_height * (i / per_row)};
}

}  // namespace device_fonts
