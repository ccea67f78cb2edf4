// The sprite holder's drawing: the main layers in two alpha-tested passes (the opaque pixels
// write depth, the soft edges do not), and, under linear fog, a fade and a fog-coloured tint
// by the sprite's own distance, since the device's fog does not act on a sprite.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/graphic/auto_invert_texture.h"
#include "core/graphic/blend.h"
#include "core/graphic/saved_states.h"
#include "core/scene3d/render_state.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "puppet/holders/sprite_holder.h"
#include "puppet/implement/implement.h"

namespace tovrane::puppet {

namespace {

constexpr std::uint32_t draws_itself = 0x1;

float bits_float(const DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}


// Switches the device's fog off and lets the sprite draw for the scope.
class fog_guard_t {
 public:
  // If the fog state cannot be read it is left alone, and `read()` tells `fog_factor` not to fade.
  // Guards on one sprite must not nest: the inner destructor would clear the draw flag while the
  // outer one still needs it.
  explicit fog_guard_t(ISprite& sprite) : sprite_(sprite), device_(GetD3DDevice()) {
    read_ = device_ != nullptr && SUCCEEDED(device_->GetRenderState(D3DRS_FOGENABLE, &fog_));
    if (read_) device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    sprite_.flags |= draws_itself;
  }
  ~fog_guard_t() {
    sprite_.flags &= ~draws_itself;
    if (read_) device_->SetRenderState(D3DRS_FOGENABLE, fog_);
  }
  fog_guard_t(const fog_guard_t&) = delete;
  fog_guard_t& operator=(const fog_guard_t&) = delete;
  bool read() const { return read_; }

 private:
  ISprite& sprite_;
  IDirect3DDevice9* device_;
  DWORD fog_ = FALSE;
  bool read_ = false;
};

}  // namespace

// Pixels above the reference go to the pass that writes depth: above 128 for a sprite at full
// alpha, above 247 for a translucent one.
std::uint32_t sprite_alpha_reference(const std::int32_t alpha) { return alpha < 255 ? 0xF7u : 0x80u; }

// The factor is 1 at the fog's start and 0 at its end, without clamping: for 10 to 30, a distance
// of 15 gives 0.75 and 40 gives -0.5. An empty or reversed range returns false, which also avoids
// a division by zero.
bool linear_fog_factor(const float start, const float end, const float distance, float& factor) {
  if (!(end > start)) return false;
  factor = (end - distance) / (end - start);
  return true;
}

// An alpha of 200 at factor 0.75 becomes 150.
std::int32_t faded(const std::int32_t alpha, const float factor) {
  // Factors beyond the fog's ends are clamped before the conversion.
  return std::min(alpha, std::max(0, static_cast<std::int32_t>(std::clamp(factor, 0.0f, 1.0f) * alpha + 0.5f)));
}

// Grows as `faded` shrinks: fog alpha 255, factor 0.75 and sprite alpha 200 give 50. The result
// does not exceed the fog's own alpha.
std::int32_t fog_tint_alpha(const std::int32_t fog_alpha, const float factor, const std::int32_t alpha) {
  const float strength = (1.0f - std::clamp(factor, 0.0f, 1.0f)) * fog_alpha * alpha / 255.0f;
  return std::min(fog_alpha, std::max(0, static_cast<std::int32_t>(strength + 0.5f)));
}

// Goes by the fog mode and not by D3DRS_FOGENABLE, which the guard has already switched off. One
// distance, from the eye to the sprite's position, serves the whole sprite.
bool sprite_t::fog_factor(const bool guard_read, float& factor) const {
  if (!fog_fade_ || !guard_read) return false;
  IDirect3DDevice9* const device = GetD3DDevice();
  DWORD mode = D3DFOG_NONE, start = 0, end = 0;
  if (FAILED(device->GetRenderState(D3DRS_FOGVERTEXMODE, &mode)) || mode != D3DFOG_LINEAR) return false;
  if (FAILED(device->GetRenderState(D3DRS_FOGSTART, &start)) || FAILED(device->GetRenderState(D3DRS_FOGEND, &end))) {
    return false;
  }
  const D3DXVECTOR3 away = current_->position_3d - GetD3DApplication()->eye;
  const float distance = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
  return linear_fog_factor(bits_float(start), bits_float(end), distance, factor);
}

// The faded alpha is put in for one draw and the colour restored after it; otherwise the next pass
// would fade an already faded colour.
void sprite_t::draw_faded(const int mode) {
  const fog_guard_t guard(*current_);
  float factor = 0.0f;
  if (!fog_factor(guard.read(), factor)) {
    current_->draw_ex(mode);
    return;
  }
  const std::uint32_t colour = current_->colour;
  const auto alpha = static_cast<std::int32_t>(colour >> 24);
  current_->colour = (colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(faded(alpha, factor)) << 24;
  current_->draw_ex(mode);
  current_->colour = colour;
}

void sprite_t::draw_main_layers(const std::int32_t alpha, const render_param_t* params) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device == nullptr) return;
  const DWORD reference = sprite_alpha_reference(alpha);
  // The alpha function and depth writing are listed without a value because the passes below set
  // them in turn.
  const graphic::scoped_states_t saved({graphic::render_setting(D3DRS_ALPHAREF, reference),
                                        graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                        graphic::render_setting(D3DRS_ALPHATESTENABLE, TRUE),
                                        graphic::render_saved(D3DRS_ALPHAFUNC), graphic::render_saved(D3DRS_ZWRITEENABLE)});
  const fog_guard_t guard(*current_);
  float factor = 0.0f;
  const bool fogged = fog_factor(guard.read(), factor);
  std::unique_ptr<graphic::auto_invert_texture01_t> inverted;
  if (params != nullptr && params->is_inverted()) inverted = std::make_unique<graphic::auto_invert_texture01_t>();
  const auto draw_both = [this] {
    current_->draw_ex(0);
    current_->draw_ex(1);
  };
  if (!fogged) {
    // The two comparisons split the pixels without overlap: with a reference of 128, alpha 129 is
    // drawn in this pass and 128 in the next.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    draw_both();
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    draw_both();
    return;
  }
  draw_fogged(factor, draw_both);
}

// Expects the alpha states and the fog guard of `draw_main_layers` to be in force. Opaque pixels
// are drawn unfaded and marked in the stencil, soft edges are drawn faded around them, and a quad
// in the fog's colour then covers the marked pixels.
void sprite_t::draw_fogged(const float factor, const std::function<void()>& draw_both) {
  IDirect3DDevice9* const device = GetD3DDevice();
  // The screen rectangle both layers cover, clipped to the viewport.
  std::vector<std::array<float, 4>> rectangles;
  current_->project_parts(0, rectangles);
  current_->project_parts(1, rectangles);
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  RECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
            static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (const auto& r : rectangles) {
    left = std::min(left, r[0]);
    top = std::min(top, r[1]);
    right = std::max(right, r[2]);
    bottom = std::max(bottom, r[3]);
  }
  if (rectangles.empty() || !(right > left) || !(bottom > top)) return;
  // The value is clamped as a float first, so the conversion to LONG stays in range. The bounds
  // are rounded outwards below to take in partly covered pixels.
  const auto clip = [](float value, LONG low, LONG high) {
    return static_cast<LONG>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
  };
  area = {clip(std::floor(left), area.left, area.right), clip(std::floor(top), area.top, area.bottom),
          clip(std::ceil(right), area.left, area.right), clip(std::ceil(bottom), area.top, area.bottom)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  const D3DRECT cleared{area.left, area.top, area.right, area.bottom};
  // Clears the stencil alone, and just inside the sprite's rectangle, so marks left by an earlier
  // sprite there do not count.
  device->Clear(1, &cleared, D3DCLEAR_STENCIL, 0, 1.0f, 0);

  const std::uint32_t colour = current_->colour;
  const auto alpha = static_cast<std::int32_t>(colour >> 24);
  DWORD reference = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &reference);
  // A sprite alpha of 200 against a reference of 247 lowers the reference to 199, so pixels at the
  // sprite's full alpha still count as opaque and get marked.
  if (static_cast<DWORD>(alpha) < reference) {
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(std::clamp(alpha - 1, 0, 255)));
  }
  // A pixel is marked with 1 when it passes both the alpha and the depth test. Pixels hidden
  // behind something nearer stay unmarked, so the tint does not spill onto what covers them.
  const graphic::scoped_states_t stencil(
      {graphic::render_setting(D3DRS_STENCILENABLE, TRUE), graphic::render_setting(D3DRS_STENCILMASK, 0xFFFFFFFF),
       graphic::render_setting(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF),
       graphic::render_setting(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP),
       graphic::render_setting(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP), graphic::render_setting(D3DRS_STENCILREF, 1),
       graphic::render_setting(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE),
       graphic::render_setting(D3DRS_STENCILFUNC, D3DCMP_ALWAYS)});
  // The opaque pixels mark the stencil and write depth.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  draw_both();
  // The soft edges fade where nothing opaque was drawn.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // Keeps this pass off the marked pixels, which could otherwise pass the alpha test below once
  // the sprite's alpha is faded.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  current_->colour = (colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(faded(alpha, factor)) << 24;
  draw_both();
  current_->colour = colour;

  // The fog's colour over the opaque pixels, as strong as the fog is near.
  DWORD fog_colour = 0;
  device->GetRenderState(D3DRS_FOGCOLOR, &fog_colour);
  const auto fog_alpha = static_cast<std::int32_t>(fog_colour >> 24);
  const DWORD tint = (fog_colour & 0x00FFFFFFu) | static_cast<DWORD>(fog_tint_alpha(fog_alpha, factor, alpha)) << 24;
  struct screen_vertex_t {
    float x, y, z, rhw;
    DWORD colour;
  };
  // Direct3D 9 puts pixel centres at whole coordinates, so an area from 10 to 20 is drawn from 9.5
  // to 19.5 and covers pixels 10 to 19.
  const float l = area.left - 0.5f, t = area.top - 0.5f, r = area.right - 0.5f, b = area.bottom - 0.5f;
  const screen_vertex_t quad[4] = {{l, t, 0, 1, tint}, {r, t, 0, 1, tint}, {r, b, 0, 1, tint}, {l, b, 0, 1, tint}};
  // The stencil has already settled which pixels are visible, so depth is not tested again, and
  // the tint's own alpha is kept out of the alpha test.
  const graphic::scoped_states_t tint_states(
      {graphic::render_setting(D3DRS_STENCILFUNC, D3DCMP_EQUAL), graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
       graphic::render_setting(D3DRS_ZENABLE, FALSE), graphic::render_setting(D3DRS_SPECULARENABLE, FALSE),
       graphic::render_setting(D3DRS_LIGHTING, FALSE), graphic::render_setting(D3DRS_CULLMODE, D3DCULL_NONE)});
  const graphic::scoped_fvf_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  IDirect3DBaseTexture9* texture = nullptr;
  // `GetTexture` adds a reference, which is released once the texture is bound again.
  device->GetTexture(0, &texture);
  device->SetTexture(0, nullptr);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(screen_vertex_t));
  device->SetTexture(0, texture);
  if (texture != nullptr) texture->Release();
  // Puts back the reference that may have been lowered above; the early returns all come before
  // that change.
  device->SetRenderState(D3DRS_ALPHAREF, reference);
}

// The pass's layer picks what is drawn. The main layers appear in layer 1 or, for a late sprite,
// in layer 5, not in both.
void sprite_t::draw(const render::state_t* pass, const std::int32_t alpha, const render_param_t* params) {
  if (current_ == nullptr || alpha == 0 || pass == nullptr) return;
  switch (static_cast<std::int32_t>(pass->layer)) {
    case 1:
      if (!late_draw_) draw_main_layers(alpha, params);
      break;
    case 3:
      draw_faded(3);
      break;
    case 5: {
      if (late_draw_) {
        // This scope closes before the `draw_faded(2)` calls, so the preset blend applies to the
        // main layers alone.
        const graphic::blend_restorer_t<graphic::raw_blend_ex_t> restore;
        graphic::raw_blend_ex_presets()[0]->apply();
        draw_main_layers(alpha, params);
      }
      if (params != nullptr && params->has_render_param()) {
        // The untyped pointer has to refer to a `render_param_view_t`. Its position also sets the
        // fog distance, because `fog_factor` reads `position_3d`; position and scale are restored
        // for the later passes.
        const auto* view = static_cast<const render_param_view_t*>(params->get_render_param());
        const D3DXVECTOR3 position = current_->position_3d;
        const D3DXVECTOR2 scale = current_->scale;
        current_->position_3d = view->position;
        current_->scale = D3DXVECTOR2(view->horizontal_extent, view->vertical_extent);
        draw_faded(2);
        current_->position_3d = position;
        current_->scale = scale;
      } else {
        draw_faded(2);
      }
      break;
    }
    // Drawn with the device's fog off but without a fade, so distance does not change its alpha.
    case 6: {
      const fog_guard_t guard(*current_);
      current_->draw_ex(4);
      break;
    }
    default:
      break;
  }
}

}  // namespace tovrane::puppet
