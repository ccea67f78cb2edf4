// A character model on the screen: its textures, its draw through the view's render mode, its
// hit-area rectangles and what it holds of the device across a reset.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model.h"
#include "script/model/model_setting_json.h"
#include "script/model/lapp_texture_manager.h"

namespace tovrane::script {
namespace {

// The sampler and render states a model draw changes, read before it and put back after it in
// the opposite order.
class SavedDrawStates {
 public:
  // The constructor only reads. The values land in arrays that run parallel to kSamplers and
  // kRender, so entry i of a value array belongs to entry i of its table.
  explicit SavedDrawStates(IDirect3DDevice9* device) : device_(device) {
    for (std::size_t i = 0; i < kSamplers.size(); ++i)
      device_->GetSamplerState(kSamplers[i].sampler, kSamplers[i].type, &sampler_values_[i]);
    for (std::size_t i = 0; i < kRender.size(); ++i) device_->GetRenderState(kRender[i], &render_values_[i]);
  }
  // Render states were read last and go back first, then the samplers, each list from its end. The
  // loops test `i-- > 0` because the index is unsigned: it stops after entry 0 without wrapping.
  ~SavedDrawStates() {
    for (std::size_t i = kRender.size(); i-- > 0;) device_->SetRenderState(kRender[i], render_values_[i]);
    for (std::size_t i = kSamplers.size(); i-- > 0;)
      device_->SetSamplerState(kSamplers[i].sampler, kSamplers[i].type, sampler_values_[i]);
  }
  // A copy would write the saved values back a second time, at the end of its own life, over
  // whatever had been set since.
  SavedDrawStates(const SavedDrawStates&) = delete;
  SavedDrawStates& operator=(const SavedDrawStates&) = delete;

 private:
  struct SamplerState {
    DWORD sampler;
    D3DSAMPLERSTATETYPE type;
  };
  // A draw that changes another sampler state must add it here, or the change outlives the draw.
  // The value array takes its size from this table, so it grows by itself.
  static constexpr std::array<SamplerState, 8> kSamplers{{{0, D3DSAMP_MINFILTER},
                                                          {0, D3DSAMP_MAGFILTER},
                                                          {0, D3DSAMP_MIPFILTER},
                                                          {0, D3DSAMP_MAXANISOTROPY},
                                                          {1, D3DSAMP_MINFILTER},
                                                          {1, D3DSAMP_MAGFILTER},
                                                          {1, D3DSAMP_MIPFILTER},
                                                          {1, D3DSAMP_MAXANISOTROPY}}};
  // Same rule for render states: all five that DrawFrame sets itself are in this list.
  static constexpr std::array<D3DRENDERSTATETYPE, 7> kRender{
      D3DRS_ALPHABLENDENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA,
      D3DRS_SRCBLEND,         D3DRS_DESTBLEND,                D3DRS_CULLMODE};
  IDirect3DDevice9* device_;
  std::array<DWORD, kSamplers.size()> sampler_values_{};
  std::array<DWORD, kRender.size()> render_values_{};
};

// Minification and magnification are linear for every caller; only the mip filter varies.
// D3DTEXF_NONE there makes the sampler stay on the texture's top level.
void set_sampler_filters(IDirect3DDevice9* device, DWORD sampler, D3DTEXTUREFILTERTYPE mip) {
  device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, mip);
}

// The device's viewport, or the view's screen when there is no device.
D3DVIEWPORT9 current_viewport() {
  D3DVIEWPORT9 viewport{};
  if (IDirect3DDevice9Ex* const device = GetD3DDevice(); device && SUCCEEDED(device->GetViewport(&viewport)))
    return viewport;
  const LAppView& view = *GetLAppAllocator().view;
  return {0, 0, static_cast<DWORD>(view.screen_width), static_cast<DWORD>(view.screen_height), 0.0f, 1.0f};
}

// The identity scaled by (1, width / height) of the viewport, then the view matrix.
charmodel::Matrix44 projection_for(const D3DVIEWPORT9& viewport) {
  charmodel::Matrix44 projection;
  // A zero-sized viewport leaves the identity, which avoids dividing by zero. At 1280 x 720 the y
  // scale is 1.78, so a view height of 0.5625 reaches clip 1 before the view matrix acts.
  if (viewport.Width > 0 && viewport.Height > 0)
    projection.scale(1.0f, static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height));
  return charmodel::Matrix44::multiply(GetLAppAllocator().view->view_matrix, projection);
}

// The factor for hit-area offsets. Without an application, or with a scale that is zero or
// negative, it is 1, so the offsets count as plain pixels.
float display_scale() {
  const D3DApplication* const app = GetD3DApplication();
  return app && app->Draw2DScale > 0.0 ? static_cast<float>(app->Draw2DScale) : 1.0f;
}

}  // namespace

// Binds each settings texture to the slot of its own index. A missing name or a failed load leaves
// that slot alone and moves on, so bound_texture_ids_ can be shorter than the texture count and
// its positions are not slot numbers.
void LAppModel::SetupTextures() {
  // The list is emptied here without releasing anything; ids that still need a release must go
  // through ReleaseTextures first.
  bound_texture_ids_.clear();
  if (!settings_ || !renderer_) return;
  LAppTextureManager& textures = GetLAppTextureManager();
  for (int i = 0; i < settings_->GetTextureCount() && i < charmodel::kTextureSlots; ++i) {
    const std::string name = settings_->GetTextureFileName(i);
    if (name.empty()) continue;
    const LAppTextureInfo* const info = textures.CreateTextureFromPngFile(FilePath(name), texture_option_);
    if (!info) continue;
    renderer_->bind_texture(i, textures.GetTexture(info->id));
    bound_texture_ids_.push_back(info->id);
  }
  renderer_->set_premultiplied_alpha(false);
}

void LAppModel::ReleaseTextures() {
  LAppTextureManager& textures = GetLAppTextureManager();
  // One release for each recorded bind: an id listed twice is released twice.
  for (const std::uint64_t id : bound_texture_ids_) textures.ReleaseTexture(id);
  bound_texture_ids_.clear();
}

void LAppModel::ReleaseDeviceObjects() {
  // RestoreDeviceObjects does not remake this picture. DrawFrame creates it again when it next
  // finds the frame not valid.
  own_frame_.destroy();
  delete_renderer();
  // The manager releases every texture record after this; the ids go with them.
  bound_texture_ids_.clear();
}

void LAppModel::RestoreDeviceObjects() {
  // The renderer has to exist first, since SetupTextures returns early without one and would bind
  // nothing.
  create_renderer(1);
  SetupTextures();
}

void LAppModel::DrawFrame() {
  if (!initialized_ || updating_ || opacity_factor == 0.0f) return;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || !renderer_) return;
  LAppView& view = *GetLAppAllocator().view;
  // Declared after the early returns and before the first state change. Its destructor runs at the
  // end of the function, so composing and end_frame still work under this draw's states.
  const SavedDrawStates saved(device);

  const D3DTEXTUREFILTERTYPE mip = ShellGlobals().MipMapSetting != 0 ? D3DTEXF_LINEAR : D3DTEXF_NONE;
  set_sampler_filters(device, 0, mip);
  // Sampler 1 never uses mip levels, whatever the shell's setting says.
  set_sampler_filters(device, 1, D3DTEXF_NONE);
  device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 1);
  device->SetSamplerState(1, D3DSAMP_MAXANISOTROPY, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
  // Ordinary alpha blending: source times its alpha plus target times the rest. Separate alpha
  // blending is off, so the alpha channel blends by the same factors.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  // The placed matrix serves this draw; the layout comes back afterwards.
  const charmodel::Matrix44 placed = PlacedModelMatrix();
  const charmodel::Matrix44 projection = projection_for(current_viewport());
  const OffscreenSize size = ModelOffscreenSize();
  renderer_->begin_frame(device, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height));

  // Offscreen: the shared picture or the model's own, made on first use (at the screen's size
  // when the offscreen size cannot be had). With none at all the model draws straight.
  charmodel::OffscreenFrame* frame = nullptr;
  if (view.render_mode != kRenderModeDirect) {
    frame = view.render_mode == kRenderModeShared ? &view.shared_frame : &own_frame_;
    // Creation is tried only while the frame is not valid, so later draws reuse the picture. The
    // fallback size is held to at least 1 x 1, because a screen size of zero would convert to an
    // empty picture.
    if (!frame->valid() && !frame->create(device, size.width, size.height)) {
      const OffscreenSize screen{static_cast<std::uint32_t>(std::max(view.screen_width, 1.0f)),
                                 static_cast<std::uint32_t>(std::max(view.screen_height, 1.0f))};
      if (frame->create(device, screen.width, screen.height)) UseScreenSizeOffscreen();
    }
    if (frame->valid()) {
      frame->begin();
      frame->clear(view.clear_colour[0], view.clear_colour[1], view.clear_colour[2], view.clear_colour[3]);
    } else {
      // A null frame sends the rest of the function down the direct path: the model's own opacity
      // factor, no drawn rectangle and no composing.
      frame = nullptr;
    }
  }

  // A model marked for release is not drawn, yet its frame was already cleared above, so composing
  // does not bring back the picture of an earlier draw.
  if (model_ && !release_mark) {
    renderer_->set_mvp(charmodel::Matrix44::multiply(projection, placed));
    // Straight to the screen the opacity factor is the model's own; offscreen it composes.
    renderer_->set_opacity_factor(frame ? 1.0f : opacity_factor);
    renderer_->draw_model();
    // Must follow draw_model, as the rectangle is the one this draw produced.
    if (frame) frame->mark_drawn(renderer_->drawn_rect());
  }

  // Composing runs with linear filtering and no mip levels on both samplers, whatever the model
  // itself was drawn with.
  set_sampler_filters(device, 0, D3DTEXF_NONE);
  set_sampler_filters(device, 1, D3DTEXF_NONE);
  if (frame) ComposeModel(*this);
  renderer_->end_frame();
}

// Takes the bounds of the area's drawable in model units, projects two opposite corners to pixels,
// then applies the area's offset and scale around the centre. The four outputs are written only on
// success; a false return leaves the caller's values untouched.
bool LAppModel::GetHitAreaRect(const std::string& name, float& left, float& top, float& right, float& bottom) const {
  if (opacity_ < 1.0f || !settings_ || !model_) return false;
  int area = -1;
  // The loop stops at the first match, so with duplicate names the lowest index wins.
  for (int i = 0; i < settings_->GetHitAreasCount() && area < 0; ++i)
    if (settings_->GetHitAreaName(i) == name) area = i;
  if (area < 0) return false;
  const std::int32_t drawable = model_->drawable_index(settings_->GetHitAreaId(area));
  if (drawable < 0) return false;
  const std::span<const float> positions = model_->vertex_positions(drawable);
  if (positions.size() < 2) return false;  // no vertices, no bounds
  // The limits start at the opposite extremes, so the first vertex replaces all four.
  float min_x = std::numeric_limits<float>::max(), min_y = min_x;
  float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
  // Positions are x, y pairs; the `i + 1` test keeps a trailing odd value from being read as half
  // a vertex.
  for (std::size_t i = 0; i + 1 < positions.size(); i += 2) {
    min_x = std::min(min_x, positions[i]);
    max_x = std::max(max_x, positions[i]);
    min_y = std::min(min_y, positions[i + 1]);
    max_y = std::max(max_y, positions[i + 1]);
  }
  const D3DVIEWPORT9 viewport = current_viewport();
  const charmodel::Matrix44 matrix = charmodel::Matrix44::multiply(projection_for(viewport), PlacedModelMatrix());
  // Both corners onto the viewport: clip space to pixels, y down.
  const auto project = [&](float x, float y, float& out_x, float& out_y) {
    float clip_x = 0.0f, clip_y = 0.0f;
    matrix.transform_point(x, y, clip_x, clip_y);
    // Clip -1 to 1 becomes 0 to the full width. In a 1280 x 720 viewport at the origin, clip
    // (-0.5, 0.5) gives pixel (320, 180).
    out_x = static_cast<float>(viewport.X) + (clip_x + 1.0f) * 0.5f * static_cast<float>(viewport.Width);
    out_y = static_cast<float>(viewport.Y) + (1.0f - clip_y) * 0.5f * static_cast<float>(viewport.Height);
  };
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  project(min_x, min_y, x0, y0);
  project(max_x, max_y, x1, y1);
  // Pixel y runs against clip y, so the model's lowest point usually arrives with the larger
  // value; the swap makes y0 the top.
  if (y0 > y1) std::swap(y0, y1);
  const float scale = display_scale();
  // Offsets follow the display scale, while the area scales are plain ratios. With x from 300 to
  // 500, offset 10, display scale 2 and area scale 0.5, the centre is 420 and the half width 50,
  // giving 370 to 470.
  const float centre_x = (x0 + x1) * 0.5f + settings_->GetHitAreaOffsetX(area) * scale;
  const float centre_y = (y0 + y1) * 0.5f + settings_->GetHitAreaOffsetY(area) * scale;
  const float half_width = (x1 - x0) * 0.5f * settings_->GetHitAreaScaleX(area);
  const float half_height = (y1 - y0) * 0.5f * settings_->GetHitAreaScaleY(area);
  left = centre_x - half_width;
  right = centre_x + half_width;
  top = centre_y - half_height;
  bottom = centre_y + half_height;
  return true;
}

}  // namespace tovrane::script
