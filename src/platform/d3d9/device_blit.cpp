// The device's copies and fills: UpdateSurface and UpdateTexture (system memory to device
// memory, dirty regions only), GetRenderTargetData, StretchRect with point or linear
// filtering, ColorFill, and Clear of colour, depth and stencil with rectangles (recorded among
// the draws inside a scene where the rasteriser can carry it out).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/copy.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/draw_setup.h"
#include "platform/d3d9/format.h"

namespace platform::d3d9 {
namespace {

Surface* Ours(IDirect3DSurface9* surface) { return dynamic_cast<Surface*>(surface); }

RECT Whole(const D3DSURFACE_DESC& d) { return {0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)}; }

// Copies the dirty part (level-0 rectangle r) of one level; levels are matched by size.
void CopyLevel(Surface* source, Surface* dest, const RECT& r, UINT level) {
  const SurfaceView s = source->view();
  const SurfaceView d = dest->view();
  RECT lr{r.left >> level, r.top >> level, (r.right + (1 << level) - 1) >> level, (r.bottom + (1 << level) - 1) >> level};
  RECT clipped;
  if (!Intersect(lr, RECT{0, 0, static_cast<LONG>(d.width), static_cast<LONG>(d.height)}, clipped)) return;
  CopyRect(s, clipped, d, clipped, CopyFilter::kPoint);
}

// Finds the source level whose size equals the destination's top level.
template <class Getter>
bool MatchLevels(Getter level_of, UINT source_levels, UINT dest_width, UINT dest_height, UINT& first) {
  for (UINT i = 0; i < source_levels; ++i) {
    const D3DSURFACE_DESC& d = level_of(i)->desc();
    if (d.Width == dest_width && d.Height == dest_height) {
      first = i;
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                              const POINT* dest_point) {
  pending_.Flush();  // the copy or fill comes after the draws made so far
  const std::lock_guard lock(mutex_);
  Surface* s = Ours(source);
  Surface* d = Ours(dest);
  if (!s || !d || s->pool() != D3DPOOL_SYSTEMMEM || d->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (s->desc().Format != d->desc().Format || IsDepthFormat(s->desc().Format)) return D3DERR_INVALIDCALL;
  RECT sr;
  if (!ValidRect(source_rect, s->desc().Width, s->desc().Height, sr)) return D3DERR_INVALIDCALL;
  const POINT at = dest_point ? *dest_point : POINT{0, 0};
  const RECT dr{at.x, at.y, at.x + (sr.right - sr.left), at.y + (sr.bottom - sr.top)};
  RECT check;
  if (!ValidRect(&dr, d->desc().Width, d->desc().Height, check)) return D3DERR_INVALIDCALL;
  CopyRect(s->view(), sr, d->view(), dr, CopyFilter::kPoint);
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
  pending_.Flush();  // the copy or fill comes after the draws made so far
  const std::lock_guard lock(mutex_);
  auto* s2 = dynamic_cast<Texture*>(source);
  auto* d2 = dynamic_cast<Texture*>(dest);
  auto* sc = dynamic_cast<CubeTexture*>(source);
  auto* dc = dynamic_cast<CubeTexture*>(dest);
  if (s2 && d2) {
    if (s2->pool() != D3DPOOL_SYSTEMMEM || d2->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (s2->level(0)->desc().Format != d2->level(0)->desc().Format) return D3DERR_INVALIDCALL;
    UINT first = 0;
    const D3DSURFACE_DESC& top = d2->level(0)->desc();
    if (!MatchLevels([&](UINT i) { return s2->level(i); }, s2->GetLevelCount(), top.Width, top.Height, first) ||
        s2->GetLevelCount() - first < d2->GetLevelCount())
      return D3DERR_INVALIDCALL;
    if (!s2->dirty().dirty) return D3D_OK;
    const RECT r = s2->dirty().rect;
    const UINT shift = first;  // dirty rectangles are in the source's top-level pixels
    const RECT scaled{r.left >> shift, r.top >> shift, (r.right + (1 << shift) - 1) >> shift,
                      (r.bottom + (1 << shift) - 1) >> shift};
    for (UINT level = 0; level < d2->GetLevelCount(); ++level) CopyLevel(s2->level(first + level), d2->level(level), scaled, level);
    s2->dirty().Clear();
    return D3D_OK;
  }
  if (sc && dc) {
    if (sc->pool() != D3DPOOL_SYSTEMMEM || dc->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (sc->level(0, 0)->desc().Format != dc->level(0, 0)->desc().Format) return D3DERR_INVALIDCALL;
    UINT first = 0;
    const D3DSURFACE_DESC& top = dc->level(0, 0)->desc();
    if (!MatchLevels([&](UINT i) { return sc->level(0, i); }, sc->GetLevelCount(), top.Width, top.Height, first) ||
        sc->GetLevelCount() - first < dc->GetLevelCount())
      return D3DERR_INVALIDCALL;
    for (UINT face = 0; face < 6; ++face) {
      if (!sc->dirty(face).dirty) continue;
      const RECT r = sc->dirty(face).rect;
      const RECT scaled{r.left >> first, r.top >> first, (r.right + (1 << first) - 1) >> first,
                        (r.bottom + (1 << first) - 1) >> first};
      for (UINT level = 0; level < dc->GetLevelCount(); ++level)
        CopyLevel(sc->level(face, first + level), dc->level(face, level), scaled, level);
      sc->dirty(face).Clear();
    }
    return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) {
  pending_.Flush();  // the copy or fill comes after the draws made so far
  const std::lock_guard lock(mutex_);
  Surface* s = Ours(render_target);
  Surface* d = Ours(dest);
  if (!s || !d || !(s->desc().Usage & D3DUSAGE_RENDERTARGET) || d->pool() != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if (s->desc().Format != d->desc().Format || s->desc().Width != d->desc().Width ||
      s->desc().Height != d->desc().Height)
    return D3DERR_INVALIDCALL;
  CopyRect(s->view(), Whole(s->desc()), d->view(), Whole(d->desc()), CopyFilter::kPoint);
  return D3D_OK;
}

// Inside a scene, a point-sampled copy out of a 32-bit colour surface into a 16- or 32-bit
// texture level is recorded among the draws (the save picture's shrink of the frame): present
// still takes the frame's rows as the draws finish them. False when it is not recorded.
bool Device::RecordPointCopy(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                             const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
  if (StretchRectFails() || (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT)) return false;
  raster::PointCopyCall copy;
  {
    const std::lock_guard lock(mutex_);
    Surface* s = Ours(source);
    Surface* d = Ours(dest);
    if (!state_.in_scene || !s || !d || s == d || s->pool() != D3DPOOL_DEFAULT || d->pool() != D3DPOOL_DEFAULT ||
        !(d->desc().Usage & D3DUSAGE_RENDERTARGET))
      return false;
    RECT sr, dr;
    if (!ValidRect(source_rect, s->desc().Width, s->desc().Height, sr) ||
        !ValidRect(dest_rect, d->desc().Width, d->desc().Height, dr) || !PointCopyOf(s->view(), sr, d->view(), dr, copy))
      return false;
    // Into a render target that is not a texture (the frame's own back buffer): each row from
    // the source row of its own number into 32-bit pixels, so that the bands drawing the frame
    // write their own rows.
    if (!d->is_texture_level() && !(copy.inPlace && copy.destBytes == 4)) return false;
  }
  IUnknown* uses[2] = {source, dest};
  pending_.AddCopy(copy, uses, 2);
  return true;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                            const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
  if (RecordPointCopy(source, source_rect, dest, dest_rect, filter)) return D3D_OK;
  pending_.Flush();  // the copy or fill comes after the draws made so far
  if (StretchRectFails()) return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  Surface* s = Ours(source);
  Surface* d = Ours(dest);
  if (!s || !d || s == d || s->pool() != D3DPOOL_DEFAULT || d->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  // The destination must be a render target or a plain surface, not a texture level of a
  // non-render-target texture.
  if (d->is_texture_level() && !(d->desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  RECT sr, dr;
  if (!ValidRect(source_rect, s->desc().Width, s->desc().Height, sr) ||
      !ValidRect(dest_rect, d->desc().Width, d->desc().Height, dr))
    return D3DERR_INVALIDCALL;
  const bool depth = IsDepthFormat(s->desc().Format) || IsDepthFormat(d->desc().Format);
  if (depth && (source_rect || dest_rect || s->desc().Format != d->desc().Format ||
                s->desc().Width != d->desc().Width || s->desc().Height != d->desc().Height || state_.in_scene))
    return D3DERR_INVALIDCALL;
  const CopyFilter how = filter == D3DTEXF_LINEAR ? CopyFilter::kLinear : CopyFilter::kPoint;
  return CopyRect(s->view(), sr, d->view(), dr, how) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  RECT r;
  {
    const std::lock_guard lock(mutex_);
    Surface* s = Ours(surface);
    if (!s || s->pool() != D3DPOOL_DEFAULT || !IsColorFormat(s->desc().Format)) return D3DERR_INVALIDCALL;
    if (s->is_texture_level() && !(s->desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if (!ValidRect(rect, s->desc().Width, s->desc().Height, r)) return D3DERR_INVALIDCALL;
    // Inside a scene a fill of a target the rasteriser draws in place is recorded among the
    // draws, as a clear is (a page of text starts so): the frame's bands fill it, not the caller
    // alone.
    if (RecordClear(surface, {r}, D3DCLEAR_TARGET, color, 0.0f, 0)) return D3D_OK;
  }
  pending_.Flush();  // the copy or fill comes after the draws made so far
  const std::lock_guard lock(mutex_);
  Surface* s = Ours(surface);
  if (!s) return D3DERR_INVALIDCALL;
  FillRect(s->view(), r, color);
  return D3D_OK;
}

std::vector<RECT> ClearParts(const DeviceState& state, DWORD count, const D3DRECT* rects) {
  const D3DVIEWPORT9& vp = state.viewport;
  RECT area{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
            static_cast<LONG>(vp.Y + vp.Height)};
  std::vector<RECT> parts;
  if (state.render_states[D3DRS_SCISSORTESTENABLE] && !Intersect(area, state.scissor, area)) return parts;
  if (count == 0 || !rects) {
    parts.push_back(area);
  } else {
    for (DWORD i = 0; i < count; ++i) {
      RECT clipped;
      if (Intersect(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, area, clipped)) parts.push_back(clipped);
    }
  }
  return parts;
}

namespace {

// One depth texel cleared over all-zero and over all-one bits shows which bits the clear writes
// (written) and their values (value, under written).
void DepthClearBits(D3DFORMAT format, DWORD flags, float z, DWORD stencil, BYTE (&value)[8], BYTE (&written)[8]) {
  BYTE zeros[8] = {}, ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (BYTE* sample : {zeros, ones}) {
    if (flags & D3DCLEAR_ZBUFFER) WriteDepth(format, sample, z);
    if (flags & D3DCLEAR_STENCIL) WriteStencil(format, sample, stencil);
  }
  for (int i = 0; i < 8; ++i) {
    written[i] = static_cast<BYTE>(~(zeros[i] ^ ones[i]));
    value[i] = static_cast<BYTE>(zeros[i] & written[i]);
  }
}

}  // namespace

// Inside a scene a clear of targets the rasteriser draws in place (and 4-byte depth) is
// recorded among the draws: each band clears its rows in order with them. False when it is not.
// A colour target other than the render target is cleared in a stage of its own: the draws
// recorded before it may sample it, those after it may too.
bool Device::RecordClear(IDirect3DSurface9* color_target, const std::vector<RECT>& parts, DWORD flags,
                         D3DCOLOR color, float z, DWORD stencil) {
  if (!state_.in_scene || parts.empty()) return false;
  raster::ClearCall clear;
  Surface* target = Ours(color_target);
  Surface* depth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ? Ours(state_.depth_stencil) : nullptr;
  if ((flags & D3DCLEAR_TARGET) && target) {
    // X1R5G5B5 rows drawn are packed whole (clearing the unused bit); a fill keeps it.
    if (!DirectColorTarget(target->view(), clear.target) || clear.target.format == raster::TargetFormat::kX1R5G5B5)
      return false;
    BYTE texel[4] = {};
    WriteArgb(target->desc().Format, texel, color);
    clear.color = clear.target.format == raster::TargetFormat::k32
                      ? static_cast<std::uint32_t>(texel[0] | texel[1] << 8 | texel[2] << 16 | texel[3] << 24)
                      : static_cast<std::uint32_t>(texel[0] | texel[1] << 8);
  }
  if (depth) {
    if (!DirectDepthTarget(depth->view(), clear.depth) || clear.depth.bytesPerPixel != 4) return false;
    BYTE value[8], written[8];
    DepthClearBits(depth->desc().Format, flags, z, stencil, value, written);
    std::memcpy(&clear.depthValue, value, 4);
    std::memcpy(&clear.depthMask, written, 4);
  }
  // One list of rectangles serves both: the two must be the same size.
  const raster::ColorTarget& t = clear.target;
  const raster::DepthTarget& d = clear.depth;
  if (t.bits && d.bits && (t.width != d.width || t.height != d.height)) return false;
  const RECT whole{0, 0, t.bits ? t.width : d.width, t.bits ? t.height : d.height};
  for (const RECT& part : parts) {
    RECT inside;
    if (Intersect(part, whole, inside)) clear.rects.push_back({inside.left, inside.top, inside.right - 1, inside.bottom - 1});
  }
  IUnknown* uses[2] = {t.bits ? color_target : nullptr, d.bits ? state_.depth_stencil : nullptr};
  const bool own_stage = t.bits && color_target != state_.render_targets[0];
  if (own_stage) pending_.EndStage();
  pending_.AddClear(clear, uses, 2);
  if (own_stage) pending_.EndStage();
  return true;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if ((count != 0 && !rects) || flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  {
    const std::lock_guard lock(mutex_);
    Surface* depth = Ours(state_.depth_stencil);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && StencilBits(depth->desc().Format) == 0) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && (z < 0.0f || z > 1.0f)) return D3DERR_INVALIDCALL;
    if (RecordClear(state_.render_targets[0], ClearParts(state_, count, rects), flags, color, z, stencil))
      return D3D_OK;
  }
  pending_.Flush();  // the fill comes after the draws made so far
  const std::lock_guard lock(mutex_);
  const std::vector<RECT> parts = ClearParts(state_, count, rects);
  Surface* depth = Ours(state_.depth_stencil);
  Surface* target = Ours(state_.render_targets[0]);
  for (const RECT& part : parts) {
    if ((flags & D3DCLEAR_TARGET) && target) {
      RECT inside;
      if (Intersect(part, Whole(target->desc()), inside)) FillRect(target->view(), inside, color);
    }
    if (!(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) continue;
    const SurfaceView dv = depth->view();
    RECT inside;
    if (!Intersect(part, Whole(depth->desc()), inside)) continue;
    const UINT bpp = BytesPerPixel(dv.format);
    BYTE value[8], written[8];
    DepthClearBits(dv.format, flags, z, stencil, value, written);
    if (bpp == 4) {
      std::uint32_t word_value, word_written;
      std::memcpy(&word_value, value, 4);
      std::memcpy(&word_written, written, 4);
      for (LONG y = inside.top; y < inside.bottom; ++y) {
        BYTE* const row = dv.Row(y) + static_cast<std::size_t>(inside.left) * 4;
        for (LONG x = 0; x < inside.right - inside.left; ++x) {
          std::uint32_t word;
          std::memcpy(&word, row + x * 4, 4);
          word = (word & ~word_written) | word_value;
          std::memcpy(row + x * 4, &word, 4);
        }
      }
      continue;
    }
    for (LONG y = inside.top; y < inside.bottom; ++y) {
      BYTE* p = dv.Row(y) + static_cast<std::size_t>(inside.left) * bpp;
      for (LONG x = inside.left; x < inside.right; ++x, p += bpp)
        for (UINT i = 0; i < bpp && i < 8; ++i) p[i] = static_cast<BYTE>((p[i] & ~written[i]) | value[i]);
    }
  }
  return D3D_OK;
}

}  // namespace platform::d3d9
