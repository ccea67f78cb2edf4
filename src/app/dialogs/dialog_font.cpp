// Dialog fonts that follow the monitor's DPI.
#include "app/dialogs/dialog_font.h"

#include <cmath>

#include "platform/windows/window.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::shell {

float GetWindowDpiScale(HWND window) {
  HWND top = window;
  while (top && (GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD)) {
    const HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
  }
  return tovrane::sys::GetWindowDpiScale(top).y;
}

struct scaled_font_t::record_t {
  FontDescription description;
  HFONT font = nullptr;
  float scale = 1.0f;
  HWND window = nullptr;
  bool children = false;
  LOGFONTW made{};
  HFONT previous = nullptr;  // the font the last make_font replaced, deleted once sent
};

scaled_font_t::scaled_font_t() = default;
scaled_font_t::~scaled_font_t() { detach(); }

namespace {
void DropPrevious(HFONT& previous) {
  if (previous) DeleteObject(previous);
  previous = nullptr;
}
}  // namespace

// The font rule: a scale that is not a number counts as 1, the description's factor applies
// when above 0, and a scale other than 1 truncates the height. The old font stays in the
// record's `previous` until the new one has been sent.
bool scaled_font_t::make_font(record_t& record, float scale) {
  if (std::isnan(scale)) scale = 1.0f;
  float factor = scale;
  if (record.description.scale > 0.0f) factor *= record.description.scale;
  LOGFONTW logfont = record.description.logfont;
  if (factor != 1.0f) logfont.lfHeight = static_cast<LONG>(std::trunc(logfont.lfHeight * factor));
  const HFONT font = CreateFontIndirectW(&logfont);
  if (!font) return false;
  record.previous = record.font;
  record.font = font;
  record.scale = scale;
  record.made = logfont;
  return true;
}

void scaled_font_t::send(const record_t& record, HFONT font, BOOL redraw) const {
  if (!record.window || !IsWindow(record.window)) return;
  SendMessageW(record.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
  if (!record.children) return;
  struct Sending {
    HFONT font;
    BOOL redraw;
  } sending{font, redraw};
  EnumChildWindows(
      record.window,
      [](HWND child, LPARAM data) {
        const auto* s = reinterpret_cast<const Sending*>(data);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), s->redraw);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&sending));
}

bool scaled_font_t::attach(HWND window, const FontDescription& description, bool apply_to_children) {
  auto record = std::make_unique<record_t>();
  record->description = description;
  if (record->description.logfont.lfQuality == ANTIALIASED_QUALITY) record->description.logfont.lfQuality = CLEARTYPE_QUALITY;
  record->window = window;
  record->children = apply_to_children;
  if (!make_font(*record, window ? GetWindowDpiScale(window) : 1.0f)) return false;
  send(*record, record->font, FALSE);
  if (record_ && record_->font) DeleteObject(record_->font);
  record_ = std::move(record);
  return true;
}

bool scaled_font_t::rescale(WPARAM dpi_word, BOOL redraw, bool force) {
  if (!record_) return false;
  const float scale = dpi_word >= 0x10000 ? static_cast<float>(HIWORD(static_cast<DWORD>(dpi_word))) / 96.0f
                     : record_->window     ? GetWindowDpiScale(record_->window)
                                           : 1.0f;
  const bool in_use = record_->window &&
                      reinterpret_cast<HFONT>(SendMessageW(record_->window, WM_GETFONT, 0, 0)) == record_->font;
  if (!force && scale == record_->scale && in_use) return false;
  if (!make_font(*record_, scale)) return false;
  send(*record_, record_->font, redraw);
  DropPrevious(record_->previous);
  return true;
}

void scaled_font_t::detach() {
  if (!record_) return;
  send(*record_, nullptr, FALSE);
  if (record_->font) DeleteObject(record_->font);
  record_.reset();
}

HFONT scaled_font_t::font() const { return record_ ? record_->font : nullptr; }
float scaled_font_t::scale() const { return record_ ? record_->scale : 1.0f; }
const LOGFONTW* scaled_font_t::logfont() const { return record_ ? &record_->made : nullptr; }

}  // namespace tovrane::shell
