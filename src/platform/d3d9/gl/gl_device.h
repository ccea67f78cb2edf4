// The GL device: the software device's states, resources and checks, with its drawing, clears,
// copies between surfaces the GL holds, and presents carried out by OpenGL 3.3 core. Surfaces'
// memory stays the record other code reads and writes (images.h keeps both sides in step); the
// back buffer is read back at present and shown through the window layer as the software
// device's frames are.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/d3d9/device.h"
#include "platform/d3d9/gl/gl_context.h"

namespace platform::d3d9::gl {

class Images;
class Programs;
class Renderer;

class GlDevice final : public Device {
 public:
  GlDevice(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
           std::unique_ptr<Context> context);
  ~GlDevice() override;
  // Builds the swap chain and the GL objects; a failure (a GL error) leaves the device unusable.
  HRESULT InitializeGl(D3DPRESENT_PARAMETERS* parameters);
  const std::string& renderer() const { return context_->renderer(); }
  Programs& programs();
  Images& images();
  // GL draw calls made so far, the joined draws sent.
  std::uint64_t draw_calls();
  // The context is lost (a driver reset, a GL out-of-memory): the device waits for a reset.
  void Lose() { lost_ = true; }

  void Untrack(Tracked* object) override;
  void BeforeMemoryUse(Surface* surface, bool writes) override;

  HRESULT TestCooperativeLevel() override;
  HRESULT CheckDeviceState(HWND window) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) override;
  HRESULT PresentEx(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty,
                    DWORD flags) override;

  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const POINT* dest_point) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                      const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9* bitmap) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_vertex, UINT vertex_count,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_vertex, UINT vertex_count, UINT primitive_count,
                                 const void* indices, D3DFORMAT index_format, const void* vertices,
                                 UINT stride) override;

 private:
  // Makes the context current and deletes what forgotten objects left; false when the context is
  // lost (the device then answers as a lost device).
  bool Ready();
  // A GL error or a lost context makes the device lost until a reset.
  void CheckLost();
  // The memory of the surfaces a copy reads and writes holds their newest pictures; after the
  // copy the destination's memory is newer.
  HRESULT InMemory(Surface* source, Surface* dest, const std::function<HRESULT()>& copy);
  // Draws a checked call of the vertices `bytes` (`size` of them readable) through the GL.
  HRESULT DrawVertices(D3DPRIMITIVETYPE type, UINT primitive_count, UINT stride, const BYTE* bytes, UINT size,
                       UINT first, UINT count, const void* indices, bool indices32);

  std::unique_ptr<Context> context_;
  std::unique_ptr<Images> images_;
  std::unique_ptr<Programs> programs_;
  std::unique_ptr<Renderer> renderer_;
  bool lost_ = false;
  std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace platform::d3d9::gl
