// Inside views of the device's objects for the rest of the platform (the rasteriser, the
// D3DX functions, the window layer): a device's state, a surface's or texture level's memory,
// a buffer's bytes, a declaration's elements, and the presented frame with its hook.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/surface_view.h"

namespace platform::d3d9 {

// Null when the device is not ours.
DeviceState* StateOf(IDirect3DDevice9* device);

// Memory of a surface; empty when it is not ours. The device's recorded draws are carried out
// first, so the memory holds every draw made so far and may be changed.
SurfaceView ViewOf(IDirect3DSurface9* surface);
// Memory of one level of a texture or (face) of a cube texture; empty when out of range.
SurfaceView ViewOf(IDirect3DBaseTexture9* texture, UINT level, UINT face = 0);
// The same without waiting for recorded draws: for the drawing code itself.
SurfaceView MemoryOf(IDirect3DSurface9* surface);
SurfaceView MemoryOf(IDirect3DBaseTexture9* texture, UINT level, UINT face = 0);

// Bytes of a vertex or index buffer; null when not ours.
BYTE* BufferBytes(IDirect3DVertexBuffer9* buffer, UINT* size);
BYTE* BufferBytes(IDirect3DIndexBuffer9* buffer, UINT* size, D3DFORMAT* format);

// The elements of a declaration, without the end marker.
const std::vector<D3DVERTEXELEMENT9>* ElementsOf(IDirect3DVertexDeclaration9* declaration);

// Stride of a flexible vertex format, 0 when it has no position.
UINT FvfStride(DWORD fvf);

// The last frame presented by a device, as 0xAARRGGBB pixels row by row.
struct PresentedFrame {
  UINT width = 0;
  UINT height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint64_t number = 0;  // frames presented so far
};
const PresentedFrame* LastFrameOf(IDirect3DDevice9* device);

// Called after every successful present with the frame and the window it is meant for (the
// override window, else the device window, else the focus window). One hook per process; an
// empty function removes it.
using PresentHook = std::function<void(HWND window, const PresentedFrame& frame)>;
void SetPresentHook(PresentHook hook);

// The cursor the application set on a device: its image (0xAARRGGBB), hot spot, position and
// visibility, for the window layer to show.
struct CursorState {
  UINT width = 0;
  UINT height = 0;
  std::vector<std::uint32_t> pixels;
  UINT hotspot_x = 0;
  UINT hotspot_y = 0;
  int x = 0;
  int y = 0;
  bool visible = false;
};
const CursorState* CursorOf(IDirect3DDevice9* device);

// Whether the device is in dialog-box mode; false when it is not ours.
bool DialogBoxModeOf(IDirect3DDevice9* device);

}  // namespace platform::d3d9
