// The message window's line routine: a grey pass into the upper band, a coloured one below.
#include "script/scene/text/window_text.h"

#include <algorithm>
#include <string>

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/text_draw_scope.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"

namespace tovrane::script {

namespace {

constexpr std::uint32_t kCoverageColour = 0xFFC0C0C0u;
// Colour mark-up ignored and no icons: the upper band only needs the glyphs' coverage.
constexpr std::uint32_t kCoverageFlags = 0x300;
constexpr float kNoOffset[1][2] = {{0.0f, 0.0f}};

// The alpha reference at 1 for the text, put back afterwards.
class AlphaRefScope {
 public:
  AlphaRefScope() : device_(GetD3DDevice()) {
    if (!device_) return;
    device_->GetRenderState(D3DRS_ALPHAREF, &kept_);
    device_->SetRenderState(D3DRS_ALPHAREF, 1);
  }
  ~AlphaRefScope() {
    if (device_) device_->SetRenderState(D3DRS_ALPHAREF, kept_);
  }
  AlphaRefScope(const AlphaRefScope&) = delete;
  AlphaRefScope& operator=(const AlphaRefScope&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  DWORD kept_ = 0;
};

}  // namespace

struct WindowTextScope::Shared {
  // Destroyed in reverse: the batch draws what is pending before the alpha reference goes back.
  AlphaRefScope alpha_ref;
  device_fonts::TextDrawScope text{D3DFont::Device()};
};

namespace {
thread_local WindowTextScope::Shared* open_scope = nullptr;
}  // namespace

WindowTextScope::WindowTextScope() {
  if (open_scope) return;
  owned_ = std::make_unique<Shared>();
  open_scope = owned_.get();
}

WindowTextScope::~WindowTextScope() {
  if (owned_) open_scope = nullptr;
}

std::int32_t window_text_band_height(const MessageWindow& w) {
  // Frame top is the name position's y, text top the first text line's.
  return pixel_sum(LogicalScreenHeight, -std::int64_t{std::min(w.point[1].y, w.point[2].y)});
}

void draw_window_text(const std::int32_t x, const std::int32_t y, D3DFont* font, const std::uint32_t colour,
                      std::uint32_t* const carried, const char16_t* const text, std::int32_t length) {
  if (current_message_window().point[2].y == 0) message_window_create_frame();
  if (!font) font = current_message_window().font.get();
  if (!font || !font->Shared() || !text) return;
  if (length < 0) length = static_cast<std::int32_t>(std::char_traits<char16_t>::length(text));
  const char16_t* const end = text + length;
  // Nothing is drawn between the passes: their quads go to the device together (with those of
  // the other runs of the line, when its layout opened a scope).
  const WindowTextScope scope;
  device_fonts::TextDrawScope& passes = open_scope->text;
  D3DFont::SSharedObject& shared = *font->Shared();
  std::uint32_t pending = 0, current = 0;
  D3DFont::Draw(shared, x, y, kNoOffset, 1, text, end, font->scale_x, font->scale_y,
                font->DrawFlags() | kCoverageFlags, kCoverageColour, &pending, &current, font->user_icon, &passes);
  pending = carried ? *carried : 0;
  current = 0;
  D3DFont::Draw(shared, x, pixel_sum(y, window_text_band_height(current_message_window())), kNoOffset, 1, text, end, font->scale_x, font->scale_y,
                font->DrawFlags(), colour, &pending, &current, font->user_icon, &passes);
  if (carried) *carried = current;
  // The quads of a later run that meet these go to the device after them, as if this run had
  // been drawn alone.
  if (passes.TargetResult() == S_OK) passes.Batch().EndDraw();
}

}  // namespace tovrane::script
