// The software adapter's fixed capabilities and format support, and the test controls that
// force device loss, reset failures, memory exhaustion and unsupported formats.
#include "platform/d3d9/controls.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/forced_failures.h"
#include "platform/d3d9/format.h"

namespace platform::d3d9 {
namespace {

// Answers what the software adapter supports, and holds the process-wide switches with which tests
// make device calls fail. The platform::test functions write the switches and the platform::d3d9
// functions read them. Single values are atomics, while the set of unsupported formats and the
// list of recorded draws each have their own mutex. A switch stays set until it is overwritten or
// ResetDirect3DControls runs, except the default-pool count, which is used up by the failures it
// causes. A new switch therefore also needs a line in the reset.
std::atomic<HRESULT> g_cooperative_level{D3D_OK};
std::atomic<HRESULT> g_reset_failure{D3D_OK};
std::atomic<bool> g_video_memory_exhausted{false};
// Creations still to fail. It never drops below 0: the setter clamps negative counts and
// TakeDefaultPoolFailure stops at 0.
std::atomic<int> g_default_pool_failures{0};
std::atomic<HRESULT> g_dialog_box_mode_result{D3D_OK};
std::mutex g_formats_mutex;
// Read and changed only under g_formats_mutex.
std::set<int> g_unsupported_formats;
// The failing Get: kind in the top byte, index in the next three, type in the low word;
// 0 while no Get fails.
std::atomic<std::uint64_t> g_failing_get{0};
// The light index whose SetLight fails, or -1.
std::atomic<std::int64_t> g_failing_light_set{-1};
std::atomic<bool> g_stretch_rect_fails{false};
// The texture filters GetDeviceCaps reports: point and linear, anisotropy 1, unless a test says.
constexpr DWORD kTextureFilters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                                  D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
std::atomic<DWORD> g_texture_filter_caps{kTextureFilters};
std::atomic<DWORD> g_max_anisotropy{1};
std::atomic<bool> g_set_render_target_fails{false};

// Packing the whole request into one number lets a single atomic hold it, so a reader never sees
// the kind of one request with the index of another. The index is cut to 24 bits to keep it out of
// the kind's byte. Index 2 with type 5 fills the lower part as 0x0000000200000005.
std::uint64_t PackStateGet(const StateGet kind, const DWORD index, const DWORD type) {
  return static_cast<std::uint64_t>(kind) << 56 | static_cast<std::uint64_t>(index & 0xFFFFFF) << 32 | type;
}

bool IsTextureColorFormat(D3DFORMAT f) {
  // 24-bit RGB is a surface format only, as on common hardware.
  return IsColorFormat(f) && f != D3DFMT_R8G8B8;
}

// A fixed list, so a format is refused as a render target until it is added here; D3DFMT_R8G8B8
// and D3DFMT_L8, for instance, are refused. Usage and resource type are checked by
// FormatSupported.
bool IsRenderTargetFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_G16R16:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
      return true;
    default:
      return false;
  }
}

std::mutex g_draws_mutex;
std::atomic<bool> g_recording_draws{false};  // read without the lock on every draw call
// Entries survive the end of recording, so a test can stop first and read afterwards. Only
// ResetDirect3DControls empties the list.
std::vector<platform::test::RecordedDraw> g_draws;
}  // namespace

void RecordDrawCall(const char* call, const D3DPRIMITIVETYPE type, const UINT primitive_count, const UINT vertex_count,
                    const DWORD fvf, const UINT stride, IDirect3DBaseTexture9* texture) {
  // The common case, no recording, leaves here without touching the mutex.
  if (!g_recording_draws.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(g_draws_mutex);
  // The flag is tested again because recording may have stopped while this thread waited for the
  // lock. RecordDraws changes the flag under the same mutex, so once it has returned from
  // switching off, no further entry appears.
  if (g_recording_draws) g_draws.push_back({call, type, primitive_count, vertex_count, fvf, stride, texture});
}

HRESULT ForcedCooperativeLevel() { return g_cooperative_level; }
void SetForcedCooperativeLevel(HRESULT level) { g_cooperative_level = level; }
HRESULT ForcedResetFailure() { return g_reset_failure; }
bool VideoMemoryExhausted() { return g_video_memory_exhausted; }
// Uses up one pending failure and tells whether there was one: with a count of 2, the calls return
// true, true and then false. It changes state, so call it once per creation and not as a mere
// query.
bool TakeDefaultPoolFailure() {
  int left = g_default_pool_failures.load();
  // A failed exchange reloads the current count into left and the loop tries again, so two threads
  // cannot take the same failure. A successful one leaves left at the value before the decrement,
  // which is above 0, and that makes the result true.
  while (left > 0 && !g_default_pool_failures.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}
HRESULT ForcedDialogBoxModeResult() { return g_dialog_box_mode_result; }

bool FormatMarkedUnsupported(D3DFORMAT format) {
  const std::lock_guard lock(g_formats_mutex);
  return g_unsupported_formats.count(static_cast<int>(format)) != 0;
}

bool StateGetFails(const StateGet kind, const DWORD index, const DWORD type) {
  // Loaded once, so both tests below look at the same request even if a test changes it meanwhile.
  const std::uint64_t failing = g_failing_get.load(std::memory_order_relaxed);
  return failing != 0 && failing == PackStateGet(kind, index, type);
}

bool LightSetFails(const DWORD index) {
  // Widening the index to 64 bits keeps the -1 for "none" apart from real indices: 0xFFFFFFFF
  // becomes 4294967295 and does not match.
  return g_failing_light_set.load(std::memory_order_relaxed) == static_cast<std::int64_t>(index);
}

bool StretchRectFails() { return g_stretch_rect_fails.load(std::memory_order_relaxed); }
bool SetRenderTargetFails() { return g_set_render_target_fails.load(std::memory_order_relaxed); }

// A format marked unsupported is refused before anything else is considered. After that the usage
// decides, and the resource type alone counts only when neither depth-stencil nor render-target
// use is asked for. With both bits set, the format is judged as a depth format.
bool FormatSupported(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
  if (FormatMarkedUnsupported(format)) return false;
  // Keeps the low 16 bits, so query flags above them, such as D3DUSAGE_QUERY_FILTER, do not
  // influence the answer.
  const DWORD real_usage = usage & 0xFFFF;
  if (real_usage & D3DUSAGE_DEPTHSTENCIL) {
    return IsDepthFormat(format) && (type == D3DRTYPE_SURFACE || type == D3DRTYPE_TEXTURE);
  }
  if (real_usage & D3DUSAGE_RENDERTARGET) {
    return IsRenderTargetFormat(format) &&
           (type == D3DRTYPE_SURFACE || type == D3DRTYPE_TEXTURE || type == D3DRTYPE_CUBETEXTURE);
  }
  // Plain use: surfaces also accept depth formats, textures do not. Types without a case, such as
  // volume textures, are unsupported.
  switch (type) {
    case D3DRTYPE_SURFACE: return IsColorFormat(format) || IsDepthFormat(format);
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE: return IsTextureColorFormat(format);
    case D3DRTYPE_VERTEXBUFFER: return format == D3DFMT_VERTEXDATA;
    case D3DRTYPE_INDEXBUFFER: return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
    default: return false;
  }
}

bool DisplayFormatSupported(D3DFORMAT format) {
  return !FormatMarkedUnsupported(format) &&
         (format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5);
}

// Accepts the display formats and also the two variants with alpha, D3DFMT_A8R8G8B8 and
// D3DFMT_A1R5G5B5, which DisplayFormatSupported refuses.
bool BackBufferFormatSupported(D3DFORMAT format) {
  return !FormatMarkedUnsupported(format) &&
         (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
          format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5);
}

// The size must match exactly, but a refresh rate of 0 on either side fits any rate: 60 against 0
// matches, 60 against 75 does not. The mode's format only has to be displayable; it is not
// compared with the back buffer's format. Size must be filled in by the caller, or nothing
// matches.
bool FullscreenModeMatches(const D3DPRESENT_PARAMETERS& p, const D3DDISPLAYMODEEX& mode) {
  return mode.Size == sizeof(D3DDISPLAYMODEEX) && mode.Width == p.BackBufferWidth &&
         mode.Height == p.BackBufferHeight && DisplayFormatSupported(mode.Format) &&
         (mode.RefreshRate == 0 || mode.RefreshRate == p.FullScreen_RefreshRateInHz ||
          p.FullScreen_RefreshRateInHz == 0);
}

void FillCaps(D3DCAPS9& caps) {
  // Clearing first makes every capability that is not assigned below read as 0, meaning not
  // offered, whatever the caller's structure held.
  caps = D3DCAPS9{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = 0;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;  // no gamma ramp is applied, so none is claimed
  caps.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps.CursorCaps = D3DCURSORCAPS_COLOR;
  // Transform and lighting run in software but through the fixed-function path, which callers
  // select by this bit; shader versions stay 0.
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                 D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP |
                           D3DPMISCCAPS_PERSTAGECONSTANT | D3DPMISCCAPS_SEPARATEALPHABLEND;
  caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                    D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ZFOG |
                    D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
  caps.ZCmpCaps = 0xFF;
  caps.AlphaCmpCaps = 0xFF;
  caps.SrcBlendCaps = 0x3FFF;
  caps.DestBlendCaps = 0x3FFF;
  caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                   D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  // Cube textures exist but the fixed-function stages cannot sample them: no cube-map caps.
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                     D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
  // This and MaxAnisotropy come from test switches, so they can differ between calls; the other
  // values are fixed.
  caps.TextureFilterCaps = g_texture_filter_caps;
  caps.CubeTextureFilterCaps = 0;
  caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                  D3DLINECAPS_FOG;
  caps.MaxTextureWidth = 8192;
  caps.MaxTextureHeight = 8192;
  caps.MaxTextureRepeat = 8192;
  caps.MaxTextureAspectRatio = 8192;
  caps.MaxAnisotropy = g_max_anisotropy;
  caps.MaxVertexW = 1e10f;
  caps.GuardBandLeft = -8192.0f;
  caps.GuardBandTop = -8192.0f;
  caps.GuardBandRight = 8192.0f;
  caps.GuardBandBottom = 8192.0f;
  caps.StencilCaps = 0xFF;  // every operation, one-sided only
  // The low word is the number of texture coordinate sets, the same limit of 8 that FvfStride
  // applies.
  caps.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                       D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                       D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                       D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                       D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHAPM |
                       D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR |
                       D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA | D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR |
                       D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA | D3DTEXOPCAPS_DOTPRODUCT3 |
                       D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  caps.MaxActiveLights = 8;
  // Six user clip planes; no vertex blending or generated texture coordinates (skinning is
  // done by the caller).
  caps.MaxUserClipPlanes = 6;
  caps.MaxVertexBlendMatrices = 0;
  caps.MaxVertexBlendMatrixIndex = 0;
  caps.MaxPointSize = 64.0f;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  caps.VertexShaderVersion = 0;
  caps.PixelShaderVersion = 0;
  caps.MasterAdapterOrdinal = 0;
  caps.AdapterOrdinalInGroup = 0;
  caps.NumberOfAdaptersInGroup = 1;
  caps.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N |
                   D3DDTCAPS_USHORT2N | D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
  caps.NumSimultaneousRTs = 1;
  // Set separately from the texture filters, so SetTextureFilterCaps does not change what is
  // reported for StretchRect.
  caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                               D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
}

}  // namespace platform::d3d9

namespace platform::test {

void SetDeviceCooperativeLevel(HRESULT level) { d3d9::SetForcedCooperativeLevel(level); }
void SetResetFailure(HRESULT failure) { d3d9::g_reset_failure = failure; }
void SetVideoMemoryExhausted(bool exhausted) { d3d9::g_video_memory_exhausted = exhausted; }
// Replaces the pending count and does not add to it: asking for 3 and then 1 leaves 1.
void FailDefaultPoolCreations(const int count) { d3d9::g_default_pool_failures = count < 0 ? 0 : count; }
void SetDialogBoxModeResult(HRESULT result) { d3d9::g_dialog_box_mode_result = result; }

void SetFormatUnsupported(D3DFORMAT format, bool unsupported) {
  const std::lock_guard lock(d3d9::g_formats_mutex);
  // The set holds a format at most once, so one call with false undoes any number of marks, and
  // clearing an unmarked format does nothing.
  if (unsupported) d3d9::g_unsupported_formats.insert(static_cast<int>(format));
  else d3d9::g_unsupported_formats.erase(static_cast<int>(format));
}

// All the functions that make a Get fail share one slot, so one request is active at a time and
// the latest wins: a later FailViewportGet lets this render state be read again. Render states
// have no index, so 0 fills that place, and the caller of StateGetFails has to pass 0 as well.
void FailRenderStateGet(const D3DRENDERSTATETYPE state) {
  d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::Render, 0, static_cast<DWORD>(state));
}

void FailSamplerStateGet(const DWORD sampler, const D3DSAMPLERSTATETYPE type) {
  d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::Sampler, sampler, static_cast<DWORD>(type));
}

void FailTextureStageStateGet(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type) {
  d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::TextureStage, stage, static_cast<DWORD>(type));
}

// A light is named by its index alone, so the type is 0 here and must be 0 in the matching query.
void FailLightGet(const DWORD index) { d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::Light, index, 0); }

void FailLightEnableGet(const DWORD index) {
  d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::LightEnable, index, 0);
}

void FailTransformGet(const D3DTRANSFORMSTATETYPE type) {
  d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::Transform, 0, static_cast<DWORD>(type));
}

// With index and type both 0, the packed value is the kind alone. That kind must not be 0, because
// StateGetFails takes 0 as no request.
void FailViewportGet() { d3d9::g_failing_get = d3d9::PackStateGet(d3d9::StateGet::Viewport, 0, 0); }

// Uses a slot of its own, so a failing SetLight can be combined with one failing Get. One index
// fails at a time.
void FailLightSet(const DWORD index) { d3d9::g_failing_light_set = static_cast<std::int64_t>(index); }

// Switching on does not clear earlier entries; a second recording is appended to the first.
void RecordDraws(const bool on) {
  const std::lock_guard lock(d3d9::g_draws_mutex);
  d3d9::g_recording_draws = on;
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// drawing.
std::vector<RecordedDraw> RecordedDraws() {
  const std::lock_guard lock(d3d9::g_draws_mutex);
  return d3d9::g_draws;
}
void FailStretchRect(const bool fail) { d3d9::g_stretch_rect_fails = fail; }
void FailSetRenderTarget(const bool fail) { d3d9::g_set_render_target_fails = fail; }

void SetTextureFilterCaps(DWORD caps, DWORD max_anisotropy) {
  d3d9::g_texture_filter_caps = caps;
  d3d9::g_max_anisotropy = max_anisotropy;
}

// Puts every switch back to its starting value, one after another and not as a single step, so
// device calls running at the same time may see a mixture.
void ResetDirect3DControls() {
  SetTextureFilterCaps(d3d9::kTextureFilters, 1);
  {
    // The inner block releases this mutex before the rest runs, so the function never holds both
    // mutexes. Stopping and clearing under one lock keeps a waiting draw call from adding an entry
    // to the emptied list.
    const std::lock_guard lock(d3d9::g_draws_mutex);
    d3d9::g_recording_draws = false;
    d3d9::g_draws.clear();
  }
  d3d9::g_failing_get = 0;
  d3d9::g_stretch_rect_fails = false;
  d3d9::g_set_render_target_fails = false;
  d3d9::g_failing_light_set = -1;
  d3d9::SetForcedCooperativeLevel(D3D_OK);
  SetResetFailure(D3D_OK);
  SetVideoMemoryExhausted(false);
  FailDefaultPoolCreations(0);
  SetDialogBoxModeResult(D3D_OK);
  // Held until the function returns. std::mutex cannot be locked twice by one thread, so a call to
  // SetFormatUnsupported must not be placed after this line.
  const std::lock_guard lock(d3d9::g_formats_mutex);
  d3d9::g_unsupported_formats.clear();
}

}  // namespace platform::test
