// Installed fonts over fontconfig and glyphs over FreeType. One lock guards both libraries,
// whose objects are not safe to share between threads.
#include "platform/gdi/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/gdi/gdi.h"

namespace platform::fonts {

namespace {

// Turns a requested family, weight and slant into a Typeface through fontconfig's sorted matches,
// and measures and draws its characters through FreeType. Resolve caches typefaces by folded
// request, and several of them can share one FaceFile with its FreeType face, metrics and last
// size set. Advance and RenderGlyph ask FaceFor which file has the character, then LoadGlyph to
// size and style it. Both hold EngineLock throughout, because a loaded glyph lives in the shared
// face until the next load.
std::recursive_mutex& EngineLock() {
  static std::recursive_mutex lock;
  return lock;
}

// A loaded file; shared by every typeface that draws from it.
struct FaceFile {
  FT_Face ft = nullptr;
  FaceMetrics metrics;
  // The size last set on ft; -1 equals no size LoadGlyph accepts, so the first load sets one.
  float current_em = -1.0f;
  // Filled by Advance, whose key also tells emboldened widths from plain ones, since both kinds of
  // typeface share this file.
  std::unordered_map<std::uint64_t, float> advances;
  ~FaceFile() {
    if (ft) FT_Done_Face(ft);
  }
};

// Both caches only grow in normal use. Changing the hidden names empties resolved but keeps files,
// as a loaded file does not depend on them.
struct Engine {
  FT_Library library = nullptr;
  bool fontconfig_ready = false;
  std::map<std::pair<std::string, int>, std::shared_ptr<FaceFile>> files;
  std::map<std::u16string, std::shared_ptr<const Typeface>> resolved;
  std::vector<InstalledFont> installed;
  bool installed_listed = false;
  std::set<std::u16string> hidden;  // folded names reported missing by a test

  // Hands fontconfig's memory back at exit, but only when no typeface outlives the engine:
  // fontconfig refuses to finish while font sets still point into its caches.
  ~Engine();
};

// Counted by Typeface's constructor and destructor and read by ~Engine. It is atomic because a
// typeface's last owner may let go of it without holding EngineLock.
std::atomic<int> live_typefaces{0};

// Callers hold EngineLock, as the test of library is not guarded here. If FreeType does not start,
// library stays null and the next call tries again.
Engine& TheEngine() {
  static Engine engine;
  if (!engine.library) {
    FT_Init_FreeType(&engine.library);
    engine.fontconfig_ready = FcInit() == FcTrue;
  }
  return engine;
}

// Lowers A to Z only; other letters must match as spelled. The hidden set, the request keys and
// SameFaceName all depend on this same folding.
std::u16string Fold(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

std::u16string FromFc(const FcChar8* text) { return FromUtf8(reinterpret_cast<const char*>(text)); }

// Every family name a font pattern carries (a face may be listed under several).
std::vector<std::u16string> FamiliesOf(FcPattern* pattern) {
  std::vector<std::u16string> names;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) names.push_back(FromFc(name));
  return names;
}

// One hidden name hides the face under all its names when matching. ListInstalledFonts is narrower
// and drops only the entries that carry the hidden name.
bool IsHidden(const Engine& engine, FcPattern* pattern) {
  for (const std::u16string& family : FamiliesOf(pattern))
    if (engine.hidden.count(Fold(family))) return true;
  return false;
}

// The getter leaves value alone when the pattern has no such integer, so the fallback stands.
int PatternInt(FcPattern* pattern, const char* key, int fallback) {
  int value = fallback;
  FcPatternGetInteger(pattern, key, 0, &value);
  return value;
}

// Gives a character code, not a count: the first or the last one the active charmap covers within
// 16 bits. FreeType walks the codes in ascending order and reports glyph index 0 at the end. An
// empty charmap gives 0x20 as the first and 0 as the last.
int CountChar16(FT_Face face, bool last) {
  FT_UInt index = 0;
  FT_ULong code = FT_Get_First_Char(face, &index);
  FT_ULong found = code;
  if (!last) return index ? static_cast<int>(std::min<FT_ULong>(code, 0xFFFF)) : 0x20;
  while (index != 0 && code <= 0xFFFF) {
    found = code;
    code = FT_Get_Next_Char(face, code, &index);
  }
  return static_cast<int>(found);
}

void ReadOs2(FT_Face face, FaceMetrics& m) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. Its descender is negative below the
  // baseline, so it is negated to match the positive descent kept here.
  if (!os2 || os2->version == 0xFFFF) {
    m.ascent = face->ascender;
    m.descent = -face->descender;
    m.avg_char_width = face->max_advance_width / 2;
    return;
  }
  m.ascent = os2->usWinAscent;
  m.descent = os2->usWinDescent;
  // Some fonts leave both Windows values at zero, which would give lines without height.
  if (m.ascent + m.descent == 0) {
    m.ascent = face->ascender;
    m.descent = -face->descender;
  }
  m.avg_char_width = os2->xAvgCharWidth;
  std::copy(os2->panose, os2->panose + 10, m.panose);
  m.fs_selection = os2->fsSelection;
  m.fs_type = os2->fsType;
  // These two heights exist only from version 2 of the table on; 0 stands for not given.
  m.x_height = os2->version >= 2 ? os2->sxHeight : 0;
  m.cap_height = os2->version >= 2 ? os2->sCapHeight : 0;
  m.strikeout_size = os2->yStrikeoutSize;
  m.strikeout_position = os2->yStrikeoutPosition;
  m.subscript_x = os2->ySubscriptXSize;
  m.subscript_y = os2->ySubscriptYSize;
  m.subscript_offset_x = os2->ySubscriptXOffset;
  m.subscript_offset_y = os2->ySubscriptYOffset;
  m.superscript_x = os2->ySuperscriptXSize;
  m.superscript_y = os2->ySuperscriptYSize;
  m.superscript_offset_x = os2->ySuperscriptXOffset;
  m.superscript_offset_y = os2->ySuperscriptYOffset;
  m.weight = os2->usWeightClass ? os2->usWeightClass : 400;
  // Panose serif styles 11 to 13 are the sans-serif ones.
  m.serif = os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10;
}

FaceMetrics ReadMetrics(FT_Face face) {
  FaceMetrics m;
  // A zero here would break callers that divide by the em, so 2048 stands in.
  m.units_per_em = face->units_per_EM ? face->units_per_EM : 2048;
  ReadOs2(face, m);
  m.hhea_ascent = face->ascender;
  m.hhea_descent = -face->descender;
  // FreeType's height is ascent plus descent plus gap, so the gap is what remains: height 2355,
  // ascender 1854 and descender -434 leave 67. A negative rest counts as no gap.
  m.hhea_line_gap = std::max(0, face->height - face->ascender + face->descender);
  // Needs the ascent and descent that ReadOs2 has just filled in.
  m.line_spacing = std::max(m.ascent + m.descent, static_cast<int>(face->height));
  m.max_advance = face->max_advance_width;
  if (m.avg_char_width <= 0) m.avg_char_width = m.max_advance / 2;
  m.underline_position = face->underline_position;
  m.underline_size = face->underline_thickness;
  m.bbox_left = static_cast<int>(face->bbox.xMin);
  m.bbox_top = static_cast<int>(face->bbox.yMax);
  m.bbox_right = static_cast<int>(face->bbox.xMax);
  m.bbox_bottom = static_cast<int>(face->bbox.yMin);
  m.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // Without the table ReadOs2 sets no weight, so FreeType's bold flag is the only sign left.
  if (!FT_Get_Sfnt_Table(face, FT_SFNT_OS2) && (face->style_flags & FT_STYLE_FLAG_BOLD)) m.weight = 700;
  m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  m.first_char = static_cast<char16_t>(CountChar16(face, false));
  m.last_char = static_cast<char16_t>(CountChar16(face, true));
  m.family = face->family_name ? FromUtf8(face->family_name) : u"";
  m.style = face->style_name ? FromUtf8(face->style_name) : u"";
  // Family Foo with style Bold becomes "Foo Bold", while style Regular leaves plain "Foo".
  m.full_name = m.style.empty() || m.style == u"Regular" ? m.family : m.family + u" " + m.style;
  return m;
}

// The index is part of the key because one collection file can hold several faces. Failures are
// not cached, so a later call tries the file again.
std::shared_ptr<FaceFile> LoadFile(Engine& engine, const std::string& path, int index) {
  const auto key = std::make_pair(path, index);
  if (const auto it = engine.files.find(key); it != engine.files.end()) return it->second;
  auto file = std::make_shared<FaceFile>();
  if (!engine.library || FT_New_Face(engine.library, path.c_str(), index, &file->ft) != 0) {
    // Keeps the destructor, which runs on this return, from releasing a face that was never
    // opened.
    file->ft = nullptr;
    return nullptr;
  }
  // Must come before ReadMetrics, whose first and last characters are read from the active
  // charmap.
  FT_Select_Charmap(file->ft, FT_ENCODING_UNICODE);
  file->metrics = ReadMetrics(file->ft);
  engine.files[key] = file;
  return file;
}

const char* LanguageOfCharset(BYTE charset) {
  switch (charset) {
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    default: return nullptr;
  }
}

// The caller owns the pattern and must destroy it. A weight of zero or less means no preference
// and becomes 400.
FcPattern* RequestPattern(const TypefaceRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  if (!request.family.empty()) {
    const std::string family = ToUtf8(request.family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  const int weight = request.weight <= 0 ? 400 : std::clamp<int>(request.weight, 1, 1000);
  // Fontconfig has its own weight scale, on which 400 is 80 and 700 is 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* language = LanguageOfCharset(request.charset))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  // Fontconfig expects both substitutions before a match; this one brings in the configuration's
  // aliases and preferred families.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// Weights fall into two classes split at 600, the bound Embolden and MakeTypeface use, so 400 and
// 500 share an entry. Family Foo, bold, upright, with charset 128 gives "foo|bn" followed by the
// character 0x180.
std::u16string RequestKey(const TypefaceRequest& request) {
  std::u16string key = Fold(request.family);
  key += u'|';
  key += static_cast<char16_t>(request.weight >= 600 ? 'b' : 'r');
  key += static_cast<char16_t>(request.italic ? 'i' : 'n');
  key += static_cast<char16_t>(0x100 + request.charset);
  return key;
}

}  // namespace

// A source face with synthetic styling, the faces sorted behind it for fallback, and the
// characters already looked up.
class Typeface {
 public:
  struct Source {
    std::shared_ptr<FaceFile> file;
    FcCharSet* charset = nullptr;  // owned by the sorted set
  };
  std::shared_ptr<FaceFile> primary;
  bool bold = false;    // asked for; faces without a bold style are emboldened
  bool italic = false;  // asked for; faces without an italic style are slanted
  LONG weight = 400;
  // Candidates in fontconfig's order of preference. MakeTypeface hands the set over, and the
  // destructor frees it.
  FcFontSet* sorted = nullptr;
  // Keeps alive the files that the bare pointers in owner refer to.
  mutable std::vector<std::shared_ptr<FaceFile>> fallback_files;
  // Holds only characters the primary lacks. The primary is stored too when no other face had the
  // character, so a vain search is not repeated.
  mutable std::unordered_map<char32_t, FaceFile*> owner;

  Typeface() { ++live_typefaces; }
  // Asked per file, since a fallback may differ from the primary: a bold request thickens a 400
  // face but leaves a 700 face as it is.
  bool Embolden(const FaceFile& file) const { return bold && file.metrics.weight < 600; }
  bool Slant(const FaceFile& file) const { return italic && !file.metrics.italic; }
  ~Typeface() {
    if (sorted) FcFontSetDestroy(sorted);
    --live_typefaces;
  }
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // The face that draws ch: the primary when it has the glyph, else the first sorted face
  // that covers it, else the primary (its missing-glyph box).
  FaceFile* FaceFor(char32_t ch) const {
    // Glyph index 0 is FreeType's answer for a character the font does not have.
    if (FT_Get_Char_Index(primary->ft, ch) != 0 || !sorted) return primary.get();
    if (const auto it = owner.find(ch); it != owner.end()) return it->second;
    FaceFile* chosen = primary.get();
    Engine& engine = TheEngine();
    for (int i = 0; i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* set = nullptr;
      // The charset comes with the pattern, so files that cannot help are passed over without
      // being opened.
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !FcCharSetHasChar(set, ch)) continue;
      if (IsHidden(engine, font)) continue;
      FcChar8* path = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) continue;
      auto file = LoadFile(engine, reinterpret_cast<const char*>(path), PatternInt(font, FC_INDEX, 0));
      // The opened file has the last word, whatever the pattern's charset claimed.
      if (!file || FT_Get_Char_Index(file->ft, ch) == 0) continue;
      fallback_files.push_back(file);
      chosen = file.get();
      break;
    }
    owner[ch] = chosen;
    return chosen;
  }
};

namespace {

Engine::~Engine() {
  // Lets go of typefaces held only by the cache, so that the count below shows just those still
  // held elsewhere.
  resolved.clear();
  if (fontconfig_ready && live_typefaces == 0) FcFini();
}

// Takes over sorted only when it returns a typeface. On null the set is still the caller's, and
// Resolve goes on to the next candidate with it.
std::shared_ptr<const Typeface> MakeTypeface(Engine& engine, FcPattern* font, FcFontSet* sorted, LONG weight,
                                             bool italic) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) return nullptr;
  auto file = LoadFile(engine, reinterpret_cast<const char*>(path), PatternInt(font, FC_INDEX, 0));
  if (!file) return nullptr;
  auto face = std::make_shared<Typeface>();
  face->primary = file;
  face->sorted = sorted;
  const bool bold = weight >= 600;
  face->bold = bold;
  face->italic = italic;
  // The weight actually shown: a request for 800 met by a 400 file reports FW_BOLD, and one met by
  // a 900 file reports 900.
  face->weight = face->Embolden(*file) ? FW_BOLD : file->metrics.weight;
  return face;
}

}  // namespace

std::shared_ptr<const Typeface> Resolve(const TypefaceRequest& request) {
  std::lock_guard guard(EngineLock());
  Engine& engine = TheEngine();
  if (!engine.fontconfig_ready) return nullptr;
  const std::u16string key = RequestKey(request);
  if (const auto it = engine.resolved.find(key); it != engine.resolved.end()) return it->second;

  FcPattern* pattern = RequestPattern(request);
  FcResult result = FcResultNoMatch;
  // FcFalse keeps fonts whose characters earlier ones already cover. They are still needed when an
  // earlier one is hidden or does not load.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::shared_ptr<const Typeface> face;
  if (sorted) {
    for (int i = 0; i < sorted->nfont && !face; ++i) {
      // Yields a new pattern that is destroyed within this pass; the typeface keeps nothing from
      // it but the loaded file.
      FcPattern* font = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
      if (!font) continue;
      if (!IsHidden(engine, sorted->fonts[i])) face = MakeTypeface(engine, font, sorted, request.weight, request.italic);
      FcPatternDestroy(font);
    }
    // No typeface took the set over, so it is freed here.
    if (!face) FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  // Only successes are cached, so a request that found nothing is searched again.
  if (face) engine.resolved[key] = face;
  return face;
}

std::shared_ptr<const Typeface> ResolveInstalledFamily(std::u16string_view family, bool bold, bool italic) {
  // Resolve alone would offer a substitute for an absent family; this check makes the answer null
  // instead.
  if (!IsFamilyInstalled(family)) return nullptr;
  TypefaceRequest request;
  request.family = std::u16string(family);
  request.weight = bold ? FW_BOLD : FW_NORMAL;
  request.italic = italic;
  return Resolve(request);
}

std::vector<InstalledFont> ListInstalledFonts() {
  std::lock_guard guard(EngineLock());
  Engine& engine = TheEngine();
  if (!engine.installed_listed && engine.fontconfig_ready) {
    // Set before the listing, so an empty or failed result is not asked for again.
    engine.installed_listed = true;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_SCALABLE, FC_FONTFORMAT, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, all, fields)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* style = nullptr;
        FcPatternGetString(font, FC_STYLE, 0, &style);
        // A face listed under two family names yields two entries that differ only in the name.
        for (const std::u16string& family : FamiliesOf(font)) {
          InstalledFont entry;
          entry.family = family;
          entry.style = style ? FromFc(style) : u"Regular";
          entry.weight = FcWeightToOpenType(PatternInt(font, FC_WEIGHT, FC_WEIGHT_REGULAR));
          entry.italic = PatternInt(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
          // Spacing values rise from proportional through dual width to mono and character cell,
          // so the last two count as fixed.
          entry.fixed_pitch = PatternInt(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
          FcBool scalable = FcTrue;
          FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
          entry.scalable = scalable != FcFalse;
          FcChar8* format = nullptr;
          FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
          const std::string_view format_name = format ? reinterpret_cast<const char*>(format) : "";
          // Scalable fonts with CFF outlines are reported as truetype as well.
          entry.truetype = entry.scalable && (format_name == "TrueType" || format_name == "CFF");
          engine.installed.push_back(entry);
        }
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(all);
  }
  // Hidden names are filtered on each call, so a change to them shows without a new listing.
  std::vector<InstalledFont> visible;
  for (const InstalledFont& font : engine.installed)
    if (!engine.hidden.count(Fold(font.family))) visible.push_back(font);
  return visible;
}

bool IsFamilyInstalled(std::u16string_view family) {
  if (family.empty()) return false;
  for (const InstalledFont& font : ListInstalledFonts())
    if (SameFaceName(font.family, family)) return true;
  return false;
}

// The reference lasts as long as the typeface's file. The metrics are not changed once LoadFile
// has stored them, so no lock is taken.
const FaceMetrics& MetricsOf(const Typeface& face) { return face.primary->metrics; }
LONG WeightOf(const Typeface& face) { return face.weight; }
bool ItalicOf(const Typeface& face) { return face.primary->metrics.italic || face.Slant(*face.primary); }

namespace {

// Larger sizes draw nothing rather than asking FreeType for gigantic bitmaps.
constexpr float kLargestEm = 4096.0f;

// Embedded bitmaps are refused because the synthetic styles work on outlines. Without grid fitting
// there is no hinting, so one_bit makes no difference.
FT_Int32 LoadFlags(bool one_bit, bool grid_fit) {
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (!grid_fit) return flags | FT_LOAD_NO_HINTING;
  return flags | (one_bit ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
}

// Loads ch at em pixels, with the typeface's synthetic slant and an optional pen fraction.
FT_GlyphSlot LoadGlyph(const Typeface& face, FaceFile& file, char32_t ch, float em, float pen_fraction,
                       FT_Int32 flags) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(em > 0.0f) || em > kLargestEm) return nullptr;
  if (file.current_em != em) {
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 13.5 becomes 864. The lower bound
    // keeps a tiny size from rounding to 0.
    if (FT_Set_Char_Size(file.ft, 0, std::max<FT_F26Dot6>(1, std::lround(em * 64.0f)), 72, 72) != 0) return nullptr;
    file.current_em = em;
  }
  // The entries are 16.16 fixed point: 0x3333 is 0.2, so a point 10 pixels above the baseline
  // moves 2 to the right.
  FT_Matrix shear = {0x10000, 0x3333, 0, 0x10000};  // about 11 degrees, as a synthetic italic
  FT_Vector delta = {std::lround(pen_fraction * 64.0f), 0};
  FT_Set_Transform(file.ft, face.Slant(file) ? &shear : nullptr, &delta);
  const FT_Error error = FT_Load_Char(file.ft, ch, flags);
  // The face is shared between typefaces, so the slant and shift are taken off again after this
  // one load.
  FT_Set_Transform(file.ft, nullptr, nullptr);
  if (error != 0) return nullptr;
  FT_GlyphSlot slot = file.ft->glyph;
  // The strength is 1/24 em in 1/64 pixel, but at least half a pixel: 24 pixels give 64, 12 give
  // 32, and smaller sizes stay at 32.
  if (face.Embolden(file) && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(32, std::lround(em * 64.0f / 24.0f)));
  return slot;
}

}  // namespace

float Advance(const Typeface& face, char32_t ch, float em, bool grid_fit) {
  std::lock_guard guard(EngineLock());
  FaceFile& file = *face.FaceFor(ch);
  // Bit 0 holds grid fitting, the size in 1/64 pixel starts at bit 1, and the character takes bits
  // 33 to 53. Sizes that round to the same 1/64 share an entry.
  const std::uint64_t key = (static_cast<std::uint64_t>(ch) << 33) |
                            (static_cast<std::uint64_t>(std::lround(em * 64.0f)) << 1) | (grid_fit ? 1 : 0);
  const bool embolden = face.Embolden(file);
  // Bit 63 lies above the character's bits, so it is free for this mark. Slant needs none, as the
  // shear leaves a horizontal advance unchanged.
  const std::uint64_t typed_key = key ^ (embolden ? 0x8000000000000000ull : 0);
  if (const auto it = file.advances.find(typed_key); it != file.advances.end()) return it->second;
  float advance = 0.0f;
  if (FT_GlyphSlot slot = LoadGlyph(face, file, ch, em, 0.0f, LoadFlags(false, grid_fit))) {
    // The hinted advance is in 1/64 pixel, the linear one in 1/65536.
    advance = grid_fit ? static_cast<float>(slot->advance.x) / 64.0f : static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    // Emboldening the outline does not widen the slot's advance, so the added thickness is counted
    // here, as a whole pixel under grid fitting. Zero-width characters stay at zero.
    if (embolden && advance > 0.0f) advance += grid_fit ? 1.0f : std::max(0.5f, em / 24.0f);
  }
  // A glyph that did not load is remembered too, with an advance of 0.
  file.advances[typed_key] = advance;
  return advance;
}

bool RenderGlyph(const Typeface& face, char32_t ch, float em, float pen_fraction, bool one_bit, bool grid_fit,
                 GlyphBitmap* out) {
  std::lock_guard guard(EngineLock());
  *out = GlyphBitmap{};
  FaceFile& file = *face.FaceFor(ch);
  // Grid-fitted glyphs sit on whole pixels, so the pen fraction is dropped for them.
  FT_GlyphSlot slot = LoadGlyph(face, file, ch, em, grid_fit ? 0.0f : pen_fraction, LoadFlags(one_bit, grid_fit));
  if (!slot) return false;
  if (FT_Render_Glyph(slot, one_bit ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  // A blank character such as a space has an empty bitmap; coverage is then empty and the result
  // still true.
  out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, 0);
  for (int y = 0; y < out->height; ++y) {
    // Rows are pitch bytes apart, which can be more than the width because of padding.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* target = out->coverage.data() + static_cast<std::size_t>(y) * out->width;
    for (int x = 0; x < out->width; ++x) {
      // One-bit rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads byte 1
      // with mask 0x20.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else
        target[x] = row[x];
    }
  }
  return true;
}

bool SameFaceName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && Fold(a) == Fold(b);
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair and steps past its second half: D83D DE00 becomes 0x1F600. A half
    // without its partner becomes U+FFFD below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // 0xE9 has its top bits 3 and low bits 0x29, giving C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow; -1 marks a continuation byte with no lead.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    // Checked before the loop reads ahead, so a sequence cut off by the end of the text is
    // invalid.
    bool valid = extra >= 0 && i + extra < text.size() + 0;
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      // Only the one byte is replaced and decoding resumes at the next, so a text ending in E2 82
      // yields two U+FFFD.
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    // The reverse of ToUtf8's joining: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and
    // DE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace platform::fonts

namespace platform::test {

void SetFontFamilyMissing(std::u16string_view family, bool missing) {
  using namespace platform::fonts;
  std::lock_guard guard(EngineLock());
  Engine& engine = TheEngine();
  if (missing)
    engine.hidden.insert(Fold(family));
  else
    engine.hidden.erase(Fold(family));
  // Cached typefaces were chosen under the old set of hidden names. Those a caller already holds
  // stay usable.
  engine.resolved.clear();
}

std::vector<std::string> FontFiles() {
  using namespace platform::fonts;
  std::lock_guard guard(EngineLock());
  std::vector<std::string> files;
  if (!TheEngine().fontconfig_ready) return files;
  // An empty pattern matches every font; hidden families are not filtered out here.
  FcPattern* all = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
  if (FcFontSet* set = FcFontList(nullptr, all, fields)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
        files.emplace_back(reinterpret_cast<const char*>(path));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(fields);
  FcPatternDestroy(all);
  return files;
}

}  // namespace platform::test
