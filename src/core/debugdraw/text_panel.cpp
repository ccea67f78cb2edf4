// The overlay's text panel: its place in the draw list, the lines it collects and how it
// draws them.
#include <algorithm>
#include <climits>

#include "core/debugdraw/debug_overlay.h"
#include "core/graphic/saved_states.h"
#include "device/d3d/graphic_texture.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/ui/balloon.h"
#include "tlib/fonts/font_sets.h"

namespace tovrane::debugdraw {
namespace {

// Shows the suppliers' text as a block that grows upwards from the bottom of the view. Showing the
// panel puts it in the draw list; from then on each draw with suppliers gathers the lines afresh,
// sizes the box to their number and writes the text over it. The font is made by the first draw
// that needs it and kept until the panel is hidden or destroyed. The collected lines are borrowed
// pointers, so the suppliers' text must outlast the draw.
constexpr std::int32_t kPanelPriority = INT_MAX - 1;  // over the scene's 2D nodes, under the letterbox
constexpr int kLineSpacing = 14;
constexpr LONG kFontHeight = 13;
constexpr std::uint32_t kBoxColor = 0x80000000;  // half-transparent black
constexpr std::uint32_t kTextColor = 0xFF00FF00;
constexpr DWORD kBoxFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

static_assert(sizeof(text_draw_t::box_vertex_t) == 20, "the box vertex keeps FVF 0x44's 20 bytes");

const RECT& ViewRect() { return ShellGlobals().ScreenRect; }

}  // namespace

text_draw_t::text_draw_t(std::weak_ptr<draw::container_t> draw_list)
    : debugdraw::node_t(true), draw::node_t(kPanelPriority), draw_list_(std::move(draw_list)) {
  const RECT& view = ViewRect();
  // Direct3D 9 puts pixel centres at whole coordinates, so screen-space corners move by half a
  // pixel to cover whole pixels: a view from 0 to 1280 runs from -0.5 to 1279.5.
  const float left = static_cast<float>(view.left) - 0.5f, right = static_cast<float>(view.right) - 0.5f;
  const float top = static_cast<float>(view.top) - 0.5f, bottom = static_cast<float>(view.bottom) - 0.5f;
  box_[0] = {left, top, 0.0f, 1.0f, kBoxColor};
  box_[1] = {right, top, 0.0f, 1.0f, kBoxColor};
  box_[2] = {right, bottom, 0.0f, 1.0f, kBoxColor};
  box_[3] = {left, bottom, 0.0f, 1.0f, kBoxColor};
}

text_draw_t::~text_draw_t() { drop_font(); }

void text_draw_t::show() {
  // shared_from_this needs a shared owner, so the panel must be made through a shared pointer and
  // not shown from its own constructor.
  if (const std::shared_ptr<draw::container_t> list = draw_list_.lock()) list->add(shared_from_this());
}

void text_draw_t::hide() {
  if (const std::shared_ptr<draw::container_t> list = draw_list_.lock()) list->reset_entries_of(this);
  lines_.clear();
  drop_font();
}

void text_draw_t::add_supplier(const std::weak_ptr<supplier_t>& supplier) {
  // Expired entries are erased only here; collect_lines merely skips them. Duplicates are not
  // looked for, so a supplier added twice has its lines drawn twice.
  std::erase_if(suppliers_, [](const std::weak_ptr<supplier_t>& entry) { return entry.expired(); });
  suppliers_.push_back(supplier);
}

void text_draw_t::draw(const draw::state_t& /*state*/) {
  if (suppliers_.empty()) return;
  collect_lines();
  // The box goes first so that the text lies over it; if no font can be made, the box is drawn
  // without text.
  draw_box(lines_.size());
  if (!ensure_font()) return;
  const RECT& view = ViewRect();
  LONG y = view.bottom;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    y = view.bottom - kLineSpacing * static_cast<LONG>(k + 1);
    CBalloon::DrawLine(view.left + 1, y, lines_[k], font_);
  }
  panel_height_ = std::max<std::int32_t>(0, view.bottom - y);
}

void text_draw_t::collect_lines() {
  lines_.clear();
  for (const std::weak_ptr<supplier_t>& entry : suppliers_) {
    const std::shared_ptr<supplier_t> supplier = entry.lock();
    if (!supplier) continue;
    // A supplier must return null at some index or this loop never ends. A blank line is left out
    // but does not stop the loop.
    for (std::int32_t index = 0;; ++index) {
      const char16_t* const line = supplier->text(index);
      if (!line) break;
      if (*line) lines_.push_back(line);
    }
  }
}

void text_draw_t::draw_box(const std::size_t line_count) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  // For three lines and a bottom of 720 this gives 720 - 42 - 1.5 = 676.5, so the box begins one
  // pixel above the topmost line at 678.
  const float top = static_cast<float>(ViewRect().bottom - kLineSpacing * static_cast<LONG>(line_count)) - 1.5f;
  box_[0].y = box_[1].y = top;
  scoped_stage_texture_t stage(0);
  // The box's vertices carry a position and a colour but no texture coordinates, so no texture may
  // stay bound for this draw.
  stage.set(nullptr);
  const graphic::scoped_fvf_t fvf(kBoxFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, box_, sizeof(box_vertex_t));
}

bool text_draw_t::ensure_font() {
  if (font_) return true;
  FontDescription description{};
  // This is a copy, so the new height does not reach the interface font itself.
  description.logfont = GetInterfaceFont()->fonts[2].logfont;
  description.logfont.lfHeight = kFontHeight;
  description.flags = 0;
  description.scale = 1.0f;
  D3DFont* font = nullptr;
  if (FAILED(D3DFont::CreateShared(&font, description, 0))) {
    // font_ stays null after a failure, so the next draw tries again.
    if (font) font->Release();
    return false;
  }
  font_ = font;
  font_->default_colour = kTextColor;
  font_->pending_colour = 0;
  return true;
}

void text_draw_t::drop_font() {
  if (font_) font_->Release();
  // Clearing the pointer keeps the destructor from releasing the font a second time after hide.
  font_ = nullptr;
}

}  // namespace tovrane::debugdraw
