// scene_capture: the background, the fixed states, the sorted walk over the object list with
// each kind's own drawing, the operation-guide step and the curtain bars.
#include "script/scene/draw/scene_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/process/process.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "script/model/lapp_model_manager.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/scene/objects/tween_runner.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::script {
namespace {

OperationGuideStep g_operation_guide_step = nullptr;

// The topmost drawable process other than the script and the system menu draws the background.
bool DrawBackgroundProcess() {
  const std::vector<CProcess*>& stack = ProcessStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    CProcess* const process = *it;
    if (!process || !process->draw_flag || process->name == "Script" || process->name == "SystemMenu") continue;
    process->draw();
    return true;
  }
  return false;
}

// A scaled edge of the visual area as a viewport value. Captures scale by what a script asks, so
// the value is held within the type: below zero and NaN give 0.
DWORD ScaledEdge(const double value) {
  return value > 0.0 ? static_cast<DWORD>(std::min(value, static_cast<double>(UINT32_MAX))) : 0;
}

void DrawBackground(IDirect3DDevice9Ex* device, const D3DApplication& app, const double scale) {
  D3DVIEWPORT9 whole{0, 0, app.present_parameters.BackBufferWidth, app.present_parameters.BackBufferHeight, 0.0f,
                     1.0f};
  D3D_SetViewport(&whole);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.0f, 0);
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  if (DrawBackgroundProcess()) return;
  const RECT& v = app.view_rect;
  D3DVIEWPORT9 visual{ScaledEdge(v.left * scale), ScaledEdge(v.top * scale), ScaledEdge((v.right - v.left) * scale),
                      ScaledEdge((v.bottom - v.top) * scale), 0.0f, 1.0f};
  D3D_SetViewport(&visual);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, background_color(), 1.0f, 0);
}

void SetFixedStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  SetModulatedStage0(device);
}

void BindStage1(IDirect3DDevice9Ex* device, IDirect3DBaseTexture9* texture) {
  const HRESULT hr = device->SetTexture(1, texture);
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
}

// A rule just given to a layer: a second coordinate set spanning the rule picture, corrected to
// the back buffer's aspect against 16:9 for layers that draw normally.
void RebuildRuleVertices(CLayer& layer, const D3DTexture& rule, const D3DApplication& app) {
  layer.rule_flag = 0;
  if (FAILED(layer.ConvertToTex2()) || layer.vertex_count < 4) return;
  const float ur = rule.surface_width ? static_cast<float>(rule.used_width) / static_cast<float>(rule.surface_width) : 1.0f;
  const float vr =
      rule.surface_height ? static_cast<float>(rule.used_height) / static_cast<float>(rule.surface_height) : 1.0f;
  float u0 = 0.0f, u1 = ur, v0 = 0.0f, v1 = vr;
  const double wide = 1.7777777777777777;
  const double w = app.present_parameters.BackBufferWidth, h = app.present_parameters.BackBufferHeight;
  if (layer.draw_mode < 2 && w > 0 && h > 0) {
    const double r = w / h;
    if (r > wide) {
      const float d = static_cast<float>((r / wide - 1.0) * 0.5);
      u0 -= d;
      u1 += d;
    } else if (r < wide) {
      const float d = static_cast<float>(((1.0 - r / wide) * 0.5) / r);
      v0 -= d;
      v1 += d;
    }
  }
  const float second[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  for (int i = 0; i < 4; ++i)
    std::memcpy(layer.vertex_copy.data() + static_cast<std::size_t>(i) * layer.vertex_stride + 28, second[i], 8);
  layer.UpdateVertices(true);
  layer.rule_flag = 0xFF;
}

std::uint32_t* EntryColour(SceneObject& entry) {
  if (entry.layer) return &entry.layer->color;
  if (entry.sprite) return &entry.sprite->colour;
  return nullptr;
}

void SetEntryColour(SceneObject& entry, const std::uint32_t colour) {
  if (std::uint32_t* const c = EntryColour(entry)) *c = colour;
  if (entry.layer) entry.layer->flags |= PlaneAlphaChanged;
}

// The rule transition's fixed-function states. False when nothing of the object can show.
bool BeginRule(IDirect3DDevice9Ex* device, SceneObject& entry, const int alpha) {
  const DWORD coordinates = (entry.layer && entry.layer->fvf == PlaneFvfTex2) ? 1 : 0;
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, coordinates);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  if (entry.smoothness < 0.0f) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  } else {
    // The reference reaches 256 at alpha 0, past every alpha value: nothing passes.
    const int reference = static_cast<int>((1.0 - alpha / 255.0) * 256.0);
    if (reference > 255) return false;
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(std::max(0, reference)));
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    if (const std::uint32_t* c = EntryColour(entry)) SetEntryColour(entry, *c | 0xFF000000u);
  }
  BindStage1(device, entry.mask->texture);
  return true;
}

void EndRule(IDirect3DDevice9Ex* device, SceneObject& entry, const std::uint32_t colour) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  if (EntryColour(entry)) SetEntryColour(entry, colour);
  BindStage1(device, nullptr);
}

int EntryAlpha(const SceneObject& entry) {
  if (entry.layer) return static_cast<int>(entry.layer->color >> 24);
  if (entry.sprite) return static_cast<int>(entry.sprite->colour >> 24);
  if (entry.model) return static_cast<int>(std::clamp(entry.model->pose().opacity, 0.0f, 1.0f) * 255.0f);
  return 255;
}

// A mosaic layer's small render-target texture, one texel per block of `draw_mode` pixels, its
// rectangle clipped at the target's top-left corner. False when it cannot be made.
bool PrepareMosaic(CLayer& layer) {
  if (layer.texture) return true;
  float x = layer.position[0], y = layer.position[1];
  if (x < 0.0f) {
    layer.fill_width += x;
    x = 0.0f;
  }
  if (y < 0.0f) {
    layer.fill_height += y;
    y = 0.0f;
  }
  layer.position[0] = x;
  layer.position[1] = y;
  const double unit = static_cast<double>(layer.draw_mode) * display_scale();
  // Texture sides stay within what the device can hold, whatever the layer's numbers.
  const auto side = [unit](const float fill) {
    const double n = unit > 0.0 ? fill / unit : 1.0;
    return static_cast<UINT>(n >= 1.0 ? std::min(n, 4096.0) : 1.0);
  };
  const UINT tw = side(layer.fill_width), th = side(layer.fill_height);
  if (FAILED(layer.CreateTexture(tw, th, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, false))) return false;
  layer.scale[0] *= layer.fill_width / static_cast<float>(tw);
  layer.scale[1] *= layer.fill_height / static_cast<float>(th);
  layer.flags |= PlanePixelCentres | PlanePositionsChanged;
  return true;
}

// Stretches what lies under the mosaic layer into its texture; false when the copy fails.
bool CopyUnderMosaic(IDirect3DDevice9Ex* device, const CLayer& layer) {
  IDirect3DTexture9* const plain = layer.texture ? layer.texture->Plain() : nullptr;
  if (!plain) return false;
  IDirect3DSurface9 *target = nullptr, *level = nullptr;
  HRESULT hr = device->GetRenderTarget(0, &target);
  if (SUCCEEDED(hr)) hr = plain->GetSurfaceLevel(0, &level);
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(hr)) hr = target->GetDesc(&desc);
  if (SUCCEEDED(hr)) {
    const auto edge = [](const float value, const UINT limit) {
      return static_cast<LONG>(std::clamp(value, 0.0f, static_cast<float>(limit)));
    };
    const RECT under{edge(layer.position[0], desc.Width), edge(layer.position[1], desc.Height),
                     edge(layer.position[0] + layer.fill_width, desc.Width),
                     edge(layer.position[1] + layer.fill_height, desc.Height)};
    hr = (under.right > under.left && under.bottom > under.top)
             ? device->StretchRect(target, &under, level, nullptr, D3DTEXF_NONE)
             : E_FAIL;
  }
  if (level) level->Release();
  if (target) target->Release();
  return SUCCEEDED(hr);
}

void DrawEntry(IDirect3DDevice9Ex* device, const D3DApplication& app, SceneObject& entry, const bool set_blend) {
  if (entry.layer) {
    CLayer& layer = *entry.layer;
    if (layer.staging_pending && layer.staging && layer.texture)
      device->UpdateTexture(layer.staging->Plain(), layer.texture->Plain());
    layer.staging_pending = 0;
    if (layer.draw_mode >= 2 && PrepareMosaic(layer) && CopyUnderMosaic(device, layer)) {
      device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    layer.Draw(set_blend);
  } else if (entry.sprite) {
    entry.sprite->draw(set_blend);
  } else if (entry.model) {
    // The model runtime draws the model; the transforms it changed are put back.
    entry.model->draw();
    entry.model->drawn = 1;
    D3D_SetTransform(D3DTS_PROJECTION, &app.projection);
    D3D_SetTransform(D3DTS_VIEW, &app.view);
    D3D_SetTransform(D3DTS_WORLD, &app.world);
  }
}

// Under skip, models whose motion changed since they were last drawn step one second at once,
// so that they show their new pose in this frame.
void StepModelsUnderSkip() {
  LAppModelTimer* const timer = model_timer();
  if (!LAppModelManager::HasInstance() || !timer || scene_state().flags.MsgSkipFlag != 1) return;
  const auto& list = scene_object_list();
  if (std::none_of(list.begin(), list.end(), [](const SceneObject& e) { return e.model && e.model->drawn == 0; }))
    return;
  const double speed = timer->speed;
  timer->speed = 1.0;
  LAppModelManager::GetInstance()->UpdateAllModels(1.0);
  timer->speed = speed;
}

// After the list: the release list ticks (its models are deleted two frames after release).
void FinishModels() {
  if (!LAppModelManager::HasInstance()) return;
  LAppModelManager::GetInstance()->TickReleaseList();
}

// The transition effect's technique, begun with its first pass and the rule's smoothness.
void BeginRuleEffect(SceneObject& entry) {
  ID3DXEffect* const effect = entry.effect->effect;
  effect->SetTechnique(entry.technique);
  entry.effect->Begin();
  effect->BeginPass(0);
  effect->SetFloat("Smooth", entry.smoothness);
  effect->CommitChanges();
}

// Ends the pass and the effect; D3DEffect::End stops it being the current effect under the
// device lock.
void EndRuleEffect(SceneObject& entry) {
  entry.effect->effect->EndPass();
  entry.effect->End();
}

// An entry with a rule texture: through its transition effect when it has one, else through
// the fixed-function stages.
void DrawRuleEntry(IDirect3DDevice9Ex* device, const D3DApplication& app, SceneObject& entry) {
  if (entry.layer && entry.layer->draw_mode >= 2) PrepareMosaic(*entry.layer);
  if (entry.layer && entry.layer->rule_flag == 1) RebuildRuleVertices(*entry.layer, *entry.mask, app);
  if (entry.effect && entry.effect->effect && entry.technique) {
    BeginRuleEffect(entry);
    BindStage1(device, entry.mask->texture);
    DrawEntry(device, app, entry, true);
    EndRuleEffect(entry);
    BindStage1(device, nullptr);
    return;
  }
  const std::uint32_t* const colour = EntryColour(entry);
  const std::uint32_t saved = colour ? *colour : 0;
  if (BeginRule(device, entry, EntryAlpha(entry))) DrawEntry(device, app, entry, entry.smoothness < 0.0f);
  EndRule(device, entry, saved);
}

// Black bars over the margins of the visual area, closing or opening with the curtain's clock.
void DrawCurtain(IDirect3DDevice9Ex* device, const D3DApplication& app) {
  const SceneWaits& waits = scene_waits();
  if (waits.curtain_time == 0.0 && !waits.curtain_closing) return;
  const double c = waits.curtain_time;
  const double s = std::clamp(waits.curtain_closing ? 1.0 - 2.0 * c : 2.0 * c, 0.0, 1.0);
  const D3DCOLOR colour = static_cast<D3DCOLOR>(static_cast<int>(s * 255.0)) << 24;
  const float m = static_cast<float>(std::min(1.0, 2.0 * s));
  const float w = static_cast<float>(app.present_parameters.BackBufferWidth);
  const float h = static_cast<float>(app.present_parameters.BackBufferHeight);
  const RECT& v = app.view_rect;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Fill rectangles are in pixel edges; the quad's vertices sit half a pixel up and left.
  const auto fill = [&](float l, float t, float r, float b) {
    const D3DFloatRect rect{l - 0.5f, t - 0.5f, r - 0.5f, b - 0.5f};
    D3D_ColorFill(&rect, colour);
  };
  if (v.left > 0) {
    fill(0.0f, 0.0f, m * static_cast<float>(v.left), h);
    fill(w - m * (w - static_cast<float>(v.right)), 0.0f, w, h);
  } else if (v.top > 0) {
    fill(0.0f, 0.0f, w, m * static_cast<float>(v.top));
    fill(0.0f, h - m * (h - static_cast<float>(v.bottom)), w, h);
  }
}

}  // namespace

void set_operation_guide_step(const OperationGuideStep step) { g_operation_guide_step = step; }
OperationGuideStep operation_guide_step_slot() { return g_operation_guide_step; }
void operation_guide_step() {
  if (g_operation_guide_step) g_operation_guide_step();
}

void scene_capture(const double scale) {
  D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!app || !device) return;
  DrawBackground(device, *app, scale);
  SetFixedStates(device);
  StepModelsUnderSkip();
  sort_scene_objects();
  for (SceneObject& entry : scene_object_list()) {
    if (entry.sprite && !(entry.sprite->flags & 1u)) continue;
    if (!entry.mask) {
      DrawEntry(device, *app, entry, true);
      continue;
    }
    DrawRuleEntry(device, *app, entry);
  }
  FinishModels();
  // The additive effects of layer 5 over the scene.
  core::update_effect_view();
  core::apply_effect_lights();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  core::draw_effect_layer(5, 0x80000000u);
  core::effect_table_state().view_changed[0] = core::effect_table_state().view_changed[1] = 0;
  operation_guide_step();
  DrawCurtain(device, *app);
}

}  // namespace tovrane::script
