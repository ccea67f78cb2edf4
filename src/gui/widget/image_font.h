// The image fonts of the character-code table: per font, a glyph table indexed by code and a
// kerning table of code pairs, each built once on the first request and kept for the run.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tovrane::widget {

struct glyph_entry_t {
  std::int32_t code = -1;  // -1: a filler between glyphs
  std::int32_t image_id = 0;
  float x_offset = 0.0f, advance = 0.0f, width = 0.0f;
};

using glyph_table_t = std::vector<glyph_entry_t>;
using kerning_table_t = std::map<std::uint16_t, std::map<std::uint16_t, float>>;

// The font's glyphs by code (later entries of a code overwrite earlier ones); fonts without
// glyphs share one empty table. Codes above 0xFFFF are left out with a log line.
const glyph_table_t& image_font_glyphs(std::int32_t font_id);
// The font's kerning adjustments by first and second code (a repeated pair keeps the last).
const kerning_table_t& image_font_kerning(std::int32_t font_id);
// The adjustment between two codes, 0 without one.
float kerning_between(const kerning_table_t& table, std::int64_t previous, std::int64_t code);

}  // namespace tovrane::widget
