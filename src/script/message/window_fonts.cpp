// The current window's fonts and the cache of fonts the message log draws with.
#include "script/message/window_fonts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/message_font.h"
#include "device/fonts/d3d_font.h"
#include "tlib/releaser.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "tlib/sys/clock.h"

namespace tovrane::script {

namespace {

// Keeps the current window's font in step with the default description and holds recently used
// fonts for the message log. A lookup compares descriptions, stamps the entry it finds and falls
// back to the window's own font. Adding and trimming are separate calls, so the cache can exceed
// its limit until a trim runs. Entries share ownership, so dropping one does not destroy a font
// that someone else still holds.
struct CachedFont {
  FontRef font;
  double last_use = 0.0;
};

std::vector<CachedFont>& Cache() {
  static std::vector<CachedFont> cache;
  return cache;
}

constexpr std::size_t kCacheKept = 4;

FontRef MakeWindowFont() {
  FontDescription d = MessageFontRecord();
  d.logfont.lfHeight = message_metrics().line;
  D3DFont* made = nullptr;
  const HRESULT hr = D3DFont::CreateShared(&made, d, 0);
  FontRef font;
  // Wrapped before the result is checked, so an object handed back along with a failure is still
  // released by the reset below.
  if (made) font = FontRef(made, smart_ptr::releaser_t{});
  if (FAILED(hr)) font.reset();
  return font;
}

const FontDescription* DescriptionOf(const FontRef& font) {
  return font && font->Shared() ? &font->Shared()->description : nullptr;
}

// The face name up to its NUL, never past the field.
std::u16string_view FaceOf(const LOGFONTW& f) {
  const std::size_t n = sizeof f.lfFaceName / sizeof f.lfFaceName[0];
  std::size_t length = 0;
  while (length < n && f.lfFaceName[length] != 0) ++length;
  return {f.lfFaceName, length};
}

}  // namespace

bool window_font_ensure() {
  MessageWindow& w = current_message_window();
  if (!w.font) w.font = MakeWindowFont();
  return w.font != nullptr;
}

void window_font_refresh() {
  MessageWindow& w = current_message_window();
  // The new font is stored before its description is read below, so `font_desc` describes the font
  // now in use, or the old one if making it failed.
  if (FontRef made = MakeWindowFont()) w.font = std::move(made);
  if (!w.font_follows_default) return;
  const FontDescription* const own = DescriptionOf(w.font);
  w.font_desc = own ? *own : MessageFontRecord();
  // A stored height of 0 is replaced by the line height, so the copied description stands on its
  // own.
  if (w.font_desc.logfont.lfHeight == 0) w.font_desc.logfont.lfHeight = message_metrics().line;
}

// The arguments are not interchangeable: with a window font of height 24, a height of 0 in `a`
// matches 24 in `b`, but a 0 in `b` is taken literally.
bool font_desc_equal(const FontDescription& a, const FontDescription& b) {
  if (a.flags != b.flags) return false;
  LONG height = a.logfont.lfHeight;
  if (height == 0) {
    const FontDescription* const own = DescriptionOf(current_message_window().font);
    height = own ? own->logfont.lfHeight : 0;
  }
  const LOGFONTW& x = a.logfont;
  const LOGFONTW& y = b.logfont;
  if (height != y.lfHeight || x.lfWeight != y.lfWeight || x.lfItalic != y.lfItalic ||
      x.lfUnderline != y.lfUnderline || x.lfStrikeOut != y.lfStrikeOut)
    return false;
  // Compared only up to the terminator, so leftover characters behind it in the fixed-size field
  // cannot make equal names differ.
  return FaceOf(x) == FaceOf(y);
}

// The wanted description goes in as the first argument, so its zero height means the window
// font's. The first match wins.
FontRef font_cache_find(const FontDescription& desc) {
  for (CachedFont& entry : Cache()) {
    const FontDescription* const own = DescriptionOf(entry.font);
    if (own && font_desc_equal(desc, *own)) {
      entry.last_use = GetHighResolutionTime();
      return entry.font;
    }
  }
  const FontRef& current = current_message_window().font;
  const FontDescription* const own = DescriptionOf(current);
  // The window's font is returned without being added to the cache or stamped.
  return own && font_desc_equal(desc, *own) ? current : nullptr;
}

// Does not look for an equal entry, so callers should try font_cache_find first. A null font is
// ignored.
void font_cache_add(const FontRef& font) {
  if (font) Cache().push_back({font, GetHighResolutionTime()});
}

void font_cache_trim() {
  std::vector<CachedFont>& cache = Cache();
  // With six fonts cached, two passes remove the two oldest stamps. On equal stamps the entry
  // added earlier goes first.
  while (cache.size() > kCacheKept) {
    const auto oldest = std::min_element(cache.begin(), cache.end(), [](const CachedFont& a, const CachedFont& b) {
      return a.last_use < b.last_use;
    });
    cache.erase(oldest);
  }
}

void font_cache_clear() { Cache().clear(); }

std::size_t font_cache_size() { return Cache().size(); }

}  // namespace tovrane::script
