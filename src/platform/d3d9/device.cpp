// The device's life: creation of its swap chain in memory, reference counting, the
// cooperative level and reset cycle, presenting into the kept frame, the cursor and the
// device-wide queries.
#include "platform/d3d9/device.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/worker_pool.h"
#include "platform/windows/window_present.h"

namespace platform::d3d9 {
namespace {

// Builds and rebuilds the surfaces a device draws into, and turns the finished back buffer into a
// packed array of 32-bit words for the window and an optional hook. Creation and reset both run
// through BuildSwapChain, which checks a copy of the parameters, drops the old surfaces, makes new
// ones and ends by restoring the default states. PresentFrame finishes the recorded draws, copies
// the rows and hands the frame on. Recorded draws are flushed before a reset releases surfaces and
// before the cursor image is read. The cooperative level reported is whatever
// ForcedCooperativeLevel returns.
std::mutex g_hook_mutex;
// Shared by all devices in the process and guarded by g_hook_mutex. An empty hook means that
// nobody is listening.
PresentHook g_present_hook;

constexpr UINT kDefaultWindowWidth = 640;
constexpr UINT kDefaultWindowHeight = 480;

// Rows [y0, y1) of the back buffer as opaque A8R8G8B8 words, each row in one pass. The 32-bit
// formats the back buffer usually has take whole words; the others go texel by texel.
void CopyRows(const SurfaceView& view, D3DCOLOR* out, UINT y0, UINT y1) {
  // Both formats already have the output's byte layout, so a row can be moved without decoding its
  // texels.
  const bool words = view.format == D3DFMT_X8R8G8B8 || view.format == D3DFMT_A8R8G8B8;
  const UINT bpp = BytesPerPixel(view.format);
  // A format without alpha leaves its top byte undefined, so 0xFF is ORed in. A format with alpha
  // ORs in zero and keeps its own values.
  const D3DCOLOR opaque = HasAlpha(view.format) ? 0 : 0xFF000000u;
  // The output has no padding between rows, so row y0 starts at y0 * width. Calls for separate row
  // ranges write separate memory and can run at the same time.
  out += static_cast<std::size_t>(y0) * view.width;
  for (UINT y = y0; y < y1; ++y, out += view.width) {
    const BYTE* row = view.Row(y);
    if (words && !opaque) {
      std::memcpy(out, row, static_cast<std::size_t>(view.width) * 4);
    } else if (words) {
      // Eight words at a time (a block of known size is vectorised; a loop to the width is not).
      const UINT width = view.width;
      UINT x = 0;
      // Written as x + 8 <= width so that a block never runs past the row: a width of 13 takes one
      // block of eight and leaves five words to the loop below.
      for (; x + 8 <= width; x += 8) {
        D3DCOLOR c[8];
        std::memcpy(c, row + static_cast<std::size_t>(x) * 4, sizeof c);
        // The words pass through a local array because memcpy makes no demand on the alignment of
        // the row's bytes.
        for (D3DCOLOR& word : c) word |= opaque;
        std::memcpy(out + x, c, sizeof c);
      }
      for (; x < width; ++x) {
        D3DCOLOR c;
        std::memcpy(&c, row + static_cast<std::size_t>(x) * 4, 4);
        out[x] = c | opaque;
      }
    } else {
      for (UINT x = 0; x < view.width; ++x) out[x] = ReadArgb(view.format, row + x * bpp) | opaque;
    }
  }
}

// The whole frame; a large one in bands of rows over the rasteriser's workers.
void CopyFrame(const SurfaceView& view, D3DCOLOR* out) {
  constexpr UINT kBandRows = 32;
  constexpr std::size_t kSpreadPixels = 256 * 1024;
  raster::WorkerPool& pool = raster::WorkerPool::Instance();
  // Below 262144 pixels the copy stays on this thread: 512x384 is 196608 pixels and is copied
  // here, while 640x480 is 307200 and is spread when the pool has more than one thread.
  if (static_cast<std::size_t>(view.width) * view.height < kSpreadPixels || pool.Threads() == 1) {
    CopyRows(view, out, 0, view.height);
    return;
  }
  // Rounds up so that a partial last band is counted: 1080 rows give (1080 + 31) / 32 = 34 bands,
  // and the last one covers rows 1056 to 1079.
  const int bands = static_cast<int>((view.height + kBandRows - 1) / kBandRows);
  pool.Run(bands, [&](int band) {
    const UINT y0 = static_cast<UINT>(band) * kBandRows;
    // The min stops the last band at the image's end when the height is not a multiple of 32.
    CopyRows(view, out, y0, std::min(view.height, y0 + kBandRows));
  });
}

// Fills defaults into the parameters and checks them, as device creation and reset do.
HRESULT CheckParameters(D3DPRESENT_PARAMETERS& p) {
  // Works in place and may have filled in some defaults before it fails, so callers pass a copy. A
  // windowed request with zero size, unknown format and zero count comes out as 640x480, X8R8G8B8
  // and one back buffer.
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_FLIPEX) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p.Windowed) {
    // Without a client area to measure, a zero size takes the window's default size.
    if (p.BackBufferWidth == 0) p.BackBufferWidth = kDefaultWindowWidth;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = kDefaultWindowHeight;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
    // A refresh rate belongs to a full-screen mode; a window has to leave it at zero.
    if (p.FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
  } else if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
    return D3DERR_INVALIDCALL;
  }
  // Zero is turned into one here, which GetBackBuffer relies on: it accepts only indices below
  // this count.
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (!BackBufferFormatSupported(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !FormatSupported(p.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE))
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

}  // namespace

// Takes a reference on the parent object, given back in the destructor. No surfaces exist until
// Initialize succeeds.
Device::Device(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior)
    : direct3d_(direct3d), creation_{adapter, type, focus, behavior} {
  direct3d_->AddRef();
  state_.software_vertex_processing = (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
}

Device::~Device() {
  // Recorded draws may still refer to the bound resources and surfaces, so they are carried out
  // before any of those are released.
  pending_.Flush();
  ReleaseBindings();
  // These are the device's own references; the ones held by the render target and depth bindings
  // went with ReleaseBindings.
  if (back_buffer_) back_buffer_->Release();
  if (auto_depth_) auto_depth_->Release();
  // Resources the application still holds outlive us; they forget their device.
  for (Tracked* object : live_) object->DeviceGone();
  // The loop above walks live_ itself, so DeviceGone must not erase entries from the set: that
  // would invalidate the iterator in use.
  live_.clear();
  direct3d_->Release();
}

void Device::Track(Tracked* object) {
  const std::lock_guard lock(mutex_);
  live_.insert(object);
}

void Device::Untrack(Tracked* object) {
  const std::lock_guard lock(mutex_);
  live_.erase(object);
}

// Does no flush and takes no lock, unlike ResetEx, so it is meant for a device that has not drawn
// yet.
HRESULT Device::Initialize(D3DPRESENT_PARAMETERS* parameters) { return BuildSwapChain(parameters); }

HRESULT Device::BuildSwapChain(D3DPRESENT_PARAMETERS* parameters) {
  // The caller's structure is written only after the surfaces exist, so a rejected request leaves
  // it as it was.
  D3DPRESENT_PARAMETERS p = *parameters;
  const HRESULT checked = CheckParameters(p);
  if (FAILED(checked)) return checked;
  // Both checks come before the first release, so a request refused here leaves the current chain
  // and its bindings in place.
  if (VideoMemoryExhausted()) return D3DERR_OUTOFVIDEOMEMORY;

  // The bindings hold references of their own on the back buffer and depth buffer, so these must
  // go as well as the device's.
  ReleaseBindings();
  if (back_buffer_) back_buffer_->Release();
  if (auto_depth_) auto_depth_->Release();
  back_buffer_ = nullptr;
  auto_depth_ = nullptr;

  const D3DSURFACE_DESC back_desc{p.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                  D3DMULTISAMPLE_NONE, 0, p.BackBufferWidth, p.BackBufferHeight};
  // The last argument makes the back buffer lockable only when the application asked for it
  // through the flag.
  back_buffer_ = new Surface(this, back_desc, (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
  if (p.EnableAutoDepthStencil) {
    const D3DSURFACE_DESC depth_desc{p.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL,
                                     D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, p.BackBufferWidth,
                                     p.BackBufferHeight};
    // There is no flag for the depth buffer; whether it can be locked follows from its format.
    auto_depth_ = new Surface(this, depth_desc, IsLockableDepthFormat(p.AutoDepthStencilFormat));
  }
  // Must be stored before the two calls below: ResetStates takes the back buffer's size from
  // parameters_, and PresentWindow takes the device window from it.
  parameters_ = p;
  *parameters = p;
  ResetStates();
  // A full-screen chain takes the display at its mode; a windowed one gives it back.
  platform::SetWindowExclusiveFullscreen(PresentWindow(nullptr), !p.Windowed, static_cast<int>(p.BackBufferWidth),
                                         static_cast<int>(p.BackBufferHeight),
                                         static_cast<int>(p.FullScreen_RefreshRateInHz));
  return D3D_OK;
}

HWND Device::PresentWindow(HWND override_window) const {
  if (override_window) return override_window;
  return parameters_.hDeviceWindow ? parameters_.hDeviceWindow : creation_.hFocusWindow;
}

// Gives back one reference for each binding and clears the pointer, so a second call does nothing.
// BuildSwapChain depends on this, since it calls here directly and again through ResetStates.
void Device::ReleaseBindings() {
  for (auto*& texture : state_.textures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  for (StreamSource& stream : state_.streams) {
    if (stream.buffer) stream.buffer->Release();
    stream = StreamSource{};
  }
  if (state_.declaration) state_.declaration->Release();
  state_.declaration = nullptr;
  if (state_.indices) state_.indices->Release();
  state_.indices = nullptr;
  for (auto*& target : state_.render_targets) {
    if (target) target->Release();
    target = nullptr;
  }
  if (state_.depth_stencil) state_.depth_stencil->Release();
  state_.depth_stencil = nullptr;
}

void Device::ResetStates() {
  // Tells the draw recorder first that the state it has been working from is about to change.
  pending_.StateChanged();
  // Comes before the defaults are written: a pointer overwritten without a release would leak its
  // reference.
  ReleaseBindings();
  SetDefaultStates(state_, parameters_.BackBufferWidth, parameters_.BackBufferHeight, auto_depth_ != nullptr);
  // Set after the defaults so that they cannot override what the creation flags asked for.
  state_.software_vertex_processing = (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  state_.render_targets[0] = back_buffer_;
  // The binding gets its own reference beside the one in back_buffer_, so unbinding the target
  // later does not destroy the surface.
  back_buffer_->AddRef();
  if (auto_depth_) {
    state_.depth_stencil = auto_depth_;
    auto_depth_->AddRef();
  }
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3DDevice9, &IID_IDirect3DDevice9Ex});
}

ULONG Device::AddRef() { return ++references_; }

ULONG Device::Release() {
  // The result is kept in a local because references_ is gone once the object has deleted itself.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The level is not derived from the window or display; ResetEx and PresentFrame consult the same
// value.
HRESULT Device::TestCooperativeLevel() { return ForcedCooperativeLevel(); }

HRESULT Device::CheckDeviceState(HWND) { return ForcedCooperativeLevel(); }

UINT Device::GetAvailableTextureMem() {
  // Keeps live_ from changing under the loop while another thread creates or releases a resource.
  const std::lock_guard lock(mutex_);
  std::size_t used = 0;
  for (const Tracked* object : live_) used += object->VideoBytes();
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge number
  // once the resources exceed the budget. With 100.5 MB left, the division below reports 100 MB.
  const UINT64 left = used >= kVideoMemoryBytes ? 0 : kVideoMemoryBytes - used;
  return static_cast<UINT>(left / (1024 * 1024) * (1024 * 1024));  // whole megabytes, as documented
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  *direct3d = direct3d_;
  direct3d_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  FillCaps(*caps);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
  if (swap_chain != 0 || !mode) return D3DERR_INVALIDCALL;
  if (parameters_.Windowed) {
    // A window shows on its adapter's desktop, whatever mode that display is in.
    return direct3d_->GetAdapterDisplayMode(creation_.AdapterOrdinal, mode);
  } else {
    // Full screen reports the mode the application asked for; a rate of zero, meaning no
    // preference, is answered with kRefreshRate.
    const UINT rate = parameters_.FullScreen_RefreshRateInHz ? parameters_.FullScreen_RefreshRateInHz : kRefreshRate;
    *mode = {parameters_.BackBufferWidth, parameters_.BackBufferHeight, rate, parameters_.BackBufferFormat};
  }
  return D3D_OK;
}

HRESULT Device::GetDisplayModeEx(UINT swap_chain, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) {
  if (mode) {
    // The caller has to fill in Size beforehand; any other value is refused before the structure
    // is written.
    if (mode->Size != sizeof(D3DDISPLAYMODEEX)) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE plain;
    const HRESULT hr = GetDisplayMode(swap_chain, &plain);
    if (FAILED(hr)) return hr;
    *mode = {sizeof(D3DDISPLAYMODEEX), plain.Width, plain.Height, plain.RefreshRate, plain.Format,
             D3DSCANLINEORDERING_PROGRESSIVE};
  }
  if (rotation) *rotation = D3DDISPLAYROTATION_IDENTITY;
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  return ResetEx(parameters, nullptr);
}

HRESULT Device::ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode) {
  // Recorded draws still aim at the surfaces that BuildSwapChain is about to release, so they are
  // finished first, and before the lock is taken.
  pending_.Flush();
  const std::lock_guard lock(mutex_);
  if (!parameters) return D3DERR_INVALIDCALL;
  // A lost device cannot be reset yet. D3DERR_DEVICENOTRESET passes this check, since a reset is
  // what ends that state.
  if (ForcedCooperativeLevel() == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
  if (FAILED(ForcedResetFailure())) return ForcedResetFailure();
  if (parameters->Windowed && fullscreen_mode) return D3DERR_INVALIDCALL;
  if (fullscreen_mode && !FullscreenModeMatches(*parameters, *fullscreen_mode)) return D3DERR_INVALIDCALL;
  const HRESULT hr = BuildSwapChain(parameters);
  if (FAILED(hr)) return hr;
  // Reached only after the new chain was built, so a failed reset leaves the device still asking
  // for one.
  if (ForcedCooperativeLevel() == D3DERR_DEVICENOTRESET) SetForcedCooperativeLevel(D3D_OK);
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Every back buffer of the chain is the same memory here: frames are copied out at present.
  if (swap_chain != 0 || index >= parameters_.BackBufferCount || !back_buffer_) return D3DERR_INVALIDCALL;
  *out = back_buffer_;
  back_buffer_->AddRef();
  return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND override_window, const RGNDATA*) {
  return PresentFrame(override_window);
}

HRESULT Device::PresentEx(const RECT*, const RECT*, HWND override_window, const RGNDATA*, DWORD) {
  return PresentFrame(override_window);
}

HRESULT Device::PresentFrame(HWND override_window) {
  // The pending draws hand each band of rows on as they finish with it, still in the cache of
  // the thread that drew it: the frame is copied there (the level is checked again below; only
  // a test changes it meanwhile).
  const SurfaceView view = back_buffer_->view();
  bool copied = false;
  if (SUCCEEDED(ForcedCooperativeLevel())) {
    // Sized before the flush starts, because the callback writes through the buffer's pointer and
    // a later resize could move it.
    frame_.pixels.resize(static_cast<std::size_t>(view.width) * view.height);
    // The callback's y1 is the last row itself, while CopyRows wants the row after it: a band of 0
    // to 31 is passed on as 0 and 32.
    copied = pending_.FlushThen(static_cast<int>(view.height), [&](int y0, int y1) {
      CopyRows(view, frame_.pixels.data(), static_cast<UINT>(y0), static_cast<UINT>(y1) + 1);
    });
  } else {
    pending_.Flush();
  }
  PresentHook hook;
  {
    const std::lock_guard lock(mutex_);
    const HRESULT level = ForcedCooperativeLevel();
    // Presenting reports a device that awaits its reset as lost; TestCooperativeLevel is where the
    // two states can be told apart.
    if (FAILED(level)) return level == D3DERR_DEVICENOTRESET ? D3DERR_DEVICELOST : level;
    frame_.width = view.width;
    frame_.height = view.height;
    // The fallback when the flush did not hand over the rows. The buffer is sized again because
    // the first branch may have been skipped.
    if (!copied) {
      frame_.pixels.resize(static_cast<std::size_t>(view.width) * view.height);
      CopyFrame(view, frame_.pixels.data());
    }
    ++frame_.number;
    const std::lock_guard hook_lock(g_hook_mutex);
    // Copied under the lock but called after it is released, so a hook may itself call
    // SetPresentHook without deadlocking on this non-recursive mutex.
    hook = g_present_hook;
  }
  const HWND window = PresentWindow(override_window);
  // The window shows the frame when it has a screen; without one this only counts it. Every
  // interval but "immediate" (default and one, the ones the caps offer) waits for the sync.
  const bool vsync = parameters_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  platform::PresentWindowFrame(window, frame_.pixels.data(), static_cast<int>(frame_.width),
                               static_cast<int>(frame_.height), static_cast<int>(frame_.width * 4), vsync);
  if (hook) hook(window, frame_);
  return D3D_OK;
}

HRESULT Device::SetMaximumFrameLatency(UINT latency) {
  if (latency > 20) return D3DERR_INVALIDCALL;
  // Zero asks for the default, so the getter then reports 3, the same value a new device starts
  // with.
  frame_latency_ = latency == 0 ? 3 : latency;
  return D3D_OK;
}

HRESULT Device::GetMaximumFrameLatency(UINT* latency) {
  if (!latency) return D3DERR_INVALIDCALL;
  *latency = frame_latency_;
  return D3D_OK;
}

HRESULT Device::SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9* bitmap) {
  Surface* surface = dynamic_cast<Surface*>(bitmap);
  // Covers a null bitmap as well as a surface of another implementation, since dynamic_cast gives
  // null for both.
  if (!surface) return D3DERR_INVALIDCALL;
  // Draws recorded into the bitmap have to land before its pixels are read.
  pending_.Flush();
  const SurfaceView view = surface->view();
  // The hotspot must lie inside the image: for a 32x32 bitmap each coordinate may be at most 31. A
  // refusal leaves the previous cursor unchanged.
  if (view.format != D3DFMT_A8R8G8B8 || hotspot_x >= view.width || hotspot_y >= view.height)
    return D3DERR_INVALIDCALL;
  cursor_.width = view.width;
  cursor_.height = view.height;
  cursor_.hotspot_x = hotspot_x;
  cursor_.hotspot_y = hotspot_y;
  cursor_.pixels.resize(static_cast<std::size_t>(view.width) * view.height);
  // Goes row by row because the surface's rows may be spaced wider than the packed cursor image.
  for (UINT y = 0; y < view.height; ++y)
    std::memcpy(&cursor_.pixels[static_cast<std::size_t>(y) * view.width], view.Row(y), view.width * 4u);
  return D3D_OK;
}

void Device::SetCursorPosition(int x, int y, DWORD) {
  cursor_.x = x;
  cursor_.y = y;
}

HRESULT Device::SetDialogBoxMode(BOOL enable) {
  const HRESULT result = ForcedDialogBoxModeResult();
  // A forced failure is returned with the stored mode untouched.
  if (SUCCEEDED(result)) dialog_box_mode_ = enable != FALSE;
  return result;
}

BOOL Device::ShowCursor(BOOL show) {
  const BOOL was = cursor_.visible ? TRUE : FALSE;
  cursor_.visible = show != FALSE;
  return was;
}

Device* AsDevice(IDirect3DDevice9* device) { return dynamic_cast<Device*>(device); }

void SetPresentHook(PresentHook hook) {
  // Waits for a PresentFrame that is copying the hook. One that already has its copy may still
  // call the old hook after this returns.
  const std::lock_guard lock(g_hook_mutex);
  g_present_hook = std::move(hook);
}

}  // namespace platform::d3d9
