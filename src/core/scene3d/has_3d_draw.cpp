// The 3D part's draw: the camera, projection, lights and fog from the applied settings, the
// render nodes' preparation, the field (whose passes call back for the layers) or the layers
// in a fixed order without one, the scene's 2D layers through the core's callbacks, and the
// overlay effects on top. Every device state it changes is put back.
#include <utility>

#include "core/graphic/blend.h"
#include "core/graphic/matrices.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/scoped_3d_state.h"
#include "core/graphic/world_matrix.h"
#include "core/scene3d/effect_runtime.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/has_3d.h"
#include "core/scene3d/render_state.h"
#include "core/scene3d/shadows.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "fieldbase/field_camera.h"
#include "tlib/sys/random.h"

namespace tovrane::core {
namespace {

// Layers and the blend presets and effect layers drawn with them.
constexpr std::int32_t kLayer2dBelow = 0, kLayerGround = 1, kLayerMultiply = 2, kLayerSubtract = 3, kLayerAlpha = 4,
                       kLayerAdd = 5, kLayerLate = 6, kLayerLast = 7;
constexpr std::int32_t kPresetAlpha = 1, kPresetAdd = 2, kPresetSubtract = 3, kPresetMultiply = 5;
constexpr std::int32_t kEffectGround = 0, kEffectAlpha = 2, kEffectAdd = 5, kEffectSubtract = 6, kEffectOverlay = 8;

const D3DXMATRIX& Identity() { return *graphic::shared_view_matrix(); }

void ApplyPreset(const std::int32_t preset) { graphic::raw_blend_ex_presets()[static_cast<std::size_t>(preset)]->apply(); }

// Does nothing without a device.
void SetRender(const D3DRENDERSTATETYPE type, const DWORD value) {
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->SetRenderState(type, value);
}

// The shake's noise comes from a generator of its own, so that it never moves the game's
// random sequence; an all-zero state would give no noise, so it starts from the classic seed.
xorshift128_t& ShakeRandomState() {
  static xorshift128_t state{123456789u, 362436069u, 521288629u, 88675123u};
  return state;
}

// The back buffer as it is now (it changes with a device reset), or the shared full-screen
// viewport without a device.
D3DVIEWPORT9 FullScreenViewport() {
  D3DVIEWPORT9 viewport{0, 0, 0, 0, 0.0f, 1.0f};
  if (const D3DApplication* const app = GetD3DApplication(); app && app->device) {
    viewport.Width = app->present_parameters.BackBufferWidth;
    viewport.Height = app->present_parameters.BackBufferHeight;
  } else {
    viewport.Width = static_cast<DWORD>(graphic::shared_viewport()->Width);
    viewport.Height = static_cast<DWORD>(graphic::shared_viewport()->Height);
  }
  return viewport;
}

}  // namespace

void has_3d_t::implement_t::draw(const std::function<void()>& before, const std::function<void(LAYER)>& after) {
  const join_group_2_scope_t join_group_2;
  const graphic::scoped_3d_state_t scope_3d;
  const graphic::blend_restorer_t<graphic::raw_blend_ex_t> blend;
  // Has to come before prepare_frame, whose view record is copied from the camera and projection
  // set here.
  apply_camera();
  ApplyFieldLights(context_->applied);
  ApplyFieldAmbient(context_->applied);
  ApplyFieldFog(context_->applied);
  SetRender(D3DRS_SPECULARENABLE, context_->applied.specular != 0 ? TRUE : FALSE);
  prepare_frame(before);
  {
    // Applies to texture stages 0 and 1 until the end of this block, so it covers the field, the
    // 2D layer 1 and the overlay effects.
    const DWORD mip_filter = ShellGlobals().MipMapSetting != 0 ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    const graphic::scoped_states_t mips{graphic::sampler_setting(0, D3DSAMP_MIPFILTER, mip_filter),
                                        graphic::sampler_setting(1, D3DSAMP_MIPFILTER, mip_filter)};
    DWORD fog = 0;
    IDirect3DDevice9* const device = GetD3DDevice();
    // If there is no device or the read fails, the nodes are told there is no fog, and the state
    // is not written back at the end of the block.
    const bool fog_read = device && SUCCEEDED(device->GetRenderState(D3DRS_FOGENABLE, &fog));
    fog_ = fog_read && fog != 0 ? 1 : 0;
    update_effect_view();
    apply_effect_lights();
    field_scene_t* const scene = field_scene();
    if (field_map_ && scene) {
      // Kept in a member because the field calls back through a static hook that gets only pass
      // numbers and this part; on_field_pass uses it for the 2D layer 0.
      layer_callback_ = after;
      scene->render(*field_map_, context_->applied, FullScreenViewport(), &implement_t::field_pass_hook, this);
    } else {
      draw_without_field(after);
    }
    // Both branches have already called `after` for layer 0, so layer 1 lies over all 3D layers
    // and only the overlay effects come on top of it.
    after(LAYER{1});
    draw_overlay_effects();
    effect_table_state().view_changed[0] = effect_table_state().view_changed[1] = 0;
    if (fog_read) SetRender(D3DRS_FOGENABLE, fog);
  }
  // The frame is drawn: the slot's function runs now (when nobody else keeps it).
  const std::shared_ptr<rendered_function_t> drawn = std::move(rendered_function);
}

void has_3d_t::implement_t::prepare_without_drawing(const std::function<void()>& before) {
  const join_group_2_scope_t join_group_2;
  const graphic::scoped_3d_state_t scope_3d;
  apply_camera();
  const render::state_t prepare_state = prepare_frame(before);
  // The nodes are visited in the order render_layer would use, each once for the frame and not
  // once per layer.
  render_nodes_.sort_if_changed();
  render_nodes_.for_each([&prepare_state](render::node_t& node) { node.skip(prepare_state); });
  update_effect_view();
  // What the shadow pass would draw of this frame is let go, as a drawn frame lets it go.
  if (field_map_ && field_scene()) {
    // Asked only with a field because shadows are drawn only from a field pass; draw_without_field
    // draws none. The layer, stamp and view are those the shadow pass would get.
    SHADOW::skip_shadow_pass(shadows_, {&view_record().current, LAYER{kLayerGround}, draw_stamp_, fog_});
  }
  effect_table_state().view_changed[0] = effect_table_state().view_changed[1] = 0;
  // Emptying the slot here means the function runs on return, unless another owner still holds it,
  // and cannot run again for the next frame.
  const std::shared_ptr<rendered_function_t> drawn = std::move(rendered_function);
}

render::state_t has_3d_t::implement_t::prepare_frame(const std::function<void()>& before) {
  refresh_view_record();
  // Raised once per frame, drawn or not. Prepare, render, skip and the shadow pass all get the
  // same value within a frame, so it tells one frame from the next.
  ++draw_stamp_;
  // fog_ is still the value read by the last draw, since draw reads the device's fog state after
  // this call.
  const render::state_t prepare_state{&view_record().current, LAYER{kLayer2dBelow}, draw_stamp_, fog_};
  render_nodes_.for_each([&prepare_state](render::node_t& node) { node.prepare(prepare_state); });
  // The scene's callback runs after every render node is prepared, with the view record already
  // fresh.
  before();
  // The state points into the static view record, so it stays valid for the caller after this
  // returns.
  return prepare_state;
}

void has_3d_t::implement_t::apply_camera() {
  if (context_->applied.shake == 0.0f) {
    ApplyFieldCamera(context_->applied);
  } else {
    // Applying a shaken camera draws from the global generator, so the shake's own state is
    // swapped in for the call. The second swap gives the game its sequence back untouched and
    // keeps the shake's progress for the next frame.
    std::swap(global_xorshift128(), ShakeRandomState());
    ApplyFieldCamera(context_->applied);
    std::swap(global_xorshift128(), ShakeRandomState());
  }
  const SFieldPerspective& perspective = context_->applied.perspective;
  D3D_SetPerspective(perspective.fov, perspective.aspect, perspective.near_plane, perspective.far_plane);
  set_world_transform(Identity());
  const D3DVIEWPORT9 viewport = FullScreenViewport();
  D3D_SetViewport(&viewport);
  // Last, so that the derived values come from the view, projection and viewport just set.
  UpdateDerivedCamera();
}

void has_3d_t::implement_t::render_layer(const std::int32_t layer) {
  const render::state_t state{&view_record().current, LAYER{layer}, draw_stamp_, fog_};
  render_nodes_.sort_if_changed();
  // Each node is called for every layer; the layer in the state tells it which one is being drawn.
  render_nodes_.for_each([&state](render::node_t& node) { node.render(state); });
}

void has_3d_t::implement_t::draw_layer(const std::int32_t preset, const std::int32_t layer,
                                       const std::int32_t effect_layer) {
  ApplyPreset(preset);
  // Node and effect drawing may leave another world matrix behind, so each layer starts again from
  // identity.
  set_world_transform(Identity());
  render_layer(layer);
  draw_effect_layer(effect_layer);
}

void has_3d_t::implement_t::draw_without_field(const std::function<void(LAYER)>& after) {
  const scoped_world_matrix_t world(Identity());
  const graphic::blend_restorer_t<graphic::raw_blend_ex_t> blend;
  {
    // These states hold for layer 0 only: it is tested against depth but does not write it. They
    // are put back before the ground layer.
    const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                          graphic::render_setting(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
                                          graphic::render_setting(D3DRS_ZENABLE, TRUE),
                                          graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
                                          graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
                                          graphic::render_setting(D3DRS_FOGENABLE, fog_)};
    ApplyPreset(kPresetAlpha);
    render_layer(kLayer2dBelow);
  }
  draw_ground_layer();
  after(LAYER{0});
  // Written out instead of using draw_layer because no effect layer goes with the multiply layer;
  // the same holds for layers 6 and 7 below.
  ApplyPreset(kPresetMultiply);
  set_world_transform(Identity());
  render_layer(kLayerMultiply);
  draw_layer(kPresetSubtract, kLayerSubtract, kEffectSubtract);
  draw_layer(kPresetAlpha, kLayerAlpha, kEffectAlpha);
  draw_layer(kPresetAdd, kLayerAdd, kEffectAdd);
  ApplyPreset(kPresetAlpha);
  set_world_transform(Identity());
  render_layer(kLayerLate);
  render_layer(kLayerLast);
}

// Layer 1 with alpha blending off, under the alpha preset.
void has_3d_t::implement_t::draw_ground_layer() {
  SetRender(D3DRS_ALPHABLENDENABLE, FALSE);
  draw_layer(kPresetAlpha, kLayerGround, kEffectGround);
  // Set to TRUE rather than to the former value, because both callers draw the 2D layer 0 right
  // after this.
  SetRender(D3DRS_ALPHABLENDENABLE, TRUE);
}

void has_3d_t::implement_t::draw_overlay_effects() {
  // With the depth test off, these effects cover everything drawn before, whatever its distance;
  // fog and lighting do not touch their colours.
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                        graphic::render_setting(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                        graphic::render_setting(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                                        graphic::render_setting(D3DRS_FOGENABLE, FALSE),
                                        graphic::render_setting(D3DRS_LIGHTING, FALSE),
                                        graphic::render_setting(D3DRS_SPECULARENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE)};
  set_world_transform(Identity());
  draw_effect_layer(kEffectOverlay);
}

bool has_3d_t::implement_t::field_pass_hook(const std::int32_t pass, const std::int32_t phase, void* const receiver) {
  // The receiver is the part that draw passed to the field's render. Only phase 0 of a pass draws.
  if (phase == 0 && receiver) static_cast<implement_t*>(receiver)->on_field_pass(pass);
  return true;
}

void has_3d_t::implement_t::on_field_pass(const std::int32_t pass) {
  // Only one of passes 1 and 5 counts, the one named by shadow_pass. With shadow_pass 5, pass 1
  // returns early; with a value such as 2, neither the shadows nor the ground layer nor the 2D
  // layer 0 would be drawn.
  const bool shadow_pass_now = (pass == 1 || pass == 5) && pass == shadow_pass;
  const bool draws = shadow_pass_now || pass == 6 || pass == 9 || pass == 13 || pass == 14 || pass == 15;
  if (!draws) return;
  // The scopes put the world matrix and blending back after each pass, so the field goes on with
  // its own states.
  const join_group_2_scope_t join_group_2;
  const scoped_world_matrix_t world(Identity());
  const graphic::blend_restorer_t<graphic::raw_blend_ex_t> blend;
  switch (pass) {
    case 6:
      ApplyPreset(kPresetMultiply);
      render_layer(kLayerMultiply);
      break;
    case 9: draw_layer(kPresetAlpha, kLayerAlpha, kEffectAlpha); break;
    case 13: draw_layer(kPresetAdd, kLayerAdd, kEffectAdd); break;
    case 14: draw_layer(kPresetSubtract, kLayerSubtract, kEffectSubtract); break;
    case 15:
      ApplyPreset(kPresetAlpha);
      render_layer(kLayerLate);
      render_layer(kLayerLast);
      break;
    // Only the shadow pass gets here, as other passes without a case have returned above. The
    // order matters: shadows first, then the ground layer, then the scene's 2D nodes over both.
    default: {
      SetRender(D3DRS_ALPHABLENDENABLE, TRUE);
      if (!shadows_.empty()) {
        SHADOW::draw_shadow_pass(shadows_, {&view_record().current, LAYER{kLayerGround}, draw_stamp_, fog_});
      }
      draw_ground_layer();
      if (layer_callback_) layer_callback_(LAYER{0});
      break;
    }
  }
}

std::int32_t has_3d_t::implement_t::inversion_pass_hook(const bool on, const std::int32_t pass, void* const receiver) {
  auto* const part = static_cast<implement_t*>(receiver);
  if (!part) return 0;
  const std::shared_ptr<std::optional<graphic::auto_invert_texture01_t>> held = part->inversion.lock();
  if (!held) return 0;
  std::optional<graphic::auto_invert_texture01_t>& inversion = *held;
  // Ends the inversion of the pass before. With `on` set, pass 3 inverts, pass 4 only clears it,
  // and pass 8 starts a new one.
  inversion.reset();
  if (on && ((pass >= 1 && pass <= 3) || (pass >= 8 && pass <= 11))) inversion.emplace();
  return 0;
}

}  // namespace tovrane::core
