// Drawing balloons: frame tiles, tail, text lines with their shadow and soft pass.
#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "device/ui/balloon.h"

namespace {

using tovrane::D3DFloatRect;

// Draws a balloon as textured rectangles for the frame, tail and icon, with text going through the
// font. Draw marks the balloon as drawn, offers it to its callback, sets blending, shifts a copy
// of the box onto the screen and passes that copy to the frame, tail and text steps. DrawAll then
// picks up the listed balloons that are neither marked nor owner-drawn, so ClearDrawnFlags has to
// run before each frame's drawing. Tile size is the common unit for borders, text margin and icon.
void Blit(tovrane::D3DTexture* texture, float sl, float st, float sr, float sb, float dl, float dt, float dr,
          float db, std::uint32_t colour) {
  const D3DFloatRect source{sl, st, sr, sb};
  const D3DFloatRect destination{dl, dt, dr, db};
  tovrane::D3D_SetTexture(texture, &destination, &source, colour, 0.0f);
}

// Reads the given render states when built and writes them back when it goes out of scope. The
// array holds six entries, so a list may name at most six states. Sampler states are not covered
// and keep what was last set.
class SavedStates {
 public:
  SavedStates(IDirect3DDevice9* device, std::initializer_list<D3DRENDERSTATETYPE> states) : device_(device) {
    for (const D3DRENDERSTATETYPE s : states) {
      DWORD value = 0;
      device_->GetRenderState(s, &value);
      saved_[count_++] = {s, value};
    }
  }
  ~SavedStates() {
    for (int i = 0; i < count_; ++i) device_->SetRenderState(saved_[i].first, saved_[i].second);
  }

 private:
  IDirect3DDevice9* device_;
  std::pair<D3DRENDERSTATETYPE, DWORD> saved_[6];
  int count_ = 0;
};

void DrawTextLine(D3DFont* font, int x, int y, const std::u16string_view line, std::uint32_t colour) {
  const auto pass = [&](int px, int py, std::uint32_t c) {
    font->default_colour = c;
    font->pending_colour = 0;
    font->Draw(px, py, line.data(), line.data() + line.size());
  };
  // The black shadow sits one pixel right and down; black text skips it, since it would only
  // thicken the letters.
  if (colour != 0xFF000000u) pass(x + 1, y + 1, 0xFF000000u);
  pass(x, y, colour);
  // The extra pass at the same place has a quarter of the alpha: 0xFF40C0FF becomes 0x3F40C0FF.
  // Below alpha 4 the quarter would be 0, so the pass is skipped.
  if (colour >= 0x04000000u) pass(x, y, ((colour >> 26) << 24) | (colour & 0xFFFFFF));
}

}  // namespace

// Corners keep the tile size, edges stretch along one axis and the centre along both. With
// 16-pixel tiles and a box 100 wide, the middle column spans 16 to 84; a box under two tiles wide
// or high would turn the middle inside out.
void CBalloon::DrawFrame(const RECT& b) const {
  const float tw = static_cast<float>(TileWidth()), th = static_cast<float>(TileHeight());
  const float l = static_cast<float>(b.left), t = static_cast<float>(b.top);
  const float w = static_cast<float>(b.right - b.left), h = static_cast<float>(b.bottom - b.top);
  const auto tile = [&](int col, int row, float dl, float dt, float dr, float db) {
    Blit(frame, col * tw, row * th, (col + 1) * tw, (row + 1) * th, l + dl, t + dt, l + dr, t + db, tint);
  };
  tile(0, 0, 0, 0, tw, th);
  tile(2, 0, w - tw, 0, w, th);
  tile(2, 2, w - tw, h - th, w, h);
  tile(0, 2, 0, h - th, tw, h);
  tile(1, 0, tw, 0, w - tw, th);
  tile(1, 2, tw, h - th, w - tw, h);
  tile(0, 1, 0, th, tw, h - th);
  tile(2, 1, w - tw, th, w, h - th);
  tile(1, 1, tw, th, w - tw, h - th);
}

void CBalloon::DrawTail(const RECT& b) const {
  const float tw = static_cast<float>(TileWidth()), th = static_cast<float>(TileHeight());
  // Follows the anchor and not the shifted box, so the tail still points at the anchor when the
  // box has been moved on screen.
  const float left = static_cast<float>(anchor_x) - tw / 2;
  const bool up = (flags & kBalloonTailTop) || (!(flags & kBalloonTailBottom) && anchor_y < b.top);
  // The tail is two tiles high and overlaps the frame. With 16-pixel tiles and a box from 100 to
  // 200, it covers 83 to 115 upwards or 184 to 216 downwards.
  const float top = static_cast<float>(b.top) + (up ? -th - 1 : static_cast<float>(b.bottom - b.top) - th);
  const float sx = 3 * tw;
  // Swapping the source's top and bottom flips the one tail picture for the upward case.
  if (up)
    Blit(frame, sx, 2 * th, sx + tw, 0, left, top, left + tw, top + 2 * th, tint);
  else
    Blit(frame, sx, 0, sx + tw, 2 * th, left, top, left + tw, top + 2 * th, tint);
}

void CBalloon::DrawTexts(const RECT& b) const {
  const int tw = TileWidth(), th = TileHeight();
  const int x = b.left + (icon ? 5 : 1) * tw;
  int y = b.top + th;
  if (font && title) {
    // An empty title still takes up a line; only a null one leaves no gap.
    if (!title->empty()) DrawTextLine(font, x, y, *title, 0xFF40C0FFu);
    y += line_height;
  }
  if (font && body) {
    std::u16string_view rest(*body);
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find(u'\n'), rest.size());
      // Blank body lines are skipped without moving y, so they add no height.
      if (end > 0) {
        DrawTextLine(font, x, y, rest.substr(0, end), 0xFF000000u);
        y += line_height;
      }
      // The last line has no line feed after it, so the removal is capped at what is left;
      // removing more than the view holds is undefined.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  if (icon) {
    const float left = static_cast<float>(b.left + tw);
    // The icon is four tiles square and ends 1.4 tiles above the box's bottom: with 16-pixel tiles
    // its top is 22 + 64 = 86 pixels above it.
    const float top = static_cast<float>(b.bottom - static_cast<int>(th * 1.4) - 4 * th);
    const D3DFloatRect destination{left, top, left + 4.0f * tw, top + 4.0f * th};
    tovrane::D3D_SetTexture(icon, &destination, nullptr, 0xFFFFFFFF, 0.0f);
  }
}

int CBalloon::Draw(CBalloon* balloon) {
  // Set before anything can return, so DrawAll skips this balloon even when the callback draws it
  // or there is no device.
  balloon->flags |= kBalloonDrawn;
  // A nonzero answer to event 1 replaces the whole drawing, including the later event 2.
  if (balloon->callback && balloon->callback(balloon, 1, nullptr, balloon->user) != 0) return 1;
  IDirect3DDevice9* device = tovrane::GetD3DDevice();
  if (!device) return 1;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // A copy, so the shift lasts for this draw only and the stored box keeps its place.
  RECT b = balloon->box;
  if (!(balloon->flags & kBalloonNotMovedOnScreen)) {
    const RECT& screen = tovrane::ShellGlobals().ScreenRect;
    const auto shift = [&b](LONG dx, LONG dy) { b = {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}; };
    if (b.left < screen.left) shift(screen.left - b.left, 0);
    else if (b.right > screen.right) shift(screen.right - b.right, 0);
    if (b.top < screen.top) shift(0, screen.top - b.top);
    else if (b.bottom > screen.bottom) shift(0, screen.bottom - b.bottom);
  }
  if (!(balloon->flags & kBalloonNoFrame)) {
    balloon->DrawFrame(b);
    if (!balloon->tail_hidden) balloon->DrawTail(b);
  }
  const int x = b.left + (balloon->icon ? 5 : 1) * balloon->TileWidth();
  const int y = b.top + balloon->TileHeight();
  {
    // The scope ends before event 2, so the callback runs with the caller's depth and alpha-test
    // states, but with clamped addressing and the blending set above.
    const SavedStates saved(device, {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,
                                     D3DRS_ALPHAREF});
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // A negative value hides title, body and icon together; other values do not fade them.
    if (balloon->text_visibility >= 0.0) balloon->DrawTexts(b);
  }
  if (balloon->callback) {
    const POINT origin{x, y};
    balloon->callback(balloon, 2, &origin, balloon->user);
  }
  return 1;
}

void CBalloon::DrawAll() {
  if (List().empty()) return;
  IDirect3DDevice9* device = tovrane::GetD3DDevice();
  if (!device) return;
  const SavedStates saved(device, {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_ALPHATESTENABLE,
                                   D3DRS_ALPHAFUNC, D3DRS_ALPHAREF});
  // Draw sets its own depth and alpha-test states only around the texts, so these apply to the
  // frames and tails.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The copy fixes the walk before any callback runs, so changes to the list cannot upset the
  // iteration.
  const std::list<CBalloon*> copy = List();
  for (CBalloon* b : copy)
    if (!(b->flags & (kBalloonDrawn | kBalloonOwnerDrawn))) Draw(b);
}

void CBalloon::DrawLine(int x, int y, const WCHAR* text, D3DFont* font) {
  if (!text || !font) return;
  const WCHAR* end = text;
  while (*end) ++end;
  font->Draw(x, y, text, end);
}
