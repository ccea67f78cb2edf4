// The image fonts' glyph and kerning tables.
#include "gui/widget/image_font.h"

#include <memory>

#include "gui/widget/widget_records.h"
#include "tlib/sys/log.h"

namespace tovrane::widget {
namespace {

// Kerning codes are 16-bit, so no glyph above them can be kerned or is used by any font.
constexpr std::int32_t kLargestGlyphCode = 0xFFFF;

struct image_font_t {
  glyph_table_t glyphs;
  kerning_table_t kerning;
};

// Builds both tables of a font in one pass and keeps them. A font without records gets an entry as
// well, so it is searched for only once. Entries are never removed, which lets callers hold on to
// the returned tables.
const image_font_t& font_of(const std::int32_t font_id) {
  static std::map<std::int32_t, std::unique_ptr<image_font_t>> fonts;
  auto found = fonts.find(font_id);
  if (found == fonts.end()) {
    auto font = std::make_unique<image_font_t>();
    // A font may span several records; all of them feed the same two tables.
    const auto [first, last] = master_table<charcodeinf_t>().equal_range(font_id);
    for (const charcodeinf_t* record = first; record != last; ++record) {
      for (int i = 0; i < charcodeinf_t::entry_count; ++i) {
        const charcode_entry_t e = record->entry(i);
        if (e.code >= 0) {
          if (e.code > kLargestGlyphCode) {
            LogPrintfA("btChCode: font %d glyph code %d is beyond 65535 and left out\n", font_id, e.code);
            continue;
          }
          const auto index = static_cast<std::size_t>(e.code);
          // Growing fills the gap with default entries of code -1: codes 0 to 9 and 12 make 13
          // entries, with fillers at 10 and 11.
          if (font->glyphs.size() <= index) font->glyphs.resize(index + 1);
          font->glyphs[index] = {e.code, e.image_id, e.x_offset, e.advance, e.width};
        } else if (e.code == -1 && (e.first != 0 || e.second != 0)) {
          // Code -1 marks a kerning pair; with both codes 0 the entry is blank and skipped, as are
          // other negative codes.
          font->kerning[e.first][e.second] = e.adjustment;
        }
      }
    }
    found = fonts.emplace(font_id, std::move(font)).first;
  }
  return *found->second;
}

}  // namespace

const glyph_table_t& image_font_glyphs(const std::int32_t font_id) {
  static const glyph_table_t empty;
  const glyph_table_t& table = font_of(font_id).glyphs;
  return table.empty() ? empty : table;
}

const kerning_table_t& image_font_kerning(const std::int32_t font_id) {
  static const kerning_table_t empty;
  const kerning_table_t& table = font_of(font_id).kerning;
  return table.empty() ? empty : table;
}

float kerning_between(const kerning_table_t& table, const std::int64_t previous, const std::int64_t code) {
  // The wide parameters let a caller pass -1 for no previous glyph. The check must precede the
  // casts, since 65546 would otherwise wrap to 10 and find a wrong pair.
  if (previous < 0 || previous > 0xFFFF || code < 0 || code > 0xFFFF) return 0.0f;
  const auto first = table.find(static_cast<std::uint16_t>(previous));
  if (first == table.end()) return 0.0f;
  const auto second = first->second.find(static_cast<std::uint16_t>(code));
  return second == first->second.end() ? 0.0f : second->second;
}

}  // namespace tovrane::widget
