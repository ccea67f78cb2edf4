// GDI+ start-up and shut-down, brushes, string formats and regions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/gdi/gdiplus_internal.h"

using namespace Gdiplus;

namespace {

// Keeps one process-wide count of GDI+ start-ups behind a mutex and implements the brush, string
// format and region handles. Ready() reads that count, and the functions that create an object
// from scratch or return a generic format fail with its status while the count is 0. New objects
// go out through Make, which hands them to the caller, who releases them with the matching delete
// function. The setters, getters and delete functions check just their arguments, not the start-up
// state. The two generic string formats are shared static objects marked permanent, so deleting
// one leaves it in place.
struct StartupState {
  std::mutex lock;
  int started = 0;  // outstanding successful start-ups
  // Starts at 1 because GdiplusShutdown ignores a token of 0.
  ULONG_PTR next_token = 1;
  Status forced = Ok;  // test control
};

// A function-local static is built on first use, under the language's own locking, so callers need
// no set-up order.
StartupState& TheStartup() {
  static StartupState state;
  return state;
}

// Takes ownership of object whatever the outcome: a null out deletes it, so callers can allocate
// first and return this result directly without leaking.
template <typename T>
Status Make(T** out, T* object) {
  if (!out) {
    delete object;
    return InvalidParameter;
  }
  *out = object;
  return Ok;
}

}  // namespace

namespace platform::gdiplus {

// The answer is a snapshot, since the lock is released on return. GdiplusStartup holds the same
// non-recursive mutex, so calling this from inside it would deadlock.
Status Ready() {
  StartupState& state = TheStartup();
  std::lock_guard guard(state.lock);
  return state.started > 0 ? Ok : GdiplusNotInitialized;
}

}  // namespace platform::gdiplus

namespace platform::test {

void SetGdiplusStartupStatus(Status status) {
  StartupState& state = TheStartup();
  std::lock_guard guard(state.lock);
  // Stays in force until set back to Ok. The start count is untouched, so Ready() keeps its
  // current answer.
  state.forced = status;
}

}  // namespace platform::test

using platform::gdiplus::Ready;

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
  // Without the background thread the caller expects hook functions back, and output is where they
  // are returned.
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  StartupState& state = TheStartup();
  std::lock_guard guard(state.lock);
  // Tested after the arguments, so a bad argument still reports its own error, and before any
  // write, so a forced failure leaves output, token and count as they were.
  if (state.forced != Ok) return state.forced;
  if (output) *output = GdiplusStartupOutput{nullptr, nullptr};
  // Start-ups nest: two calls give tokens 1 and 2 and a count of 2, and after one shutdown Ready()
  // still returns Ok.
  ++state.started;
  *token = state.next_token++;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  StartupState& state = TheStartup();
  std::lock_guard guard(state.lock);
  // The count stops at 0, so a surplus shutdown cannot push it negative and spoil the next
  // start-up.
  if (token != 0 && state.started > 0) --state.started;
}

// Memory from here must go back through GdipFree, as the pair wraps malloc and free.
void* GdipAlloc(std::size_t size) { return std::malloc(size); }
void GdipFree(void* memory) { std::free(memory); }

// ---- Brushes -----------------------------------------------------------------------------------
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  auto* fill = new GpSolidFill;
  fill->color = color;
  return Make(brush, fill);
}

GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color) {
  if (!brush || !color) return InvalidParameter;
  *color = brush->color;
  return Ok;
}

GpStatus GdipDeleteBrush(GpBrush* brush) {
  if (!brush) return InvalidParameter;
  // GpBrush has a virtual destructor, so deleting a solid fill through the base pointer is well
  // defined.
  delete brush;
  return Ok;
}

// The cast selects the GpBrush overload; without it this function would call itself without end.
GpStatus GdipDeleteBrush(GpSolidFill* brush) { return GdipDeleteBrush(static_cast<GpBrush*>(brush)); }

// ---- String formats ----------------------------------------------------------------------------
GpStatus GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  auto* created = new GpStringFormat;
  created->flags = flags;
  created->language = language;
  return Make(format, created);
}

GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  // Built once, on the first call made while GDI+ is started. All callers share this object, so a
  // setter used on it changes what the others see; clone it to get a private copy.
  static GpStringFormat typographic = [] {
    GpStringFormat f;
    f.flags = StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
    f.typographic = true;
    f.permanent = true;
    return f;
  }();
  if (!format) return InvalidParameter;
  *format = &typographic;
  return Ok;
}

GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  static GpStringFormat generic = [] {
    GpStringFormat f;
    f.permanent = true;
    return f;
  }();
  if (!format) return InvalidParameter;
  *format = &generic;
  return Ok;
}

GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone) {
  if (!format) return InvalidParameter;
  auto* copy = new GpStringFormat(*format);
  // The copy lives on the heap. If it kept the permanent mark of a generic format,
  // GdipDeleteStringFormat would skip it and it would leak.
  copy->permanent = false;
  return Make(clone, copy);
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format) {
  if (!format) return InvalidParameter;
  // Permanent formats have static storage and must not reach delete; the call still reports Ok.
  if (!format->permanent) delete format;
  return Ok;
}

GpStatus GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
  if (!format) return InvalidParameter;
  format->flags = flags;
  return Ok;
}

GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags) {
  if (!format || !flags) return InvalidParameter;
  *flags = format->flags;
  return Ok;
}

GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
  // The range test relies on the enum order near, center, far.
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
  format->align = align;
  return Ok;
}

GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
  format->line_align = align;
  return Ok;
}

GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, INT count, const CharacterRange* ranges) {
  if (!format || count < 0 || count > 32 || (count > 0 && !ranges)) return InvalidParameter;
  // Replaces the earlier list. A count of 0 is valid even with null ranges and clears it.
  format->ranges.assign(ranges, ranges + count);
  return Ok;
}

GpStatus GdipGetStringFormatMeasurableCharacterRangeCount(const GpStringFormat* format, INT* count) {
  if (!format || !count) return InvalidParameter;
  *count = static_cast<INT>(format->ranges.size());
  return Ok;
}

// ---- Regions -----------------------------------------------------------------------------------
GpStatus GdipCreateRegion(GpRegion** region) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  auto* created = new GpRegion;
  // A default GpRegion is empty, so covering everything has to be set explicitly.
  created->infinite = true;
  return Make(region, created);
}

GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!rect) return InvalidParameter;
  auto* created = new GpRegion;
  // A zero or negative size still succeeds and yields an empty region. The rectangles kept here
  // therefore have positive sizes.
  if (rect->Width > 0 && rect->Height > 0) created->rects.push_back(*rect);
  return Make(region, created);
}

GpStatus GdipCreateRegionRectI(const GpRect* rect, GpRegion** region) {
  if (!rect) return InvalidParameter;
  // REAL is a float, so coordinates beyond 16777216 in magnitude may be rounded.
  const RectF r{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y), static_cast<REAL>(rect->Width),
                static_cast<REAL>(rect->Height)};
  return GdipCreateRegionRect(&r, region);
}

GpStatus GdipDeleteRegion(GpRegion* region) {
  if (!region) return InvalidParameter;
  delete region;
  return Ok;
}

GpStatus GdipSetEmpty(GpRegion* region) {
  if (!region) return InvalidParameter;
  // Both parts must be reset: while infinite is set, the rectangle list is ignored.
  region->infinite = false;
  region->rects.clear();
  return Ok;
}

GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* empty) {
  if (!region || !graphics || !empty) return InvalidParameter;
  *empty = !region->infinite && region->rects.empty();
  return Ok;
}

GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* bounds) {
  if (!region || !graphics || !bounds) return InvalidParameter;
  if (region->infinite) {
    *bounds = RectF{-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f};
    return Ok;
  }
  if (region->rects.empty()) {
    *bounds = RectF{0, 0, 0, 0};
    return Ok;
  }
  // Starts from the first rectangle rather than from zero, which would pull the origin into the
  // bounds. Rectangles (10, 10, 5, 5) and (20, 0, 10, 4) give left 10, top 0, right 30, bottom 15,
  // so the result is (10, 0, 20, 15).
  REAL left = region->rects[0].X, top = region->rects[0].Y;
  REAL right = left + region->rects[0].Width, bottom = top + region->rects[0].Height;
  for (const RectF& r : region->rects) {
    left = std::min(left, r.X);
    top = std::min(top, r.Y);
    right = std::max(right, r.X + r.Width);
    bottom = std::max(bottom, r.Y + r.Height);
  }
  *bounds = RectF{left, top, right - left, bottom - top};
  return Ok;
}

GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* bounds) {
  // Checked here because the inner call receives the local f and could not notice a null bounds.
  if (!bounds) return InvalidParameter;
  RectF f{};
  if (const Status status = GdipGetRegionBounds(region, graphics, &f); status != Ok) return status;
  // Every pixel the region touches is inside the integer bounds.
  const INT left = static_cast<INT>(std::floor(f.X));
  // Edges are rounded, not the size: X 0.5 with width 2 spans 0.5 to 2.5, which becomes 0 to 3 and
  // a width of 3.
  const INT top = static_cast<INT>(std::floor(f.Y));
  const INT right = static_cast<INT>(std::ceil(f.X + f.Width));
  const INT bottom = static_cast<INT>(std::ceil(f.Y + f.Height));
  *bounds = Rect{left, top, right - left, bottom - top};
  return Ok;
}
