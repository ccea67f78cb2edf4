// The installed fonts behind GDI and GDI+: which families exist (fontconfig), which file a
// request maps to (fontconfig's substitution, with per-character fallback), the faces' design
// metrics and anti-aliased or one-bit glyph images (FreeType). Private to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace platform::fonts {

// A face's metrics in design units, with the names it reports.
struct FaceMetrics {
  int units_per_em = 2048;
  int ascent = 0;        // cell ascent (the Windows ascent of the OS/2 table)
  int descent = 0;       // cell descent, positive
  int line_spacing = 0;  // ascent + descent + external leading
  int hhea_ascent = 0, hhea_descent = 0, hhea_line_gap = 0;
  int avg_char_width = 0;
  int max_advance = 0;
  int x_height = 0, cap_height = 0;
  int underline_position = 0, underline_size = 0;
  int strikeout_position = 0, strikeout_size = 0;
  int subscript_x = 0, subscript_y = 0, subscript_offset_x = 0, subscript_offset_y = 0;
  int superscript_x = 0, superscript_y = 0, superscript_offset_x = 0, superscript_offset_y = 0;
  int bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
  int italic_angle = 0;  // tenths of a degree, counter-clockwise
  std::uint8_t panose[10] = {};
  unsigned fs_selection = 0, fs_type = 0;
  int weight = 400;      // of the file, before any synthetic emboldening
  bool italic = false;
  bool fixed_pitch = false;
  bool serif = false;
  char16_t first_char = 0x20, last_char = 0xFFFF;
  std::u16string family, style, full_name;
};

// One rendered glyph: coverage 0..255, placed relative to the pen on the baseline (left is
// the offset of the first column, top the height of the first row above the baseline).
struct GlyphBitmap {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

// A resolved font: the face a request maps to, synthetic bold or slant, and the faces that
// supply characters it lacks.
class Typeface;

struct TypefaceRequest {
  std::u16string family;  // may be empty or not installed: substitution picks a face
  LONG weight = 400;
  bool italic = false;
  BYTE charset = 1;  // GDI character set; a CJK one asks for a face covering its language
};

// Null only when the machine has no usable font at all.
std::shared_ptr<const Typeface> Resolve(const TypefaceRequest& request);
// Null unless a family of exactly that name is installed.
std::shared_ptr<const Typeface> ResolveInstalledFamily(std::u16string_view family, bool bold, bool italic);

bool IsFamilyInstalled(std::u16string_view family);

// One installed font file under one of its family names.
struct InstalledFont {
  std::u16string family;
  std::u16string style;
  LONG weight = 400;
  bool italic = false;
  bool fixed_pitch = false;
  bool serif = false;
  bool scalable = true;   // an outline font
  bool truetype = true;   // TrueType or OpenType outlines
};
std::vector<InstalledFont> ListInstalledFonts();

const FaceMetrics& MetricsOf(const Typeface& face);
// The weight the typeface draws with (its file's, or the requested bold when emboldened).
LONG WeightOf(const Typeface& face);
bool ItalicOf(const Typeface& face);

// Pen advance in pixels at an em of em pixels; grid-fitted advances are whole pixels.
float Advance(const Typeface& face, char32_t ch, float em, bool grid_fit);
// False when no face could load the glyph; an empty image (white space) is a success.
bool RenderGlyph(const Typeface& face, char32_t ch, float em, float pen_fraction, bool one_bit, bool grid_fit,
                 GlyphBitmap* out);

// Case-insensitive comparison of face names, as GDI compares them.
bool SameFaceName(std::u16string_view a, std::u16string_view b);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace platform::fonts
