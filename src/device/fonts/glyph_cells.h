// The glyph cache's cells: which grapheme each holds and in what order cells are refilled.
// Use does not refresh a cell, so cells are replaced in the order they were filled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace device_fonts {

inline constexpr std::int32_t kFreshGlyphAge = 32766;

struct GlyphCell {
  std::int32_t age = 0;  // 0 = free or expired
  std::u16string text;
  std::uint32_t hash = 0;
  RECT rect{};
  RECT ink{};  // the part of rect whose texels are not clear (all of it unless known; empty: none)
  float advance = 0.0f;
};

struct GlyphKey {
  std::u16string text;
  std::uint32_t hash = 0;
  bool printable = false;
};

// FNV-1a over the UTF-16 units, low byte first.
std::uint32_t GlyphHash(const char16_t* text, std::size_t length);
GlyphKey MakeGlyphKey(std::u16string text, bool single_unit_hint);

// Index of the first cell holding the key's grapheme, or the cell count when none does.
std::size_t FindGlyph(const std::vector<GlyphCell>& cells, const GlyphKey& key);

// Ages every filled cell by one and picks the cell to fill next: the first free one, else the
// oldest (first on ties). The caller records the grapheme there when the upload succeeds.
std::size_t TakeGlyphCell(std::vector<GlyphCell>& cells);

// Records a rendered grapheme in a cell (its ink the whole rectangle).
void RecordGlyph(GlyphCell& cell, const GlyphKey& key, const RECT& rect, float advance);

// Top-left corner of cell i when cells are laid out row by row.
POINT GlyphCellOrigin(std::size_t index, LONG texture_width, LONG cell_width, LONG cell_height);

}  // namespace device_fonts
