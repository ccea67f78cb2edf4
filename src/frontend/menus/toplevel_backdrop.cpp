// The "SystemMenu" process's backdrop: the last frame copied at half size when the process is
// made, drawn five times at low alpha around its place (a blur of about two pixels at the logical
// scale that darkens it to about half) over black. The frozen picture never changes, so the blur
// is drawn once into a texture of the back buffer's size and each frame copies it.
#include <deque>
#include <memory>

#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/texture.h"
#include "frontend/menus/toplevel_process.h"

namespace tovrane::frontend {
namespace {

// Each pass leaves 223/255 of what lies below it, so after five passes over black about 0.51 of
// the black remains and the picture shows at about 0.49 of its brightness.
constexpr BYTE kBlurAlpha = 32;

using surface_ptr = std::unique_ptr<IDirect3DSurface9, void (*)(IDirect3DSurface9*)>;

void ReleaseSurface(IDirect3DSurface9* const surface) {
  if (surface) surface->Release();
}

// GetBackBuffer adds a reference, which the returned holder gives back. The result is empty
// without a device or when the call fails, so callers test it before use.
surface_ptr BackBuffer(IDirect3DDevice9Ex* const device) {
  IDirect3DSurface9* back = nullptr;
  if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) back = nullptr;
  return surface_ptr(back, ReleaseSurface);
}

// The states the backdrop is drawn with, put back in reverse order when the scope ends.
class backdrop_states_t {
 public:
  backdrop_states_t() {
    // The depth test is on but passes every pixel, and depth writes are off, so the overlapping
    // passes cannot reject one another and leave the depth buffer as the clear set it.
    static constexpr std::pair<D3DRENDERSTATETYPE, DWORD> kRender[] = {
        {D3DRS_LIGHTING, FALSE},       {D3DRS_ALPHAREF, 0},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_FOGENABLE, FALSE},      {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_ZENABLE, TRUE},         {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_ZFUNC, D3DCMP_ALWAYS},  {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
        {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};
    static constexpr std::pair<D3DSAMPLERSTATETYPE, DWORD> kSampler[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                                                                          {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
                                                                          {D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                                                          {D3DSAMP_MAGFILTER, D3DTEXF_POINT}};
    // Colour and alpha are both texture times diffuse, which is how the alpha set on the plane
    // reaches the blend.
    static constexpr std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> kStage[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},     {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_DIFFUSE},     {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},     {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_TEXCOORDINDEX, 0},             {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}};
    for (const auto& [state, value] : kRender) render_.emplace_back(state, value);
    for (const auto& [state, value] : kSampler) samplers_.emplace_back(state, value);
    for (const auto& [state, value] : kStage) stages_.emplace_back(0, state, value);
  }
  // Popped from the back by hand because a deque's own destructor promises no order, and the
  // states must unwind last set, first restored.
  ~backdrop_states_t() {
    while (!stages_.empty()) stages_.pop_back();
    while (!samplers_.empty()) samplers_.pop_back();
    while (!render_.empty()) render_.pop_back();
  }
  backdrop_states_t(const backdrop_states_t&) = delete;
  backdrop_states_t& operator=(const backdrop_states_t&) = delete;

 private:
  // A deque constructs its elements in place and does not move them as it grows at the end, so
  // each scope object restores its state just once.
  std::deque<scoped_render_state_t> render_;
  std::deque<scoped_sampler_state_t> samplers_;
  std::deque<scoped_texture_stage_state_t> stages_;
};

// The back buffer stretched into level 0 of the plane's texture.
HRESULT CopyBackBuffer(IDirect3DDevice9Ex* const device, IDirect3DSurface9* const back, const D3DPlane& plane) {
  IDirect3DTexture9* const texture = plane.texture ? plane.texture->Plain() : nullptr;
  IDirect3DSurface9* level = nullptr;
  if (!texture || FAILED(texture->GetSurfaceLevel(0, &level)) || !level) return E_FAIL;
  // GetSurfaceLevel added a reference; the holder gives it back on the early return below as well.
  const surface_ptr level_holder(level, ReleaseSurface);
  D3DSURFACE_DESC from{}, to{};
  if (FAILED(back->GetDesc(&from)) || FAILED(level->GetDesc(&to))) return E_FAIL;
  const RECT source{0, 0, static_cast<LONG>(from.Width), static_cast<LONG>(from.Height)};
  const RECT destination{0, 0, static_cast<LONG>(to.Width), static_cast<LONG>(to.Height)};
  return device->StretchRect(back, &source, level, &destination, D3DTEXF_LINEAR);
}

// A quad of the texture's size at (0, 0), scaled to cover the back buffer.
HRESULT PlaceBackdrop(D3DPlane& plane, const D3DSURFACE_DESC& back) {
  plane.SetName(u"System menu BG");
  plane.texture->SetFileName(u"System menu BG");
  const float w = static_cast<float>(plane.texture->surface_width);
  const float h = static_cast<float>(plane.texture->surface_height);
  // Strip order: top left, top right, bottom left, bottom right. Direct3D 9 has pixel centres at
  // whole coordinates, hence the half-pixel shift.
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  plane.position[0] = plane.position[1] = 0.0f;
  // Taken from the real sizes instead of a fixed 2, because halving drops an odd pixel: a width of
  // 1367 gives a texture of 683 and a scale of about 2.0015, which still reaches the right edge.
  plane.scale[0] = static_cast<float>(back.Width) / w;
  plane.scale[1] = static_cast<float>(back.Height) / h;
  plane.flags |= PlanePositionsChanged;
  return plane.CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, quad, 4, 0, D3DPOOL_SYSTEMMEM);
}

}  // namespace

void toplevel_t::capture_backdrop() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const surface_ptr back = BackBuffer(device);
  D3DSURFACE_DESC desc{};
  // A side of 1 would halve to 0, which is no valid texture size. Returning here leaves no new
  // backdrop, and draw() then shows plain black.
  if (!back || FAILED(back->GetDesc(&desc)) || desc.Width < 2 || desc.Height < 2) return;
  auto* const plane = new D3DPlane();
  // StretchRect can write to a texture's surface only if the texture is a render target.
  HRESULT hr = plane->CreateTexture(desc.Width / 2, desc.Height / 2, D3DUSAGE_RENDERTARGET, desc.Format, true);
  if (SUCCEEDED(hr)) hr = CopyBackBuffer(device, back.get(), *plane);
  if (SUCCEEDED(hr)) hr = PlaceBackdrop(*plane, desc);
  if (FAILED(hr)) {
    plane->Release();
    return;
  }
  // Stored only after every step succeeded, so draw() does not meet a half-built plane.
  backdrop = plane;
}

int toplevel_t::draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return 1;
  // Lives until draw() returns, so the blur passes run under these states whether they go to the
  // texture or to the screen.
  const backdrop_states_t states;
  if (const surface_ptr back = BackBuffer(device)) device->SetRenderTarget(0, back.get());
  // Clearing depth fails when no depth buffer is bound; the second call then clears the colour
  // alone.
  if (FAILED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0)))
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  if (backdrop) draw_backdrop();
  return 1;
}

void toplevel_t::draw_backdrop() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const surface_ptr back = BackBuffer(device);
  IDirect3DSurface9* level = nullptr;
  if (back && compose_backdrop() && SUCCEEDED(composed_backdrop->Plain()->GetSurfaceLevel(0, &level))) {
    const surface_ptr level_holder(level, ReleaseSurface);
    // Both surfaces have the same size, so point sampling copies pixel for pixel.
    if (SUCCEEDED(device->StretchRect(level, nullptr, back.get(), nullptr, D3DTEXF_POINT))) return;
  }
  blur_backdrop();
}

// Keeps the blurred backdrop drawn over black in a render-target texture of the back buffer's
// size and format; false when there is none (the blur is then drawn straight onto the screen).
bool toplevel_t::compose_backdrop() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const surface_ptr back = BackBuffer(device);
  D3DSURFACE_DESC desc{};
  if (!back || FAILED(back->GetDesc(&desc))) return false;
  // The blur is reused while the back buffer keeps its size. After a change from 1280x720 to
  // 1920x1080 the old texture is released and the blur drawn again.
  if (composed_backdrop && composed_backdrop->surface_width == desc.Width &&
      composed_backdrop->surface_height == desc.Height)
    return true;
  forget_composed_backdrop(0, 0, this);
  D3DTexture* made = nullptr;
  if (FAILED(D3D_CreateTexture(&made, desc.Width, desc.Height, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT)) ||
      !made)
    return false;
  IDirect3DSurface9* level = nullptr;
  if (!made->Plain() || FAILED(made->Plain()->GetSurfaceLevel(0, &level)) || !level) {
    made->Release();
    return false;
  }
  const surface_ptr level_holder(level, ReleaseSurface);
  made->SetFileName(u"System menu BG blurred");
  bool drawn = SUCCEEDED(device->SetRenderTarget(0, level)) &&
               SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
  if (drawn) blur_backdrop();
  // The back buffer is bound again before drawn is tested, so a failed clear cannot leave later
  // drawing aimed at the texture.
  drawn = SUCCEEDED(device->SetRenderTarget(0, back.get())) && drawn;
  if (!drawn) {
    made->Release();
    return false;
  }
  composed_backdrop = made;
  return true;
}

// Clearing the pointer after the release makes a repeated call harmless and has compose_backdrop()
// build anew.
void toplevel_t::forget_composed_backdrop(int, int, void* const self) {
  auto* const process = static_cast<toplevel_t*>(self);
  if (process->composed_backdrop) process->composed_backdrop->Release();
  process->composed_backdrop = nullptr;
}

// Draws into whichever target is bound and needs a backdrop, which draw() checks first.
void toplevel_t::blur_backdrop() {
  // Overrides the point filters of backdrop_states_t, so the half-size picture is enlarged
  // smoothly.
  const scoped_sampler_filter_t linear(D3DTEXF_LINEAR);
  const D3DApplication* const app = GetD3DApplication();
  const float unit = static_cast<float>((app ? app->Draw2DScale : 1.0) * 1.25);
  // At a Draw2DScale of 1 the unit is 1.25 and the offset 1.875 pixels.
  const float d = unit * 1.5f;
  const float x = backdrop->position[0], y = backdrop->position[1];
  const float offsets[5][2] = {{0, 0}, {0, d}, {0, -d}, {d, 0}, {-d, 0}};
  backdrop->SetAlpha(kBlurAlpha);
  for (const auto& offset : offsets) {
    // Counted from the saved x and y, so the offsets do not add up from pass to pass.
    backdrop->position[0] = x + 0.5f + offset[0];
    backdrop->position[1] = y + 0.5f + offset[1];
    backdrop->flags |= PlanePositionsChanged;
    backdrop->Draw(false);
  }
  // Full alpha and the saved position go back, so a later blur starts from the same place.
  backdrop->SetAlpha(255);
  backdrop->position[0] = x;
  backdrop->position[1] = y;
  backdrop->flags |= PlanePositionsChanged;
}

}  // namespace tovrane::frontend
