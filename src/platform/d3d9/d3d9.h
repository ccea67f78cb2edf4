// The Direct3D 9Ex interfaces of our software device: the Direct3D object with its one
// adapter, the device, and the resources (surfaces, textures, cube textures, vertex and index
// buffers, vertex declarations), reference counted as COM objects.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9_enums.h"
#include "platform/kernel/unknown.h"

// Declares the abstract COM-style interfaces through which callers reach the software renderer,
// together with process-wide test switches that make chosen calls fail. Control starts at
// Direct3DCreate9Ex, whose object answers capability questions and creates a device; the device
// then creates resources, holds the bound state and takes draw calls that use it. Objects handed
// out through pointer-to-pointer parameters follow COM counting, so a caller releases what it
// receives. The functions in platform::test sit outside the interfaces and are shared by all
// devices, so a setting made for one test stays in force until it is changed or reset.
struct IDirect3D9;
struct IDirect3D9Ex;
struct IDirect3DDevice9;
struct IDirect3DDevice9Ex;
struct IDirect3DSurface9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct RGNDATA;

// Interface identifiers are matched by value, so changing one here breaks any caller that holds
// the old value. Being inline, each has a single definition however many source files include this
// header, and being constexpr they are ready before any static constructor runs.
inline constexpr IID IID_IDirect3D9 = {0x81BDCBCA, 0x64D4, 0x426D, {0xAE, 0x8D, 0xAD, 0x01, 0x47, 0xF4, 0x27, 0x5C}};
inline constexpr IID IID_IDirect3D9Ex = {0x02177241, 0x69FC, 0x400C, {0x8F, 0xF1, 0x93, 0xA4, 0x4D, 0xF6, 0x86, 0x1D}};
inline constexpr IID IID_IDirect3DDevice9 = {0xD0223B96, 0xBF7A, 0x43FD, {0x92, 0xBD, 0xA4, 0x3B, 0x0D, 0x82, 0xB9, 0xEB}};
inline constexpr IID IID_IDirect3DDevice9Ex = {0xB18B10CE, 0x2649, 0x405A, {0x87, 0x0F, 0x95, 0xF7, 0x77, 0xD4, 0x31, 0x3A}};
inline constexpr IID IID_IDirect3DResource9 = {0x05EEC05D, 0x8F7D, 0x4362, {0xB9, 0x99, 0xD1, 0xBA, 0xF3, 0x57, 0xC7, 0x04}};
inline constexpr IID IID_IDirect3DBaseTexture9 = {0x580CA87E, 0x1D3C, 0x4D54, {0x99, 0x1D, 0xB7, 0xD3, 0xE3, 0xC2, 0x98, 0xCE}};
inline constexpr IID IID_IDirect3DTexture9 = {0x85C31227, 0x3DE5, 0x4F00, {0x9B, 0x3A, 0xF1, 0x1A, 0xC3, 0x8C, 0x18, 0xB5}};
inline constexpr IID IID_IDirect3DCubeTexture9 = {0xFFF32F81, 0xD953, 0x473A, {0x92, 0x23, 0x93, 0xD6, 0x52, 0xAB, 0xA9, 0x3F}};
inline constexpr IID IID_IDirect3DSurface9 = {0x0CFBAF3A, 0x9FF6, 0x429A, {0x99, 0xB3, 0xA2, 0x79, 0x6A, 0xF8, 0xB8, 0x9B}};
inline constexpr IID IID_IDirect3DVertexBuffer9 = {0xB64BB1B5, 0xFD70, 0x4DF6, {0xBF, 0x91, 0x19, 0xD0, 0xA1, 0x24, 0x55, 0xE3}};
inline constexpr IID IID_IDirect3DIndexBuffer9 = {0x7C9DD65E, 0xD3F7, 0x4529, {0xAC, 0xEE, 0x78, 0x58, 0x30, 0xAC, 0xDE, 0x35}};
inline constexpr IID IID_IDirect3DVertexDeclaration9 = {0xDD13C59C, 0x36FA, 0x4098, {0xA8, 0xFB, 0xC7, 0xED, 0x39, 0xDC, 0x85, 0x46}};

// Virtual calls go by declaration order, so inserting, removing or moving a method here or in
// IUnknown changes the slots of IDirect3D9Ex too. Every caller and implementer must be rebuilt
// against the same declarations.
struct IDirect3D9 : IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  // Mode numbers run from 0 to GetAdapterModeCount minus 1 for the same format. A count taken for
  // one format must not bound an enumeration of another.
  virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format,
                                  D3DFORMAT back_buffer_format, BOOL windowed) = 0;
  // Asks about a combination, not a format alone: the same format may be accepted as a plain
  // texture and refused as a render target, because usage and resource type are part of the
  // question.
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                    D3DRESOURCETYPE resource_type, D3DFORMAT check_format) = 0;
  // On success quality_levels receives a count, so the quality values that may be passed to a
  // creation call run from 0 to that count minus 1.
  virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format,
                                             BOOL windowed, D3DMULTISAMPLE_TYPE samples, DWORD* quality_levels) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                         D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) = 0;
  virtual HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                              D3DFORMAT target) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
  // The parameters are not const because the Direct3D contract lets the call write back settled
  // values, such as a back-buffer size that was passed as zero. Callers should read the size from
  // the structure afterwards and not reuse their own copy.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// Deriving from the plain interface lets an Ex object be passed wherever IDirect3D9 is expected;
// the additions follow the inherited methods, leaving the inherited slots unchanged.
struct IDirect3D9Ex : IDirect3D9 {
  virtual UINT GetAdapterModeCountEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter) = 0;
  virtual HRESULT EnumAdapterModesEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter, UINT mode,
                                     D3DDISPLAYMODEEX* out) = 0;
  virtual HRESULT GetAdapterDisplayModeEx(UINT adapter, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) = 0;
  // A windowed device takes a null fullscreen_mode. For full screen the mode repeats facts already
  // in the parameters, and the two must agree: a 1920 by 1080 back buffer does not go with a 1280
  // by 720 mode.
  virtual HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                                 D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode,
                                 IDirect3DDevice9Ex** device) = 0;
};

// Common base of surfaces, textures and buffers. GetType lets a holder of a base pointer learn the
// concrete kind before casting down. GetDevice adds a reference to the device, so forgetting to
// release it keeps the whole device alive.
struct IDirect3DResource9 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // Returns the previous priority, not a result code, so the value must not be tested with
  // SUCCEEDED or FAILED.
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
  // The container of a mip level or cube face is its texture, while a surface made on its own
  // answers with the device. The riid picks which interface is wanted, and the returned pointer
  // carries a reference.
  virtual HRESULT GetContainer(REFIID riid, void** container) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // A null rect locks the whole surface. With a rect, the returned pointer is already at its
  // top-left texel: left 8, top 2 in a 32-bit surface with a pitch of 256 bytes is 2 * 256 + 8 * 4
  // = 544 bytes in. Rows must be stepped by the returned pitch, which may be larger than width
  // times texel size.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// Lets SetTexture, GetTexture and UpdateTexture accept flat and cube textures through one pointer
// type. Members that need a face or a level stay in the derived interfaces, since their signatures
// differ.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
  virtual DWORD SetLOD(DWORD lod) = 0;
  virtual DWORD GetLOD() = 0;
  virtual DWORD GetLevelCount() = 0;
  virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) = 0;
  virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
  virtual void GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  // Level 0 is the largest, and each further level halves both sides but never goes below 1. A 256
  // by 64 texture is 32 by 8 at level 3 and 2 by 1 at level 7.
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The returned surface shares the texels of the level and is not a copy, so writing through it
  // changes the texture. It carries a reference that the caller must release.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

// Faces are square, so one edge length describes a level. Locks are kept per face and level, and
// UnlockRect must name the same pair that LockRect was given.
struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
  virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
  // Offset and size are in bytes, and zero for both means the whole buffer. The pointer is valid
  // only until Unlock.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
  // These are byte positions too, not index numbers: the 100th 16-bit index, counting from 0, lies
  // at offset 200, and the same 32-bit index at 400.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DVertexDeclaration9 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // Called with null elements it only reports the count, so a caller can size its array first. The
  // count includes the closing D3DDECL_END entry.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

// Programmable shaders do not exist on this device (capabilities report version 0); the types
// are here so that callers can unbind them.
struct IDirect3DVertexShader9 : IUnknown {};
struct IDirect3DPixelShader9 : IUnknown {};

struct IDirect3DDevice9 : IUnknown {
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT EvictManagedResources() = 0;
  virtual HRESULT GetDirect3D(IDirect3D9** direct3d) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
  virtual HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
  virtual HRESULT SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9* bitmap) = 0;
  virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
  virtual BOOL ShowCursor(BOOL show) = 0;
  virtual HRESULT SetDialogBoxMode(BOOL enable) = 0;
  // Under the plain Direct3D 9 contract, callers release their DEFAULT-pool resources, including
  // surfaces from GetBackBuffer, before this call and create them again afterwards.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
  virtual HRESULT Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) = 0;
  virtual HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** back_buffer) = 0;
  // Zero levels asks for the full chain down to 1 by 1. The longer side decides its length: 256 by
  // 64 gives 9 levels, from 256 to 1.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* shared) = 0;
  virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* shared) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL discard,
                                            IDirect3DSurface9** surface, HANDLE* shared) = 0;
  // Takes a point and not a rectangle for the destination because this copy never scales: the
  // source rectangle sets the size and the point sets where its top-left corner lands.
  virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const POINT* dest_point) = 0;
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) = 0;
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) = 0;
  // A null rectangle stands for the whole surface. The filter matters only when the sizes differ.
  // By the sampling in CopyRect, shrinking 4 texels to 2 takes columns 1 and 3 with the point
  // filter, while the linear one averages columns 0 with 1 and 2 with 3.
  virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                              const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) = 0;
  virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared) = 0;
  // In Direct3D 9, setting target 0 also resets the viewport to the whole new target, so a caller
  // that wants a smaller viewport must set it after this call and restore targets before
  // viewports.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // A count of 0 with null rects clears the whole viewport, not necessarily the whole target. The
  // flags choose which of colour, depth and stencil are written; the other values are ignored.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  // The given matrix goes on the left of the current one. With Direct3D's row vectors this means
  // the new matrix acts on a vertex first and the earlier transform follows.
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  // Reads four floats a, b, c, d and keeps points where ax + by + cz + d is at least 0. Storing a
  // plane does not switch it on; that takes its bit in the clip-plane render state.
  virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;
  // Float-valued states travel as raw bits in the DWORD: 1.0f must arrive as 0x3F800000. A numeric
  // cast would pass 1, which reads back as a tiny float near zero.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT ValidateDevice(DWORD* passes) = 0;
  virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9* status) = 0;
  virtual HRESULT GetClipStatus(D3DCLIPSTATUS9* status) = 0;
  // A bound texture comes back with an added reference. Code that saves and restores bindings must
  // release it after setting it again, and must cope with null for an empty stage.
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT SetScissorRect(const RECT* rect) = 0;
  virtual HRESULT GetScissorRect(RECT* rect) = 0;
  virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;
  virtual BOOL GetSoftwareVertexProcessing() = 0;
  // Counts primitives, not vertices. Ten triangles read 30 vertices as a list but 12 as a strip or
  // fan, and ten separate lines read 20.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) = 0;
  // The base vertex is added to every index after it is fetched: indices 0 to 3 with base 100 read
  // vertices 100 to 103. The minimum vertex is given before that addition, so here it is 0 with a
  // vertex count of 4.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_vertex, UINT vertex_count,
                                       UINT start_index, UINT primitive_count) = 0;
  // Vertices come straight from the caller's memory, which may be reused once the call returns.
  // Direct3D 9 leaves stream 0 unbound afterwards, so a later DrawPrimitive needs SetStreamSource
  // again.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                                  UINT stride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_vertex, UINT vertex_count,
                                         UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                         const void* vertices, UINT stride) = 0;
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
  // This and SetVertexDeclaration describe the same thing, the vertex layout, and the later call
  // replaces the earlier. Code that saves one and restores the other can leave the wrong layout in
  // force.
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT GetFVF(DWORD* fvf) = 0;
  virtual HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
  // Offset and stride are in bytes: vertex i starts at offset + i * stride, so with offset 64 and
  // stride 32 vertex 3 starts at byte 160.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) = 0;
  virtual HRESULT SetStreamSourceFreq(UINT stream, UINT divider) = 0;
  virtual HRESULT GetStreamSourceFreq(UINT stream, UINT* divider) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9** indices) = 0;
  virtual HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
  virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
};

struct IDirect3DDevice9Ex : IDirect3DDevice9 {
  virtual HRESULT PresentEx(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty,
                            DWORD flags) = 0;
  virtual HRESULT CheckDeviceState(HWND window) = 0;
  virtual HRESULT SetMaximumFrameLatency(UINT latency) = 0;
  virtual HRESULT GetMaximumFrameLatency(UINT* latency) = 0;
  // As with CreateDeviceEx, the mode is null for windowed use and must agree with the parameters
  // for full screen.
  virtual HRESULT ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode) = 0;
  virtual HRESULT GetDisplayModeEx(UINT swap_chain, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) = 0;
};

// Creates the Direct3D 9Ex object of the software adapter. SDK version must be D3D_SDK_VERSION.
HRESULT Direct3DCreate9Ex(UINT sdk_version, IDirect3D9Ex** direct3d);

namespace platform::test {
// Controls of the Direct3D stand-in for tests; game code never calls them. They are
// process-wide and apply to every device. ResetDirect3DControls restores the defaults.

// What TestCooperativeLevel (and CheckDeviceState, Present) answer: D3D_OK,
// D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET. A successful ResetEx moves NOTRESET back to OK;
// while LOST, ResetEx fails with D3DERR_DEVICELOST.
void SetDeviceCooperativeLevel(HRESULT level);
// While set to a failure, Reset and ResetEx return it and change nothing.
void SetResetFailure(HRESULT failure);
// While set, creating a resource in the DEFAULT pool (textures, cube textures, surfaces,
// render targets, depth stencils, buffers) fails with D3DERR_OUTOFVIDEOMEMORY.
void SetVideoMemoryExhausted(bool exhausted);
// The next `count` creations of a resource in the DEFAULT pool fail with D3DERR_INVALIDCALL
// (a failure that is not running out of memory, so callers do not retry elsewhere).
void FailDefaultPoolCreations(int count);
// Marks one format unsupported: CheckDeviceFormat/CheckDeviceType refuse it and resources of
// that format cannot be created (D3DERR_INVALIDCALL).
void SetFormatUnsupported(D3DFORMAT format, bool unsupported);
// What SetDialogBoxMode answers: D3D_OK, 1, or a failure (which records nothing).
void SetDialogBoxModeResult(HRESULT result);
// Makes the Get of one named state fail with D3DERR_INVALIDCALL while every other Get works
// (one such state at a time; a new call replaces the old one): a render state, a sampler
// state, a texture-stage state, a light (GetLight), a light's enable state (GetLightEnable), a
// transform (GetTransform) or the viewport (GetViewport).
void FailRenderStateGet(D3DRENDERSTATETYPE state);
// Sampler and type together name the state, so failing a filter on sampler 0 leaves the same
// filter on sampler 1 readable.
void FailSamplerStateGet(DWORD sampler, D3DSAMPLERSTATETYPE type);
void FailTextureStageStateGet(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
void FailLightGet(DWORD index);
// Separate from FailLightGet, with its own StateGet kind. Since only one failing state is held,
// calling this after FailLightGet makes GetLight work again.
void FailLightEnableGet(DWORD index);
void FailTransformGet(D3DTRANSFORMSTATETYPE type);
void FailViewportGet();
// Makes SetLight of one light index fail with D3DERR_INVALIDCALL (storing nothing) until reset.
void FailLightSet(DWORD index);
// What GetDeviceCaps reports as TextureFilterCaps and MaxAnisotropy (by default point and
// linear filtering for minification, magnification and mip levels, and anisotropy 1).
void SetTextureFilterCaps(DWORD caps, DWORD max_anisotropy);
// The draw record: while on, every draw call is kept as called, before the device joins draws.
struct RecordedDraw {
  // A borrowed pointer that the record does not own. Compare the text and not the address, as
  // equal string literals need not share one.
  const char* call;  // "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP", "DrawIndexedPrimitiveUP"
  D3DPRIMITIVETYPE type;
  UINT primitive_count;
  UINT vertex_count;
  DWORD fvf;
  UINT stride;
  IDirect3DBaseTexture9* texture;  // stage 0; for comparison only, no reference is held
};
void RecordDraws(bool on);
// Returns the list by value, so draws made later do not alter what the caller holds. The texture
// pointers in it are still bare addresses and may outlive their textures.
std::vector<RecordedDraw> RecordedDraws();
// Because the settings outlive any device, call this between tests; otherwise a forced failure
// left by one carries into the next.
void ResetDirect3DControls();
}  // namespace platform::test
