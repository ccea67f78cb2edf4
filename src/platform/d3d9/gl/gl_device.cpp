// The GL device's life, copies, clears, presents and draw calls.
#include "platform/d3d9/gl/gl_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/draw.h"
#include "platform/d3d9/draw_setup.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/gl/images.h"
#include "platform/d3d9/gl/programs.h"
#include "platform/d3d9/gl/renderer.h"

namespace platform::d3d9::gl {
namespace {

// Carries out Direct3D calls in the GL, while the base Device supplies the software paths that
// work on surface memory. A surface's newest picture may be in memory or in the GL, and Images
// moves it between them. The Renderer joins draws, so a path through memory runs Flush, ToMemory,
// the base method and then MemoryChanged. Ready guards the GL work by checking thread, loss and
// context. Once lost_ is set, draws and clears do nothing and presents fail until ResetEx makes a
// new context.
Surface* Ours(IDirect3DSurface9* surface) { return dynamic_cast<Surface*>(surface); }

}  // namespace

// Takes ownership of the context but makes no GL objects. Until InitializeGl runs, images_ is
// null, which is why Untrack and BeforeMemoryUse test it.
GlDevice::GlDevice(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                   std::unique_ptr<Context> context)
    : Device(direct3d, adapter, type, focus, behavior), context_(std::move(context)) {}

GlDevice::~GlDevice() {
  // The helpers are destroyed with their own context current, the renderer first because it was
  // built on the other two.
  context_->MakeCurrent();
  renderer_.reset();
  programs_.reset();
  images_.reset();
}

// Must succeed before the device is used. The helpers are made before Initialize so that overrides
// reached from it find them. MakeDevice answers D3DERR_NOTAVAILABLE with the software device, but
// hands D3DERR_INVALIDCALL to the application.
HRESULT GlDevice::InitializeGl(D3DPRESENT_PARAMETERS* parameters) {
  if (!context_->MakeCurrent()) return D3DERR_NOTAVAILABLE;
  images_ = std::make_unique<Images>();
  programs_ = std::make_unique<Programs>();
  renderer_ = std::make_unique<Renderer>(*images_, *programs_);
  const HRESULT hr = Initialize(parameters);
  if (FAILED(hr)) return hr;
  // A GL error left over from the setup counts as failure, while falling back is still possible.
  return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
}

Programs& GlDevice::programs() { return *programs_; }

std::uint64_t GlDevice::draw_calls() {
  // Joined draws are counted once they are flushed. On a lost device or another thread the count
  // so far is returned.
  if (Ready()) renderer_->Flush();
  return renderer_->draw_calls();
}
Images& GlDevice::images() { return *images_; }

// Besides answering, this makes the context current and deletes the GL objects of forgotten
// surfaces, so GL calls may follow a true result directly. If the context cannot be made current,
// the device is lost until ResetEx.
bool GlDevice::Ready() {
  // The GL is reached from the device's thread only (a device is used from the thread that made
  // it); a call from elsewhere draws nothing.
  if (lost_ || std::this_thread::get_id() != thread_) return false;
  if (!context_->MakeCurrent()) {
    lost_ = true;
    return false;
  }
  // The joined draws may still name what is to be deleted.
  if (images_->HasForgotten()) {
    renderer_->Flush();
    images_->DeleteForgotten();
  }
  return true;
}

// Out of memory counts as a loss because the GL's state is undefined after it. Other GL errors are
// read and dropped. The message appears once per loss, and shows error 0x0 when only the reset
// status told of it.
void GlDevice::CheckLost() {
  const GLenum error = glGetError();
  if (error == GL_OUT_OF_MEMORY || error == GL_CONTEXT_LOST || context_->WasReset()) {
    if (!lost_) std::fprintf(stderr, "Direct3D (GL): the device is lost (GL error 0x%x); it waits for a reset.\n", error);
    lost_ = true;
  }
}

void GlDevice::Untrack(Tracked* object) {
  Device::Untrack(object);
  // Only notes the object. Its GL side is deleted in Ready, after the joined draws that may name
  // it have been flushed.
  if (images_) images_->Forget(object);
}

// Brings memory up to date before it is read or written. A read leaves the GL's picture valid; a
// write makes memory the newest copy.
void GlDevice::BeforeMemoryUse(Surface* surface, bool writes) {
  Device::BeforeMemoryUse(surface, writes);
  if (!images_ || !surface) return;
  // Another thread sees the memory as it is.
  if (Ready()) {
    renderer_->Flush();  // the joined draws read the memory as it was, and may draw into it
    images_->ToMemory(surface);
  }
  // Stands outside the Ready test so that a write from another thread or on a lost device is
  // recorded too.
  if (writes) images_->MemoryChanged(surface);
}

HRESULT GlDevice::TestCooperativeLevel() {
  // A lost context can be made again at once: the application resets.
  return lost_ ? D3DERR_DEVICENOTRESET : Device::TestCooperativeLevel();
}

HRESULT GlDevice::CheckDeviceState(HWND window) {
  return lost_ ? D3DERR_DEVICENOTRESET : Device::CheckDeviceState(window);
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  const HRESULT hr = Device::GetDeviceCaps(caps);
  // Without a current context the software device's caps stand as they are.
  if (FAILED(hr) || !context_->MakeCurrent()) return hr;
  // What this driver offers beyond the software device: larger textures and anisotropic filtering.
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // Never below 2048: a driver limit of 16384 is reported as it is, while 1024, or a failed query
  // that leaves 0, gives 2048.
  caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(std::max<GLint>(size, 2048));
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    caps->MaxAnisotropy = static_cast<DWORD>(most);
    caps->TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  }
  return hr;
}

HRESULT GlDevice::ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode) {
  if (lost_) {
    // A new context: everything the GL held is gone, and memory is the record again.
    std::string why;
    // Made before the old context is touched, so on failure the device stays lost but whole, and
    // the application can try the reset again.
    std::unique_ptr<Context> fresh = Context::Create(why);
    if (!fresh) return D3DERR_DEVICELOST;
    // Create left the new context current. GL object names belong to a context, so the old one
    // must be current while its objects are deleted, or the deletes would go to the new one.
    context_->MakeCurrent();
    renderer_.reset();
    programs_.reset();
    images_.reset();
    // Destroys the old context, which was current, and so leaves this thread with none. The next
    // line is therefore needed before new helpers are made.
    context_ = std::move(fresh);
    context_->MakeCurrent();
    images_ = std::make_unique<Images>();
    programs_ = std::make_unique<Programs>();
    renderer_ = std::make_unique<Renderer>(*images_, *programs_);
    lost_ = false;
  } else if (Ready()) {
    renderer_->Flush();
    // Pictures held only by the GL are saved to memory before the base device resets.
    images_->AllToMemory();
  }
  return Device::ResetEx(parameters, fullscreen_mode);
}

HRESULT GlDevice::Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) {
  return PresentEx(source, dest, override_window, dirty, 0);
}

HRESULT GlDevice::PresentEx(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty,
                            DWORD flags) {
  // A call from another thread gets D3DERR_DEVICELOST as well, since Ready refuses it.
  if (!Ready()) return D3DERR_DEVICELOST;
  renderer_->Flush();
  // The base device presents from memory. The loss check follows the read-back, so a picture read
  // from a lost context is not shown.
  images_->ToMemory(back_buffer_);
  CheckLost();
  if (lost_) return D3DERR_DEVICELOST;
  return Device::PresentEx(source, dest, override_window, dirty, flags);
}

// Runs a software copy on up-to-date memory; either surface may be null.
HRESULT GlDevice::InMemory(Surface* source, Surface* dest, const std::function<HRESULT()>& copy) {
  if (Ready()) {
    renderer_->Flush();
    if (source) images_->ToMemory(source);
    // The destination is read back too, because the copy may cover only part of it. After a 16x16
    // copy into a 256x256 target the memory of the whole surface counts as newest, so the other
    // pixels must be right as well.
    if (dest) images_->ToMemory(dest);
  }
  const HRESULT hr = copy();
  pending_.Flush();  // a copy the software device recorded is carried out now
  // After a failed copy the GL's picture of the destination stays valid.
  if (SUCCEEDED(hr) && dest && images_) images_->MemoryChanged(dest);
  return hr;
}

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const POINT* dest_point) {
  // Ours gives null for a null surface or a foreign class; the base method still gets the original
  // pointers and judges them. It is named with Device:: because a virtual call would come straight
  // back here.
  return InMemory(Ours(source), Ours(dest),
                  [&] { return Device::UpdateSurface(source, source_rect, dest, dest_point); });
}

HRESULT GlDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
  auto* from = dynamic_cast<Texture*>(source);
  auto* to = dynamic_cast<Texture*>(dest);
  // Anything but two Texture objects, or a device that is not ready, goes to the base method
  // without GL work.
  if (!from || !to || !Ready()) return Device::UpdateTexture(source, dest);
  renderer_->Flush();
  for (DWORD i = 0; i < to->GetLevelCount(); ++i) images_->ToMemory(to->level(i));
  const HRESULT hr = Device::UpdateTexture(source, dest);
  // Marked even when the update failed. That loses nothing, since ToMemory has already brought
  // each level up to date.
  for (DWORD i = 0; i < to->GetLevelCount(); ++i) images_->MemoryChanged(to->level(i));
  return hr;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) {
  return InMemory(Ours(render_target), Ours(dest), [&] { return Device::GetRenderTargetData(render_target, dest); });
}

HRESULT GlDevice::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                              const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
  Surface* s = Ours(source);
  Surface* d = Ours(dest);
  RECT sr, dr;
  // A copy between colour surfaces whose newest pictures the GL holds is a blit in the GL (the
  // checks are the software device's); any other copy goes through memory.
  const bool blit = s && d && s != d && !StretchRectFails() && s->pool() == D3DPOOL_DEFAULT &&
                    d->pool() == D3DPOOL_DEFAULT &&
                    (filter == D3DTEXF_NONE || filter == D3DTEXF_POINT || filter == D3DTEXF_LINEAR) &&
                    !(d->is_texture_level() && !(d->desc().Usage & D3DUSAGE_RENDERTARGET)) &&
                    IsColorFormat(s->desc().Format) && IsColorFormat(d->desc().Format) &&
                    ValidRect(source_rect, s->desc().Width, s->desc().Height, sr) &&
                    ValidRect(dest_rect, d->desc().Width, d->desc().Height, dr) && Ready() && images_->OnGpu(s);
  // The rectangles are used only when both ValidRect calls passed. If the blit is ruled out or
  // refused, the memory path does the copy, and the base method supplies the error code for bad
  // arguments.
  if (blit && renderer_->Blit(s, sr, d, dr, filter == D3DTEXF_LINEAR)) return D3D_OK;
  return InMemory(s, d, [&] { return Device::StretchRect(source, source_rect, dest, dest_rect, filter); });
}

HRESULT GlDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  Surface* s = Ours(surface);
  RECT r;
  // A render target is filled in the GL; other surfaces in memory as the software device fills them.
  if (s && (s->desc().Usage & D3DUSAGE_RENDERTARGET) && s->pool() == D3DPOOL_DEFAULT &&
      IsColorFormat(s->desc().Format) && ValidRect(rect, s->desc().Width, s->desc().Height, r) && Ready() &&
      renderer_->Fill(s, r, color))
    return D3D_OK;
  // Also taken when Fill refuses. A fill has no source, but the surface is still read back, since
  // the rectangle may leave pixels untouched.
  return InMemory(nullptr, s, [&] { return Device::ColorFill(surface, rect, color); });
}

// Arguments are checked before Ready, so a bad call fails on a lost device too, while a good one
// reports success and clears nothing.
HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if ((count != 0 && !rects) || flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  Surface* depth = Ours(state_.depth_stencil);
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
  // Asking to clear stencil on a format without it, such as D3DFMT_D16, is an error. The line
  // above has made sure that depth is not null.
  if ((flags & D3DCLEAR_STENCIL) && StencilBits(depth->desc().Format) == 0) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && (z < 0.0f || z > 1.0f)) return D3DERR_INVALIDCALL;
  if (!Ready()) return D3D_OK;
  if (!renderer_->Clear(state_, ClearParts(state_, count, rects), flags, color, z, stencil)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT GlDevice::SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9* bitmap) {
  if (Surface* s = Ours(bitmap); s && Ready()) {
    renderer_->Flush();
    // The base method reads the bitmap from memory. Nothing is written to it, so MemoryChanged is
    // not needed.
    images_->ToMemory(s);
  }
  return Device::SetCursorProperties(hotspot_x, hotspot_y, bitmap);
}

// The common end of the four draw methods. Vertex 0 lies at bytes, and size is the number of bytes
// readable from there; first and count give the range of vertices the draw uses.
HRESULT GlDevice::DrawVertices(D3DPRIMITIVETYPE type, UINT primitive_count, UINT stride, const BYTE* bytes, UINT size,
                               UINT first, UINT count, const void* indices, bool indices32) {
  raster::VertexLayout layout;
  // A vertex declaration takes precedence over the FVF code.
  if (state_.declaration) {
    const std::vector<D3DVERTEXELEMENT9>* elements = ElementsOf(state_.declaration);
    if (!elements || !LayoutFromDeclaration(*elements, stride, layout)) return D3DERR_INVALIDCALL;
  } else if (!LayoutFromFvf(state_.fvf, layout)) {
    return D3DERR_INVALIDCALL;
  }
  layout.stride = stride;
  // Must come before the division below.
  if (stride == 0) return D3DERR_INVALIDCALL;
  if (!Ready()) return D3D_OK;  // a lost device draws nothing
  // Never read past the end of the vertex memory.
  const UINT available = size / stride;
  if (first >= available) return D3D_OK;
  // With 4 vertices available, first 3 and count 6 leave 1. The test above keeps the unsigned
  // subtraction from wrapping.
  const VertexRange range{bytes, available, first, std::min(count, available - first), indices, indices32};
  if (!renderer_->Draw(state_, type, primitive_count, layout, range)) return D3DERR_INVALIDCALL;
  CheckLost();
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  const HRESULT checked = CheckDrawPrimitive(state_, type, start_vertex, primitive_count);
  if (FAILED(checked)) return checked;
  const StreamSource& stream = state_.streams[0];
  UINT size = 0;
  const BYTE* bytes = BufferBytes(stream.buffer, &size);
  // Keeps size - stream.offset from wrapping. It also returns before bytes is used if size is
  // still 0.
  if (stream.offset >= size) return D3D_OK;
  return DrawVertices(type, primitive_count, stream.stride, bytes + stream.offset, size - stream.offset, start_vertex,
                      VerticesFor(type, primitive_count), nullptr, false);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_vertex, UINT vertex_count,
                                       UINT start_index, UINT primitive_count) {
  const HRESULT checked = CheckDrawIndexedPrimitive(state_, type, vertex_count, start_index, primitive_count);
  if (FAILED(checked)) return checked;
  const StreamSource& stream = state_.streams[0];
  UINT vb_size = 0, ib_size = 0;
  D3DFORMAT index_format = D3DFMT_INDEX16;
  const BYTE* vb = BufferBytes(stream.buffer, &vb_size);
  const BYTE* ib = BufferBytes(state_.indices, &ib_size, &index_format);
  if (!vb || !ib) return D3DERR_INVALIDCALL;
  const UINT index_bytes = index_format == D3DFMT_INDEX32 ? 4 : 2;
  // Worked out in signed 64 bits because base_vertex may be negative. With offset 64 and stride
  // 32, a base vertex of -2 gives byte 0 and is accepted; -3 gives -32 and is refused.
  const long long base = static_cast<long long>(stream.offset) + static_cast<long long>(base_vertex) * stream.stride;
  if (base < 0 || base >= static_cast<long long>(vb_size)) return D3DERR_INVALIDCALL;
  // The vertex pointer is moved to the base vertex, so indices and min_vertex count from there. A
  // start_index of 6 skips 12 bytes of 16-bit indices or 24 bytes of 32-bit ones.
  return DrawVertices(type, primitive_count, stream.stride, vb + base, static_cast<UINT>(vb_size - base), min_vertex,
                      vertex_count, ib + static_cast<std::size_t>(start_index) * index_bytes,
                      index_format == D3DFMT_INDEX32);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) {
  const HRESULT checked = CheckDrawPrimitiveUP(state_, type, primitive_count, vertices, stride);
  if (FAILED(checked)) return checked;
  // The application gives no buffer size, so it is worked out from the draw: a list of 2 triangles
  // needs 6 vertices, which is 120 bytes at stride 20.
  const UINT needed = VerticesFor(type, primitive_count);
  const HRESULT hr = DrawVertices(type, primitive_count, stride, static_cast<const BYTE*>(vertices), needed * stride, 0,
                                  needed, nullptr, false);
  // Drawing from user memory unbinds stream 0, as documented.
  SetStreamSource(0, nullptr, 0, 0);
  // Stream 0 is unbound even if the draw failed; a call refused by the check above leaves it
  // bound.
  return hr;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_vertex, UINT vertex_count,
                                         UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                         const void* vertices, UINT stride) {
  const HRESULT checked = CheckDrawIndexedPrimitiveUP(state_, type, vertex_count, primitive_count, indices,
                                                      index_format, vertices, stride);
  if (FAILED(checked)) return checked;
  // Indices count from the start of vertices, so the size includes the vertices before min_vertex.
  // With min_vertex 4, vertex_count 8 and stride 16 it is 192 bytes, or 12 vertices, of which the
  // draw uses 4 to 11.
  const HRESULT hr = DrawVertices(type, primitive_count, stride, static_cast<const BYTE*>(vertices),
                                  (min_vertex + vertex_count) * stride, min_vertex, vertex_count, indices,
                                  index_format == D3DFMT_INDEX32);
  // Drawing from user memory unbinds stream 0 and the indices, as documented.
  SetStreamSource(0, nullptr, 0, 0);
  SetIndices(nullptr);
  return hr;
}

}  // namespace platform::d3d9::gl
