// Inside views of the device's objects for the rest of the platform.
#include "platform/d3d9/access.h"

#include "platform/d3d9/device.h"
#include "platform/d3d9/objects.h"

namespace platform::d3d9 {

// Turns public Direct3D interface pointers into the platform's own objects and exposes their state
// or memory. Each function casts first and answers null, empty or false when the cast fails, so
// callers may pass foreign pointers. ViewOf and MemoryOf find the same surface and differ in one
// step: ViewOf has the device carry out pending draws first. The pointers handed out lead into the
// objects themselves, so they must not outlive them.
DeviceState* StateOf(IDirect3DDevice9* device) {
  Device* d = AsDevice(device);
  return d ? &d->state() : nullptr;
}

namespace {

// A plain texture has a single face, so a face other than 0 finds nothing. The cube texture takes
// the face before the level, the reverse of this function's own order.
Surface* LevelOf(IDirect3DBaseTexture9* texture, UINT level, UINT face) {
  if (auto* t = dynamic_cast<Texture*>(texture)) return face == 0 ? t->level(level) : nullptr;
  if (auto* c = dynamic_cast<CubeTexture*>(texture)) return c->level(face, level);
  return nullptr;
}

SurfaceView AfterPendingDraws(Surface* s) {
  if (!s) return {};
  // This must come before the view is handed out; otherwise the caller could read pixels that lack
  // earlier draws, or have its writes covered by them later. A surface without a device skips the
  // step.
  if (Device* device = s->device()) device->BeforeMemoryUse(s, true);
  return s->view();
}

}  // namespace

SurfaceView ViewOf(IDirect3DSurface9* surface) { return AfterPendingDraws(dynamic_cast<Surface*>(surface)); }

SurfaceView ViewOf(IDirect3DBaseTexture9* texture, UINT level, UINT face) {
  return AfterPendingDraws(LevelOf(texture, level, face));
}

SurfaceView MemoryOf(IDirect3DSurface9* surface) {
  Surface* s = dynamic_cast<Surface*>(surface);
  return s ? s->view() : SurfaceView{};
}

SurfaceView MemoryOf(IDirect3DBaseTexture9* texture, UINT level, UINT face) {
  Surface* s = LevelOf(texture, level, face);
  return s ? s->view() : SurfaceView{};
}

BYTE* BufferBytes(IDirect3DVertexBuffer9* buffer, UINT* size) {
  auto* b = dynamic_cast<VertexBuffer*>(buffer);
  if (size) *size = b ? static_cast<UINT>(b->bytes().size()) : 0;
  return b ? b->bytes().data() : nullptr;
}

BYTE* BufferBytes(IDirect3DIndexBuffer9* buffer, UINT* size, D3DFORMAT* format) {
  auto* b = dynamic_cast<IndexBuffer*>(buffer);
  // The outputs are optional, and a failed cast still sets them, to 0 and D3DFMT_UNKNOWN, so they
  // never keep a stale value.
  if (size) *size = b ? static_cast<UINT>(b->bytes().size()) : 0;
  if (format) *format = b ? b->format() : D3DFMT_UNKNOWN;
  return b ? b->bytes().data() : nullptr;
}

const std::vector<D3DVERTEXELEMENT9>* ElementsOf(IDirect3DVertexDeclaration9* declaration) {
  auto* d = dynamic_cast<VertexDeclaration*>(declaration);
  return d ? &d->elements() : nullptr;
}

const PresentedFrame* LastFrameOf(IDirect3DDevice9* device) {
  Device* d = AsDevice(device);
  return d ? &d->frame() : nullptr;
}

const CursorState* CursorOf(IDirect3DDevice9* device) {
  Device* d = AsDevice(device);
  return d ? &d->cursor() : nullptr;
}

bool DialogBoxModeOf(IDirect3DDevice9* device) {
  const Device* d = AsDevice(device);
  return d && d->dialog_box_mode();
}

}  // namespace platform::d3d9
