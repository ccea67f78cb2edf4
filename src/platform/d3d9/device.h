// The software Direct3D 9Ex device: its state record, its swap chain in memory (back buffer,
// automatic depth buffer, the last presented frame), the cursor, and the resources it knows.
// Its methods are spread over device_*.cpp by topic; the drawing calls live in device_draw.cpp.
// The GL device (gl/) derives from it: the same states and resources, drawn by OpenGL.
#pragma once

#include <mutex>
#include <set>

#include "platform/d3d9/access.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/objects.h"
#include "platform/d3d9/pending_draws.h"

namespace platform::d3d9 {

// Implements the device interface around one state record, a back buffer, an optional depth buffer
// and a copy of the last presented frame. A new device has one reference and no surfaces:
// Initialize must succeed before there is anything to present, and a reset repeats the same build.
// Draws may wait in pending_, so code that touches surface memory calls BeforeMemoryUse or
// FlushDraws first. Track and Untrack maintain the set through which the destructor tells
// surviving resources that their device is gone. A derived device can override the virtual steps
// and reach the protected members directly.
class Device : public IDirect3DDevice9Ex {
 public:
  Device(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior);
  // The base part runs after a derived device's own destructor, so virtual calls made during it
  // resolve to the versions in this class.
  ~Device() override;
  // Builds the swap chain for the parameters; fills in their defaults (size, count, format).
  HRESULT Initialize(D3DPRESENT_PARAMETERS* parameters);

  // Bookkeeping of resources; resources may be released on any thread.
  void Track(Tracked* object);
  // Virtual so that a derived device can act when a resource goes away. An override has to call
  // this version too, or the destructor would later use a dangling pointer in live_.
  virtual void Untrack(Tracked* object);
  // Hands out the live record without a lock or a copy, so changes made through it take effect
  // directly and bypass the checks of the Set methods.
  DeviceState& state() { return state_; }
  // Carries out the recorded draws (pending_draws.h); any thread may call it.
  void FlushDraws() { pending_.Flush(); }
  // Before a surface's memory is read or written outside the drawing code (locks, views): its
  // draws are carried out first.
  virtual void BeforeMemoryUse(Surface* /*surface*/, bool /*writes*/) { pending_.Flush(); }
  // Refers to the device's own buffer, which the next present overwrites; copy it to keep a frame.
  const PresentedFrame& frame() const { return frame_; }
  // The image, hotspot, position and visibility that the cursor calls have stored.
  const CursorState& cursor() const { return cursor_; }

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  // Returns the references left; the call that reaches zero destroys the device, so the pointer
  // must not be used after that.
  ULONG Release() override;

  // Device and swap chain (device.cpp)
  HRESULT TestCooperativeLevel() override;
  // The budget kVideoMemoryBytes less what the tracked resources report, and zero once they use it
  // up.
  UINT GetAvailableTextureMem() override;
  // Succeeds without evicting anything or changing any state.
  HRESULT EvictManagedResources() override { return D3D_OK; }
  // The caller receives a reference of its own and has to release it.
  HRESULT GetDirect3D(IDirect3D9** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9* bitmap) override;
  // Stores the position only; the flags are ignored.
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT SetDialogBoxMode(BOOL enable) override;
  bool dialog_box_mode() const { return dialog_box_mode_; }
  // Refuses null, then runs as ResetEx without a full-screen mode.
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  // The rectangles and the dirty region are ignored: the whole back buffer is presented, and only
  // the window can be chosen for each call.
  HRESULT Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) override;
  // Clears the output before checking the arguments, so a refused chain or index leaves null
  // there. On success the caller owns a new reference.
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** back_buffer) override;
  // Takes the same path as Present and ignores its flags too.
  HRESULT PresentEx(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty,
                    DWORD flags) override;
  // Ignores the window and gives the same answer as TestCooperativeLevel.
  HRESULT CheckDeviceState(HWND window) override;
  // Accepts 0 to 20, where 0 stands for the default of 3; a larger value is refused and the old
  // one stays.
  HRESULT SetMaximumFrameLatency(UINT latency) override;
  HRESULT GetMaximumFrameLatency(UINT* latency) override;
  // The mode may be null and must be null for a windowed chain; when given, it has to agree with
  // the parameters.
  HRESULT ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode) override;
  // Either output may be null and is then skipped. The rotation reported is the identity.
  HRESULT GetDisplayModeEx(UINT swap_chain, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) override;

  // Resource creation (device_resources.cpp)
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9** texture, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, DWORD quality,
                             BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                    HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
  HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;

  // Copies and fills (device_blit.cpp)
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const POINT* dest_point) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                      const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  // States (device_states.cpp)
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  // After creation or a reset the binding is the automatic depth buffer if there is one, and empty
  // otherwise.
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT ValidateDevice(DWORD* passes) override;
  HRESULT SetClipStatus(const D3DCLIPSTATUS9* status) override;
  HRESULT GetClipStatus(D3DCLIPSTATUS9* status) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  // Each bound texture must carry a reference taken for the binding, because ReleaseBindings gives
  // one back for every stage in use. The same holds for stream buffers, indices, the declaration
  // and the render targets.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  // Does not survive a reset: ResetStates returns the setting to what the creation flags asked
  // for.
  HRESULT SetSoftwareVertexProcessing(BOOL software) override;
  BOOL GetSoftwareVertexProcessing() override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
  HRESULT SetStreamSourceFreq(UINT stream, UINT divider) override;
  HRESULT GetStreamSourceFreq(UINT stream, UINT* divider) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

  // Drawing (device_draw.cpp)
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_vertex, UINT vertex_count,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_vertex, UINT vertex_count, UINT primitive_count,
                                 const void* indices, D3DFORMAT index_format, const void* vertices,
                                 UINT stride) override;

 protected:
  // Expects recorded draws to be finished already. It writes the completed parameters back to the
  // caller on success only.
  HRESULT BuildSwapChain(D3DPRESENT_PARAMETERS* parameters);
  void ReleaseBindings();
  // Needs parameters_ and back_buffer_ to be set, since it takes the default size from one and
  // binds the other as render target 0.
  void ResetStates();
  // Returns the failure without counting a frame when the cooperative level is not good.
  HRESULT PresentFrame(HWND override_window);
  bool RecordClear(IDirect3DSurface9* color_target, const std::vector<RECT>& parts, DWORD flags, D3DCOLOR color,
                   float z, DWORD stencil);
  bool RecordPointCopy(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                       const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter);
  // The window frames go to: the override, else the chain's device window, else the focus window.
  HWND PresentWindow(HWND override_window) const;
  // Common checks of a resource creation: test controls and format support.
  HRESULT CheckCreation(D3DPOOL pool, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const;

  // Starts at one, the reference that belongs to the creator. It is atomic, so counts stay right
  // when several threads add and release.
  std::atomic<ULONG> references_{1};
  // Recursive because a thread that already holds it, as ResetEx does while it builds the chain,
  // may call Track, Untrack or another locking method.
  std::recursive_mutex mutex_;
  // Holds a reference for the device's whole life.
  IDirect3D9Ex* direct3d_;
  // Fixed at construction. Its focus window is the last choice for presenting, and its behaviour
  // flags are read again at each reset.
  D3DDEVICE_CREATION_PARAMETERS creation_;
  // The accepted parameters with their defaults filled in, not the caller's raw request; empty
  // until the first chain is built.
  D3DPRESENT_PARAMETERS parameters_{};
  // One owned reference, separate from the one held while the surface is bound as a render target.
  Surface* back_buffer_ = nullptr;
  // Null when the parameters did not ask for an automatic depth buffer; otherwise owned in the
  // same way as the back buffer.
  Surface* auto_depth_ = nullptr;
  // Its resource pointers are counted references, so they have to be released before the record is
  // overwritten.
  DeviceState state_{};
  // The pixels are packed with no gap between rows, and the number goes up by one with each
  // successful present.
  PresentedFrame frame_;
  CursorState cursor_;
  bool dialog_box_mode_ = false;
  // Begins at the default that SetMaximumFrameLatency(0) restores.
  UINT frame_latency_ = 3;
  // Holds plain pointers without references, so being listed does not keep a resource alive. Being
  // a set, it keeps a single entry for an object tracked twice.
  std::set<Tracked*> live_;
  // Declared last and therefore destroyed first, while the state and the resource set above still
  // exist.
  PendingDraws pending_;
};

// Gives null when the pointer is null or is not one of these devices; a derived device passes. No
// reference is added.
Device* AsDevice(IDirect3DDevice9* device);

// The rectangles a clear covers: its own (or the whole viewport) inside the viewport and the
// scissor rectangle.
std::vector<RECT> ClearParts(const DeviceState& state, DWORD count, const D3DRECT* rects);

}  // namespace platform::d3d9
