// Device contexts and font objects: creation, selection and deletion. A DC only remembers
// its window, its selected font, the colours it was told to paint text with and, for one made
// to paint a window, the surface GDI+ draws into; nothing is drawn through GDI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/gdi/brushes.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/paint_objects.h"
#include "platform/gdi/regions.h"
#include "platform/windows/window.h"

namespace platform::gdi {

namespace {

// Also the height EmForHeight falls back on when a LOGFONT gives 0.
constexpr LONG kDefaultCellHeight = 16;

struct DcObject {
  // Null for a memory DC; GetDeviceCaps then uses the system DPI.
  HWND window = nullptr;
  // Not owned: the DC holds one count in the font's selections, which keeps DeleteObject from
  // freeing it.
  FontObject* font = nullptr;
  DcColours colours;
  std::optional<DcSurface> surface;
};

// The single lock guards both sets, the fields of each DC and the selection counts of the fonts. A
// handle is an object's address, valid only while it is in its set.
struct Objects {
  std::mutex lock;
  std::unordered_set<const void*> fonts;
  std::unordered_set<const void*> dcs;
};

// Built on first use, so there is no dependence on the order in which static objects are
// initialised.
Objects& TheObjects() {
  static Objects objects;
  return objects;
}

// The stock font every DC starts with; released at exit so the font engine can finish.
FontObject* SystemFont() {
  static FontObject font = [] {
    FontObject object;
    // A positive height means the whole cell, ascent plus descent, not the em size; see
    // EmForHeight.
    object.logfont.lfHeight = kDefaultCellHeight;
    object.logfont.lfWeight = FW_NORMAL;
    object.logfont.lfCharSet = DEFAULT_CHARSET;
    object.face = TypefaceFor(object.logfont);
    // This font never enters the fonts set, so each handle check has to compare against it
    // separately.
    object.stock = true;
    return object;
  }();
  return &font;
}

// The caller must already hold the lock; the mutex is not recursive, so it is not taken here.
// Membership is tested before the cast, which means a stale or foreign handle yields null without
// being dereferenced.
DcObject* AsDc(HDC dc) {
  Objects& objects = TheObjects();
  return objects.dcs.count(dc) ? reinterpret_cast<DcObject*>(dc) : nullptr;
}

HDC NewDc(HWND window, std::optional<DcSurface> surface = std::nullopt) {
  // Fetched before locking, so the first call resolves the typeface without holding up other
  // threads.
  FontObject* const system = SystemFont();
  auto* dc = new DcObject{window, system, {}, surface};
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  // Every DC counts as one selection of its current font, from creation until FreeDc.
  ++system->selections;
  objects.dcs.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

BOOL FreeDc(HDC handle) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  DcObject* const dc = AsDc(handle);
  if (!dc) return FALSE;
  // Gives up the DC's hold on its font. A font still selected when its DC goes away can be deleted
  // afterwards.
  --dc->font->selections;
  objects.dcs.erase(dc);
  delete dc;
  return TRUE;
}

}  // namespace

// Copies all the colours under one lock, so the caller gets a consistent set. For an invalid DC
// the output is left untouched.
bool ColoursOf(HDC handle, DcColours& colours) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  const DcObject* const dc = AsDc(handle);
  if (dc) colours = dc->colours;
  return dc != nullptr;
}

HDC NewSurfaceDc(HWND window, const DcSurface& surface) { return NewDc(window, surface); }

// False both for an invalid DC and for one without a surface; the output is written only on
// success.
bool SurfaceOf(HDC handle, DcSurface& surface) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  const DcObject* const dc = AsDc(handle);
  if (!dc || !dc->surface) return false;
  surface = *dc->surface;
  return true;
}

// Replaces one of a DC's colours or its mode; `invalid` for an invalid DC.
template <class T>
T SwapDcValue(HDC handle, T DcColours::*field, T value, T invalid) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  DcObject* const dc = AsDc(handle);
  if (!dc) return invalid;
  // Reading the old value and storing the new one happen under one lock, so two threads cannot
  // both get the same previous value.
  return std::exchange(dc->colours.*field, value);
}
// Takes no lock itself because ColoursOf does; locking here as well would deadlock.
template <class T>
T DcValue(HDC handle, T DcColours::*field, T invalid) {
  DcColours colours;
  return ColoursOf(handle, colours) ? colours.*field : invalid;
}

// The optional separates two cases: empty means an invalid DC, while a null window inside it means
// a valid DC without a window.
std::optional<HWND> WindowOf(HDC handle) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  const DcObject* const dc = AsDc(handle);
  return dc ? std::optional<HWND>(dc->window) : std::nullopt;
}

const FontObject* SelectedFont(HDC handle) {
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  const DcObject* const dc = AsDc(handle);
  return dc ? dc->font : nullptr;
}

const FontObject* FontOf(HFONT handle) {
  // A null handle stands for the system font, so callers that must reject null, such as
  // GetObjectW, test for it first.
  if (!handle) return SystemFont();
  Objects& objects = TheObjects();
  std::lock_guard guard(objects.lock);
  if (handle == reinterpret_cast<HFONT>(SystemFont())) return SystemFont();
  return objects.fonts.count(handle) ? reinterpret_cast<const FontObject*>(handle) : nullptr;
}

std::u16string FaceName(const LOGFONTW& logfont) {
  // The search is bounded by LF_FACESIZE, so a name that fills the array without a terminator is
  // still read correctly.
  const WCHAR* const end = std::find(logfont.lfFaceName, logfont.lfFaceName + LF_FACESIZE, u'\0');
  return std::u16string(logfont.lfFaceName, end);
}

std::shared_ptr<const fonts::Typeface> TypefaceFor(const LOGFONTW& logfont) {
  fonts::TypefaceRequest request;
  request.family = FaceName(logfont);
  // FW_DONTCARE is 0, which is no usable weight, so it becomes normal.
  request.weight = logfont.lfWeight == FW_DONTCARE ? FW_NORMAL : logfont.lfWeight;
  request.italic = logfont.lfItalic != 0;
  request.charset = logfont.lfCharSet;
  return fonts::Resolve(request);
}

// Turns a LOGFONT height into an em size. A negative height is the em size itself: -16 gives 16. A
// positive one is the cell height and is scaled by the face's proportions: height 20 with 2048
// units per em and ascent plus descent of 2560 gives 20 * 2048 / 2560 = 16.
float EmForHeight(const fonts::FaceMetrics& metrics, LONG height) {
  // Negated as a double because the lowest LONG has no positive counterpart.
  if (height < 0) return static_cast<float>(-static_cast<double>(height));
  const LONG cell = height == 0 ? kDefaultCellHeight : height;
  // At least 1, so a face that reports no ascent and descent cannot cause a division by zero.
  const int design_cell = std::max(1, metrics.ascent + metrics.descent);
  return static_cast<float>(static_cast<double>(cell) * metrics.units_per_em / design_cell);
}

}  // namespace platform::gdi

using platform::gdi::FontObject;

// Each call makes a new DC, which lives until ReleaseDC or DeleteDC; both end in FreeDc.
HDC GetDC(HWND window) { return platform::gdi::NewDc(window); }

int ReleaseDC(HWND, HDC dc) { return platform::gdi::FreeDc(dc) ? 1 : 0; }

// The source DC is ignored: the new one starts with the system font and default colours.
HDC CreateCompatibleDC(HDC) { return platform::gdi::NewDc(nullptr); }

int GetDeviceCaps(HDC dc, int index) {
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  const std::optional<HWND> window = platform::gdi::WindowOf(dc);
  if (!window) return 0;
  const UINT dpi = *window ? GetDpiForWindow(*window) : GetDpiForSystem();
  // A window DPI of 0 falls back to the system's, so a valid DC does not report 0 merely because
  // its window lookup failed.
  return static_cast<int>(dpi ? dpi : GetDpiForSystem());
}

BOOL DeleteDC(HDC dc) { return platform::gdi::FreeDc(dc); }

HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
  if (!logfont) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* font = new FontObject;
  font->logfont = *logfont;
  // Resolved before the lock is taken; the font becomes a valid handle only once it is complete
  // and inserted.
  font->face = platform::gdi::TypefaceFor(*logfont);
  auto& objects = platform::gdi::TheObjects();
  std::lock_guard guard(objects.lock);
  objects.fonts.insert(font);
  return reinterpret_cast<HFONT>(font);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto& objects = platform::gdi::TheObjects();
  std::lock_guard guard(objects.lock);
  auto* const dc = platform::gdi::AsDc(handle);
  FontObject* const system = platform::gdi::SystemFont();
  // Only fonts can be selected; brushes, bitmaps and null fail as invalid handles.
  const bool known = objects.fonts.count(object) || object == reinterpret_cast<HGDIOBJ>(system);
  if (!dc || !known) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* const font = reinterpret_cast<FontObject*>(object);
  FontObject* const previous = dc->font;
  // Both counts change under the lock that DeleteObject checks them with. Selecting the font
  // already in use takes one off and adds one, leaving its count unchanged.
  --previous->selections;
  ++font->selections;
  dc->font = font;
  return reinterpret_cast<HGDIOBJ>(previous);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  // The mask clears the high byte, so a stored colour can never equal CLR_INVALID, the failure
  // result.
  return platform::gdi::SwapDcValue(dc, &platform::gdi::DcColours::text, colour & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return platform::gdi::DcValue(dc, &platform::gdi::DcColours::text, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return platform::gdi::SwapDcValue(dc, &platform::gdi::DcColours::background, colour & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return platform::gdi::DcValue(dc, &platform::gdi::DcColours::background, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  // 0 is the failure result and neither valid mode has that value, so the previous mode returned
  // on success cannot be mistaken for it.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return platform::gdi::SwapDcValue(dc, &platform::gdi::DcColours::mode, mode, 0);
}
int GetBkMode(HDC dc) { return platform::gdi::DcValue(dc, &platform::gdi::DcColours::mode, 0); }

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  const FontObject* const font = object ? platform::gdi::FontOf(reinterpret_cast<HFONT>(object)) : nullptr;
  if (!font || size <= 0 || !out) return 0;
  // A smaller buffer gets only the leading part of the LOGFONTW, and the return value tells how
  // much was copied.
  const int bytes = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
  std::memcpy(out, &font->logfont, static_cast<std::size_t>(bytes));
  return bytes;
}

BOOL DeleteObject(HGDIOBJ object) {
  // A nonzero result means the object was a region and settles the matter: positive for deleted,
  // negative for refused. Only 0 lets the search go on to the other kinds.
  if (const int region = platform::gdi::DeleteRegionObject(object); region != 0) return region > 0 ? TRUE : FALSE;
  if (platform::gdi::DeleteBrushObject(object) || platform::gdi::DeleteBitmapObject(object)) return TRUE;
  auto& objects = platform::gdi::TheObjects();
  std::lock_guard guard(objects.lock);
  if (object == reinterpret_cast<HGDIOBJ>(platform::gdi::SystemFont())) return TRUE;  // stock objects stay
  if (!objects.fonts.count(object)) return FALSE;
  auto* const font = reinterpret_cast<FontObject*>(object);
  // A font selected into two DCs has a count of 2 and survives until both have selected another
  // font or been freed.
  if (font->selections > 0) return FALSE;
  objects.fonts.erase(object);
  delete font;
  return TRUE;
}

