// The model renderer through the fixed-function stages, and the offscreen frames.
#include "script/model/runtime/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace tovrane::charmodel {
namespace {

D3DCOLOR colour_of(float r, float g, float b, float a) {
  const auto byte = [](float value) {
    return static_cast<DWORD>(std::lround(std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f) * 255.0f));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The states a model draw sets besides those its caller keeps, put back when it ends.
class KeptDrawStates {
 public:
  explicit KeptDrawStates(IDirect3DDevice9* device) : device_(device) {
    for (std::size_t i = 0; i < kRender.size(); ++i) device_->GetRenderState(kRender[i], &render_[i]);
    for (std::size_t i = 0; i < kStage.size(); ++i) device_->GetTextureStageState(kStage[i].stage, kStage[i].type, &stage_[i]);
    device_->GetFVF(&fvf_);
    device_->GetTexture(0, &texture_);
    device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip_filter_);
  }
  ~KeptDrawStates() {
    for (std::size_t i = kRender.size(); i-- > 0;) device_->SetRenderState(kRender[i], render_[i]);
    for (std::size_t i = kStage.size(); i-- > 0;) device_->SetTextureStageState(kStage[i].stage, kStage[i].type, stage_[i]);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, mip_filter_);
    device_->SetFVF(fvf_);
    device_->SetTexture(0, texture_);
    if (texture_) texture_->Release();
  }
  DWORD mip_filter() const { return mip_filter_; }
  KeptDrawStates(const KeptDrawStates&) = delete;
  KeptDrawStates& operator=(const KeptDrawStates&) = delete;

 private:
  struct StageState {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
  };
  static constexpr std::array<D3DRENDERSTATETYPE, 4> kRender{D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
                                                             D3DRS_BLENDOP};
  static constexpr std::array<StageState, 8> kStage{{{0, D3DTSS_COLOROP},
                                                     {0, D3DTSS_COLORARG1},
                                                     {0, D3DTSS_COLORARG2},
                                                     {0, D3DTSS_ALPHAOP},
                                                     {0, D3DTSS_ALPHAARG1},
                                                     {0, D3DTSS_ALPHAARG2},
                                                     {1, D3DTSS_COLOROP},
                                                     {1, D3DTSS_ALPHAOP}}};
  IDirect3DDevice9* device_;
  std::array<DWORD, kRender.size()> render_{};
  std::array<DWORD, kStage.size()> stage_{};
  DWORD fvf_ = 0;
  IDirect3DBaseTexture9* texture_ = nullptr;
  DWORD mip_filter_ = D3DTEXF_NONE;
};

// Whether every triangle shows at most one texel per pixel along each screen axis: then the mip
// filter would read level 0 alone, exactly as no mip filter does.
bool magnified_everywhere(std::span<const Renderer::Vertex> vertices, std::span<const std::uint16_t> indices,
                          float texture_width, float texture_height) {
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Renderer::Vertex& a = vertices[indices[i]];
    const Renderer::Vertex& b = vertices[indices[i + 1]];
    const Renderer::Vertex& c = vertices[indices[i + 2]];
    const float ex1 = b.x - a.x, ey1 = b.y - a.y, ex2 = c.x - a.x, ey2 = c.y - a.y;
    const float det = ex1 * ey2 - ex2 * ey1;
    if (!(std::fabs(det) > 1e-6f)) continue;  // covers no pixel
    const float u1 = (b.u - a.u) * texture_width, u2 = (c.u - a.u) * texture_width;
    const float v1 = (b.v - a.v) * texture_height, v2 = (c.v - a.v) * texture_height;
    const float du_dx = (u1 * ey2 - u2 * ey1) / det, du_dy = (u2 * ex1 - u1 * ex2) / det;
    const float dv_dx = (v1 * ey2 - v2 * ey1) / det, dv_dy = (v2 * ex1 - v1 * ex2) / det;
    // A margin below one texel keeps clear of the level boundary.
    constexpr float kMostSquared = 0.9f * 0.9f;
    if (!(du_dx * du_dx + dv_dx * dv_dx <= kMostSquared && du_dy * du_dy + dv_dy * dv_dy <= kMostSquared)) return false;
  }
  return true;
}

void set_blend(IDirect3DDevice9* device, BlendMode blend, bool premultiplied) {
  const DWORD source = premultiplied ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
  switch (blend) {
    case BlendMode::Additive:
      device->SetRenderState(D3DRS_SRCBLEND, source);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      break;
    case BlendMode::Multiply:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    case BlendMode::Normal:
      device->SetRenderState(D3DRS_SRCBLEND, source);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
  }
}

}  // namespace

IDirect3DDevice9* Renderer::device_ = nullptr;

void Renderer::set_up(IDirect3DDevice9* device, std::int32_t /*buffer_sets*/) { device_ = device; }

void Renderer::drop_device_objects() { device_ = nullptr; }

Renderer::Renderer(const Model& model, std::int32_t /*mask_buffers*/) : model_(model) {}

Renderer::~Renderer() {
  for (IDirect3DTexture9*& texture : textures_)
    if (texture) texture->Release();
}

void Renderer::begin_frame(IDirect3DDevice9* device, std::int32_t /*width*/, std::int32_t /*height*/) {
  frame_device_ = device;
}

void Renderer::end_frame() { frame_device_ = nullptr; }

void Renderer::bind_texture(std::int32_t slot, IDirect3DTexture9* texture) {
  if (slot < 0 || slot >= kTextureSlots) return;
  if (texture) texture->AddRef();
  if (textures_[slot]) textures_[slot]->Release();
  textures_[slot] = texture;
}

IDirect3DTexture9* Renderer::bound_texture(std::int32_t slot) const {
  return slot >= 0 && slot < kTextureSlots ? textures_[slot] : nullptr;
}

void Renderer::draw_model() {
  IDirect3DDevice9* const device = frame_device_ ? frame_device_ : device_;
  if (!device) return;
  D3DVIEWPORT9 viewport{};
  if (FAILED(device->GetViewport(&viewport))) return;
  const KeptDrawStates kept(device);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetFVF(kVertexFormat);

  // Clip space to the viewport's pixels, with the pixel centres at whole numbers.
  const float half_width = static_cast<float>(viewport.Width) * 0.5f;
  const float half_height = static_cast<float>(viewport.Height) * 0.5f;
  const float left = static_cast<float>(viewport.X) - 0.5f, top = static_cast<float>(viewport.Y) - 0.5f;
  const float* const m = mvp_.array();
  drawn_ = {};
  float min_x = std::numeric_limits<float>::max(), min_y = min_x;
  float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
  const float model_opacity = model_.opacity() * opacity_factor_;
  for (const std::int32_t index : model_.render_order()) {
    const float opacity = model_.render_opacity(index) * model_opacity;
    if (!(opacity > 0.0f)) continue;
    const DrawableInfo& drawable = model_.drawable(index);
    IDirect3DTexture9* const texture = bound_texture(drawable.texture);
    if (!texture || drawable.indices.empty()) continue;
    const std::span<const float> positions = model_.vertex_positions(index);
    const std::size_t count = positions.size() / 2;
    const D3DCOLOR diffuse = premultiplied_alpha_ ? colour_of(opacity, opacity, opacity, opacity)
                                                  : colour_of(1.0f, 1.0f, 1.0f, opacity);
    vertices_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const float x = positions[2 * i], y = positions[2 * i + 1];
      const float clip_x = m[0] * x + m[4] * y + m[12];
      const float clip_y = m[1] * x + m[5] * y + m[13];
      const float u = 2 * i + 1 < drawable.uvs.size() ? drawable.uvs[2 * i] : 0.0f;
      const float v = 2 * i + 1 < drawable.uvs.size() ? drawable.uvs[2 * i + 1] : 0.0f;
      vertices_[i] = {left + (clip_x + 1.0f) * half_width, top + (1.0f - clip_y) * half_height, 0.0f, 1.0f, diffuse, u, v};
      min_x = std::min(min_x, vertices_[i].x);
      max_x = std::max(max_x, vertices_[i].x);
      min_y = std::min(min_y, vertices_[i].y);
      max_y = std::max(max_y, vertices_[i].y);
    }
    set_blend(device, drawable.blend, premultiplied_alpha_);
    if (kept.mip_filter() != D3DTEXF_NONE) {
      D3DSURFACE_DESC level{};
      // One level, or level 0 alone read: the same picture without the mip filter's work.
      const bool plain = texture->GetLevelCount() <= 1 ||
                         (SUCCEEDED(texture->GetLevelDesc(0, &level)) && magnified_everywhere(vertices_, drawable.indices, static_cast<float>(level.Width),
                                              static_cast<float>(level.Height)));
      device->SetSamplerState(0, D3DSAMP_MIPFILTER, plain ? static_cast<DWORD>(D3DTEXF_NONE) : kept.mip_filter());
    }
    device->SetTexture(0, texture);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count),
                                   static_cast<UINT>(drawable.indices.size() / 3), drawable.indices.data(),
                                   D3DFMT_INDEX16, vertices_.data(), sizeof(Vertex));
  }
  // Within the viewport, whole pixels around everything drawn.
  const float right = left + 2.0f * half_width + 0.5f, bottom = top + 2.0f * half_height + 0.5f;
  if (max_x >= min_x && max_y >= min_y) {
    drawn_ = {std::max(std::floor(min_x), left + 0.5f), std::max(std::floor(min_y), top + 0.5f),
              std::min(std::ceil(max_x) + 1.0f, right), std::min(std::ceil(max_y) + 1.0f, bottom)};
  }
}

bool OffscreenFrame::create(IDirect3DDevice9* device, std::uint32_t width, std::uint32_t height) {
  destroy();
  if (!device || width == 0 || height == 0) return false;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                   nullptr)) ||
      !texture)
    return false;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface) {
    texture->Release();
    return false;
  }
  device_ = device;
  texture_ = texture;
  surface_ = surface;
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenFrame::begin() {
  if (!valid() || drawing_) return;
  if (FAILED(device_->GetRenderTarget(0, &kept_target_))) kept_target_ = nullptr;
  device_->GetViewport(&kept_viewport_);
  if (FAILED(device_->SetRenderTarget(0, surface_))) {
    if (kept_target_) kept_target_->Release();
    kept_target_ = nullptr;
    return;
  }
  if (FAILED(device_->GetDepthStencilSurface(&kept_depth_))) kept_depth_ = nullptr;
  device_->SetDepthStencilSurface(nullptr);
  // The software rasteriser pays for every pixel: a picture drawn larger than the screen and
  // filtered down onto it costs several times the model's own pixels.
  const bool fits = kept_viewport_.Width > 0 && kept_viewport_.Height > 0 && kept_viewport_.Width <= width_ &&
                    kept_viewport_.Height <= height_;
  used_width_ = fits ? kept_viewport_.Width : width_;
  used_height_ = fits ? kept_viewport_.Height : height_;
  const D3DVIEWPORT9 viewport{0, 0, used_width_, used_height_, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  drawing_ = true;
}

void OffscreenFrame::clear(float r, float g, float b, float a) {
  if (!drawing_) return;
  const D3DCOLOR colour = colour_of(r, g, b, a);
  if (cleared_ && colour == clear_colour_) {
    if (dirty_.x2 > dirty_.x1 && dirty_.y2 > dirty_.y1) device_->Clear(1, &dirty_, D3DCLEAR_TARGET, colour, 1.0f, 0);
  } else {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
  }
  cleared_ = true;
  clear_colour_ = colour;
  dirty_ = {0, 0, 0, 0};
}

void OffscreenFrame::mark_drawn(const Renderer::PixelRect& rect) {
  if (rect.empty()) return;
  const auto edge = [](float value, std::uint32_t limit) {
    return static_cast<LONG>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  const D3DRECT added{edge(std::floor(rect.left), width_), edge(std::floor(rect.top), height_),
                      edge(std::ceil(rect.right), width_), edge(std::ceil(rect.bottom), height_)};
  if (dirty_.x2 <= dirty_.x1 || dirty_.y2 <= dirty_.y1) {
    dirty_ = added;
    return;
  }
  dirty_ = {std::min(dirty_.x1, added.x1), std::min(dirty_.y1, added.y1), std::max(dirty_.x2, added.x2),
            std::max(dirty_.y2, added.y2)};
}

void OffscreenFrame::end() {
  if (!drawing_) return;
  drawing_ = false;
  if (kept_target_) {
    device_->SetRenderTarget(0, kept_target_);
    kept_target_->Release();
    kept_target_ = nullptr;
  }
  device_->SetDepthStencilSurface(kept_depth_);
  if (kept_depth_) kept_depth_->Release();
  kept_depth_ = nullptr;
  device_->SetViewport(&kept_viewport_);
}

void OffscreenFrame::destroy() {
  end();
  if (surface_) surface_->Release();
  if (texture_) texture_->Release();
  surface_ = nullptr;
  texture_ = nullptr;
  device_ = nullptr;
  width_ = height_ = 0;
  used_width_ = used_height_ = 0;
  cleared_ = false;
  dirty_ = {0, 0, 0, 0};
}

}  // namespace tovrane::charmodel
