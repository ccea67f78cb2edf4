// The bokeh backdrop, its shared texture and its taps.
#include "gui/menu2/resources/bokeh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "tlib/releaser.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/test_controls.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace menu2 {
namespace {

// Draws a blurred copy of the back buffer over a rectangle of it. Draw clips the rectangle, has
// the shared state supply a render target, stretches the covered area into it and draws that back
// as nine shifted, alpha-weighted quads. The shared state is owned jointly by the living bokeh_t
// objects and found through a weak pointer, so its texture goes with the last of them. A device
// reset drops the texture and marks it dirty, and the next Draw makes it again.
constexpr int kSmallestTexture = 32;
constexpr int kFirstTexture = 512;

struct tap_t {
  float dx, dy;
  D3DCOLOR colour;
};

struct once_t {
  std::optional<bool> scissor;
  std::optional<std::array<tap_t, 9>> taps;
};

once_t& Once() {
  static once_t once;
  return once;
}

bool ScissorSupported() {
  // The answer is cached even when there is no application yet; that false then stays until
  // ResetBokeh.
  if (!Once().scissor) {
    const tovrane::D3DApplication* const app = tovrane::GetD3DApplication();
    Once().scissor = app && (app->caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
  }
  return *Once().scissor;
}

const std::array<tap_t, 9>& Taps() {
  if (!Once().taps) {
    // The scale is read at the first call only: at 2 the diagonal taps shift 2.5 pixels each way
    // and the axis taps 5. The centre tap goes first because its full alpha, at opacity 1, covers
    // what is there; the weaker ones blend over it.
    const float s = static_cast<float>(ScreenScale()), a = 1.25f * s, b = 2.5f * s;
    Once().taps = std::array<tap_t, 9>{{{0, 0, 0xffb2b2b2},
                                        {-a, -a, 0x3fffffff},
                                        {a, -a, 0x3fffffff},
                                        {-a, a, 0x3fffffff},
                                        {a, a, 0x3fffffff},
                                        {0, -b, 0x1fffffff},
                                        {0, b, 0x1fffffff},
                                        {-b, 0, 0x1fffffff},
                                        {b, 0, 0x1fffffff}}};
  }
  return *Once().taps;
}

struct vertex_t {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
// 16 bytes of position, 4 of colour, 8 of texture coordinates: order and size must match the
// vertex format set in Draw.
static_assert(sizeof(vertex_t) == 28);

}  // namespace

struct bokeh_t::shared_t : private tovrane::noncopyable {
  // The callback is registered with this object's address, so the object must not be copied and
  // must unregister before it dies.
  shared_t() { tovrane::D3DApplication::AddResetCallback(OnReset, this); }
  ~shared_t() { tovrane::D3DApplication::RemoveResetCallback(OnReset, this); }

  static void OnReset(int, int, void* user) {
    auto* const self = static_cast<shared_t*>(user);
    // Direct3D 9 cannot reset a device while default-pool textures are still held.
    self->texture.reset();
    self->dirty = 1;
    self->need[0] = self->need[1] = 0;
  }

  // Keeps a texture of at least the needed size; false when there is none.
  bool Upkeep(const int w, const int h, const D3DFORMAT format) {
    if (!dirty) {
      need[0] = std::max(need[0], w);
      need[1] = std::max(need[1], h);
      // A missing texture does not set dirty, so once every size has failed this object tries no
      // creation until a reset.
      if (texture && (static_cast<int>(texture->surface_width) < w || static_cast<int>(texture->surface_height) < h))
        dirty = 1;
    }
    if (dirty) {
      texture.reset();
      dirty = 0;
      need[0] = w;
      need[1] = h;
      // Doubles from 512 until the longer side fits, so 700 by 300 gives 1024. Each failed
      // creation then halves the size, down to 32, so the texture may be smaller than asked.
      int d = kFirstTexture;
      while (d < std::max(w, h)) d *= 2;
      for (; d >= kSmallestTexture; d /= 2) {
        tovrane::D3DTexture* made = nullptr;
        if (SUCCEEDED(tovrane::D3D_CreateTexture(&made, static_cast<UINT>(d), static_cast<UINT>(d),
                                                 D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT)) &&
            made) {
          made->SetFileName(u"Bokeh");
          texture = std::shared_ptr<tovrane::D3DTexture>(made, smart_ptr::releaser_t{});
          break;
        }
      }
    }
    return texture != nullptr;
  }

  std::shared_ptr<tovrane::D3DTexture> texture;
  std::uint8_t dirty = 1;
  std::int32_t need[2] = {0, 0};
};

namespace {

std::weak_ptr<bokeh_t::shared_t>& LiveShared() {
  static std::weak_ptr<bokeh_t::shared_t> live;
  return live;
}

}  // namespace

int BokehMargin() {
  const double s = ScreenScale();
  // The margin has to exceed the farthest tap shift, 2.5 times the scale. With scissoring the copy
  // grows by it and the overhang is cut off; without, the negative margin shrinks the copy so that
  // shifted quads stay inside the rectangle. Scale 1.1 gives 5 or -5 against a shift of 2.75.
  return ScissorSupported() ? static_cast<int>(std::ceil(4.0 * s)) : static_cast<int>(std::floor(-4.0 * s));
}

bokeh_t::bokeh_t() : shared_(LiveShared().lock()) {
  if (!shared_) {
    shared_ = std::make_shared<shared_t>();
    LiveShared() = shared_;
  }
}

bokeh_t::~bokeh_t() = default;

void bokeh_t::create(std::shared_ptr<CVirtual>& holder, const RECT& rect, const float alpha) {
  // An object of another type in the holder is replaced, which keeps the static cast below valid.
  if (!dynamic_cast<bokeh_t*>(holder.get())) holder = std::make_shared<bokeh_t>();
  static_cast<bokeh_t*>(holder.get())->Draw(rect, alpha);
}

void bokeh_t::Draw(const RECT& rect, const float alpha) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
  const std::shared_ptr<IDirect3DSurface9> back_holder(back, smart_ptr::releaser_t{});
  D3DSURFACE_DESC desc{};
  if (FAILED(back->GetDesc(&desc))) return;
  const LONG width = static_cast<LONG>(desc.Width), height = static_cast<LONG>(desc.Height);
  const RECT clamped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min(rect.right, width),
                     std::min(rect.bottom, height)};
  // Half the clipped size is what the texture is asked to offer; a rectangle under two pixels wide
  // or high comes to 0 and draws nothing.
  const int w = (clamped.right - clamped.left) / 2, h = (clamped.bottom - clamped.top) / 2;
  if (w <= 0 || h <= 0) return;
  if (!shared_->Upkeep(w, h, desc.Format)) return;
  tovrane::D3DTexture& texture = *shared_->texture;

  const int m = BokehMargin();
  const RECT source{std::max<LONG>(clamped.left - m, 0), std::max<LONG>(clamped.top - m, 0),
                    std::min<LONG>(clamped.right + m, width), std::min<LONG>(clamped.bottom + m, height)};
  // A negative margin can use up a small rectangle: 8 pixels less 4 on each side leaves none.
  if (source.right <= source.left || source.bottom <= source.top) return;
  const LONG texture_w = static_cast<LONG>(texture.surface_width), texture_h = static_cast<LONG>(texture.surface_height);
  // Copied one to one where the texture is large enough, else shrunk to fit. A 208 by 108 source
  // fills only that corner of a 512 texture, so u1 below is 208/512 = 0.40625.
  const RECT destination{0, 0, std::min(source.right - source.left, texture_w), std::min(source.bottom - source.top, texture_h)};
  IDirect3DSurface9* level = nullptr;
  if (!texture.Plain() || FAILED(texture.Plain()->GetSurfaceLevel(0, &level)) || !level) return;
  device->StretchRect(back, &source, level, &destination, D3DTEXF_LINEAR);
  level->Release();

  // Nine taps of one quad, 18 triangles in one draw.
  const float left = static_cast<float>(source.left) - 0.5f, top = static_cast<float>(source.top) - 0.5f;
  // The half-pixel shift lines texel centres up with pixel centres in Direct3D 9; without it
  // linear filtering would add a blur of its own.
  const float right = static_cast<float>(source.right) - 0.5f, bottom = static_cast<float>(source.bottom) - 0.5f;
  const float u1 = static_cast<float>(destination.right) / static_cast<float>(texture_w);
  const float v1 = static_cast<float>(destination.bottom) / static_cast<float>(texture_h);
  std::array<vertex_t, 54> vertices{};
  std::size_t n = 0;
  for (const tap_t& tap : Taps()) {
    // Opacity scales only the tap's weight: 63 at 0.5 gives 31.5, cut to 31.
    const int a = std::clamp(static_cast<int>(static_cast<float>(tap.colour >> 24) * alpha), 0, 255);
    const D3DCOLOR colour = (static_cast<D3DCOLOR>(a) << 24) | (tap.colour & 0x00FFFFFF);
    const vertex_t tl{left + tap.dx, top + tap.dy, 0, 1, colour, 0, 0};
    const vertex_t tr{right + tap.dx, top + tap.dy, 0, 1, colour, u1, 0};
    const vertex_t bl{left + tap.dx, bottom + tap.dy, 0, 1, colour, 0, v1};
    const vertex_t br{right + tap.dx, bottom + tap.dy, 0, 1, colour, u1, v1};
    for (const vertex_t& v : {tl, tr, br, br, bl, tl}) vertices[n++] = v;
  }

  const bool scissor = ScissorSupported();
  const texture_filter_holder_t filter(D3DTEXF_LINEAR);
  const hold_address_u_t address_u(D3DTADDRESS_CLAMP);
  const hold_address_v_t address_v(D3DTADDRESS_CLAMP);
  const hold_cull_mode_t cull(D3DCULL_NONE);
  const hold_lighting_t lighting;
  const hold_z_enable_t z_enable(FALSE);
  const hold_z_write_t z_write;
  const hold_z_func_t z_func(D3DCMP_ALWAYS);
  const hold_src_blend_t src_blend;
  const hold_dest_blend_t dest_blend(D3DBLEND_INVSRCALPHA);
  const hold_blend_op_t blend_op;
  const hold_alpha_blend_t alpha_blend;
  const hold_alpha_test_t alpha_test(FALSE);
  const hold_scissor_test_t scissor_test(scissor ? TRUE : FALSE);
  const hold_fvf_t fvf;
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  const hold_texture_t stage0;
  const HRESULT set = device->SetTexture(0, texture.texture);
  if (FAILED(set)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(set));
  std::optional<scissor_rect_holder_t> scissor_rect;
  if (scissor) {
    scissor_rect.emplace();
    // Clips to the asked rectangle, not the grown source, which trims both the margin and the tap
    // shifts.
    device->SetScissorRect(&clamped);
  }
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices.data(), sizeof(vertex_t));
}

namespace test {
tovrane::D3DTexture* BokehTexture() {
  // The returned pointer is borrowed: this local reference ends on return, so the texture lasts
  // only while a backdrop keeps it.
  const std::shared_ptr<bokeh_t::shared_t> live = LiveShared().lock();
  return live ? live->texture.get() : nullptr;
}
void ResetBokeh() { Once() = {}; }
}  // namespace test

}  // namespace menu2
