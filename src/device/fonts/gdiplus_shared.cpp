// GDI+ start-up, brushes, status names and the GDI+ caches shared by every font.
#include "device/fonts/gdiplus_shared.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/sync.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"

namespace {

// Keeps one GDI+ session and the objects text rendering reuses: two solid brushes, fonts keyed by
// LOGFONTW, a scratch bitmap and outline metrics. GdiplusStartupShared fills the state below;
// GdiplusShutdownShared empties the caches, then ends the session. The lock serialises those two
// calls only, and the getters and caches take none. Cached objects go out as shared pointers, so
// eviction or replacement leaves a copy held by a caller valid. GDI+ wants its objects deleted
// before shutdown, so such copies must be gone by then.
struct StartupState {
  CRITICAL_SECTION lock;
  ULONG_PTR token = 0;
  GpSolidFill* white = nullptr;
  GpSolidFill* black = nullptr;
  StartupState() { InitializeCriticalSection(&lock); }
};

StartupState& Startup() {
  static StartupState* const state = new StartupState();  // lives until exit
  return *state;
}

// Clearing the pointer before the create call means a failed creation leaves null, not the deleted
// brush.
void ReplaceBrush(GpSolidFill*& brush, Gdiplus::ARGB colour) {
  if (brush) GdipDeleteBrush(brush);
  brush = nullptr;
  GdipCreateSolidFill(colour, &brush);
}

struct FontKeyHash {
  std::size_t operator()(const LOGFONTW& f) const { return device_fonts::LogicalFontHash(f); }
};
struct FontKeyEqual {
  bool operator()(const LOGFONTW& a, const LOGFONTW& b) const { return device_fonts::SameLogicalFont(a, b); }
};
// A null font or zero metrics record a failed creation or reading; they are kept like any other
// result until the entry is evicted.
struct FontEntry {
  device_fonts::SharedGdiplusFont font;
  std::int32_t offset = 0;
  std::int32_t widest = 0;
  double last_use = 0.0;
};
using FontCache = std::unordered_map<LOGFONTW, FontEntry, FontKeyHash, FontKeyEqual>;
FontCache& Fonts() {
  static FontCache cache;
  return cache;
}

struct Scratch {
  std::shared_ptr<GpBitmap> bitmap;
  INT width = 0, height = 0;
};
Scratch& ScratchBitmap() {
  static Scratch scratch;
  return scratch;
}

struct MetricsSlot {
  LOGFONTW font{};
  std::shared_ptr<const std::vector<std::uint8_t>> metrics;
};
// The slot in last was hit or filled most recently, so 1 - last is the one to overwrite.
struct MetricsCache {
  MetricsSlot slots[2];
  int last = 0;
};
MetricsCache& Metrics() {
  static MetricsCache cache;
  return cache;
}

// The cache must not be empty, since erasing end() is undefined. A linear scan is enough for some
// thirty entries.
void EvictOldestFont(FontCache& cache) {
  auto oldest = cache.begin();
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->second.last_use < oldest->second.last_use) oldest = it;
  cache.erase(oldest);
}

void ReadGdiMetrics(HDC dc, const LOGFONTW& font, FontEntry& entry) {
  const HFONT gdi_font = CreateFontIndirectW(&font);
  if (!gdi_font) return;
  const HGDIOBJ old = SelectObject(dc, gdi_font);
  TEXTMETRICW tm{};
  if (old && GetTextMetricsW(dc, &tm)) {
    // The division is on integers: descent 4, height 20 and internal leading 3 give 4 - 2 - 3 =
    // -1.
    entry.offset = tm.tmDescent - tm.tmHeight / 8 - tm.tmInternalLeading;
    entry.widest = tm.tmMaxCharWidth;
  }
  // GDI does not free a font that is still selected into a device context, so the old one goes
  // back first.
  if (old) SelectObject(dc, old);
  DeleteObject(gdi_font);
}

}  // namespace

bool GdiplusStartupShared() {
  StartupState& s = Startup();
  scoped_lock_t hold(&s.lock);
  // A nonzero token marks a running session; a second call must not overwrite it, or the first
  // session could not be shut down.
  if (s.token != 0) return false;
  Gdiplus::GdiplusStartupInput input{};
  input.GdiplusVersion = 1;
  const GpStatus status = GdiplusStartup(&s.token, &input, nullptr);
  if (status != Gdiplus::Ok) {
    // Back to 0, so that IsGdiplusStarted reports false and a later call tries again.
    s.token = 0;
    LogPrintfA("%s: %s", "GDIPLUS::Initialize", GdiplusStatusName(status));
    return false;
  }
  ReplaceBrush(s.white, 0xFFFFFFFF);
  ReplaceBrush(s.black, 0xFF000000);
  return true;
}

void GdiplusShutdownShared() {
  StartupState& s = Startup();
  scoped_lock_t hold(&s.lock);
  if (s.white) GdipDeleteBrush(s.white);
  if (s.black) GdipDeleteBrush(s.black);
  s.white = s.black = nullptr;
  // Emptied while GDI+ still runs, because the deleters call into it. The caches are function
  // statics destroyed at exit, and by then they have nothing left to delete.
  Fonts().clear();
  ScratchBitmap() = Scratch{};
  Metrics() = MetricsCache{};
  // Makes a second call, or one without a successful start, harmless.
  if (s.token != 0) {
    GdiplusShutdown(s.token);
    s.token = 0;
  }
}

bool IsGdiplusStarted() { return Startup().token != 0; }
GpSolidFill* GdiplusWhiteBrush() { return Startup().white; }
GpSolidFill* GdiplusBlackBrush() { return Startup().black; }

const char* GdiplusStatusName(INT status) {
  // Indexed by the status value, so the order must follow the GDI+ status enumeration, from 0 (Ok)
  // to 21.
  static const char* const names[] = {"Ok",
                                      "Generic Error",
                                      "Invalid Parameter",
                                      "Out Of Memory",
                                      "Object Busy",
                                      "Insufficient Buffer",
                                      "Not Implemented",
                                      "Win32 Error",
                                      "Wrong State",
                                      "Aborted",
                                      "File Not Found",
                                      "Value Overflow",
                                      "Access Denied",
                                      "Unknown Image Format",
                                      "Font Family Not Found",
                                      "Font Style Not Found",
                                      "Not True Type Font",
                                      "Unsupported Gdiplus Version",
                                      "Gdiplus Not Initialized",
                                      "Property Not Found",
                                      "Property Not Supported",
                                      "Profile Not Found"};
  if (status < 0 || status >= static_cast<INT>(std::size(names))) return "Unknown Status";
  return names[status];
}

namespace device_fonts {

bool SameLogicalFont(const LOGFONTW& a, const LOGFONTW& b) {
  // The views end at the terminator, so leftover units behind a face name do not make equal fonts
  // differ, as a comparison of raw bytes would.
  return std::u16string_view(a.lfFaceName) == std::u16string_view(b.lfFaceName) && a.lfHeight == b.lfHeight &&
         a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement && a.lfOrientation == b.lfOrientation &&
         a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet && a.lfOutPrecision == b.lfOutPrecision &&
         a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
         a.lfPitchAndFamily == b.lfPitchAndFamily;
}

std::uint32_t LogicalFontHash(const LOGFONTW& font) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char16_t unit : std::u16string_view(font.lfFaceName)) {
    hash = (hash ^ (unit & 0xFFu)) * 16777619u;
    hash = (hash ^ (unit >> 8)) * 16777619u;
  }
  // Only part of the compared fields is mixed in. Fonts differing just in italic share a hash and
  // are told apart by SameLogicalFont; a field added here must also be compared there.
  return hash ^ static_cast<std::uint32_t>(font.lfHeight) ^ static_cast<std::uint32_t>(font.lfWeight) ^ font.lfQuality;
}

SharedGdiplusFont GetGdiplusFont(const LOGFONTW& font, std::int32_t* offset, std::int32_t* widest) {
  FontCache& cache = Fonts();
  // Evicting before the lookup keeps the entry used below from being the victim. The size test
  // comes before the insertion, so the cache can reach 33 entries.
  if (cache.size() > 32) EvictOldestFont(cache);
  // The key keeps the caller's height sign, so heights 20 and -20 get separate entries although
  // both create the same font.
  auto [it, inserted] = cache.try_emplace(font);
  FontEntry& entry = it->second;
  if (inserted) {
    LOGFONTW copy = font;
    // GDI reads a negative height as character height and a positive one as cell height, which
    // includes internal leading. Forcing the sign makes both forms mean character height.
    copy.lfHeight = -std::abs(copy.lfHeight);
    const HDC dc = GetDC(nullptr);
    GpFont* created = nullptr;
    if (GdipCreateFontFromLogfontW(dc, &copy, &created) == Gdiplus::Ok && created)
      entry.font = SharedGdiplusFont(created, [](GpFont* f) { GdipDeleteFont(f); });
    if (dc) {
      ReadGdiMetrics(dc, copy, entry);
      ReleaseDC(nullptr, dc);
    }
  }
  // Set on hits as well as on creation; this is what makes the eviction least recently used.
  entry.last_use = GetHighResolutionTime();
  if (offset) *offset = entry.offset;
  if (widest) *widest = entry.widest;
  return entry.font;
}

std::size_t GdiplusFontCacheSize() { return Fonts().size(); }

std::shared_ptr<GpBitmap> GetScratchBitmap(INT width, INT height) {
  Scratch& s = ScratchBitmap();
  if (!s.bitmap || s.width < width || s.height < height) {
    // Rounds up to a multiple of 4 and adds slack so that slightly larger requests need no new
    // bitmap: width 250 gives 252 + 32 = 284, while height 100 gives 132, raised to 256.
    const INT w = std::max((width + 3) / 4 * 4 + 32, 256);
    const INT h = std::max(height + 32, 256);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(w, h, 0, Gdiplus::PixelFormat16bppRGB565, nullptr, &bitmap) == Gdiplus::Ok && bitmap) {
      s.bitmap = std::shared_ptr<GpBitmap>(bitmap, [](GpBitmap* b) { GdipDisposeImage(b); });
      s.width = w;
      s.height = h;
    }
  }
  return s.bitmap;
}

void GetScratchBitmapSize(INT* width, INT* height) {
  *width = ScratchBitmap().width;
  *height = ScratchBitmap().height;
}

std::shared_ptr<const std::vector<std::uint8_t>> GetOutlineMetrics(const LOGFONTW& font) {
  LOGFONTW key = font;
  // Slots store the font with its height already negated, so the lookup must compare this key and
  // not the argument.
  key.lfHeight = -key.lfHeight;
  MetricsCache& cache = Metrics();
  // Tries the latest slot first; a hit in the other makes it the latest, so two alternating fonts
  // both stay cached.
  for (const int slot : {cache.last, 1 - cache.last}) {
    const MetricsSlot& s = cache.slots[slot];
    if (s.metrics && SameLogicalFont(s.font, key)) {
      cache.last = slot;
      return s.metrics;
    }
  }
  std::shared_ptr<const std::vector<std::uint8_t>> result;
  const HFONT gdi_font = CreateFontIndirectW(&key);
  const HWND window = tovrane::ShellGlobals().MainWindow;
  const HDC dc = GetDC(window);
  if (gdi_font && dc) {
    const HGDIOBJ old = SelectObject(dc, gdi_font);
    // With no buffer the call returns the size needed, which varies because the face's name
    // strings follow the structure.
    const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    if (size > 0) {
      auto bytes = std::make_shared<std::vector<std::uint8_t>>(size, 0);
      if (GetOutlineTextMetricsA(dc, size, reinterpret_cast<OUTLINETEXTMETRICA*>(bytes->data())) != 0) {
        // A slot is replaced only once the metrics are read. A failure leaves both slots alone and
        // is not remembered, so the next call asks GDI again.
        const int slot = 1 - cache.last;
        cache.slots[slot] = {key, bytes};
        cache.last = slot;
        result = bytes;
      }
    }
    if (old) SelectObject(dc, old);
  }
  if (dc) ReleaseDC(window, dc);
  if (gdi_font) DeleteObject(gdi_font);
  return result;
}

}  // namespace device_fonts
