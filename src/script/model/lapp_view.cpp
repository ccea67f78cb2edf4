// The model view's sprite, its composition of offscreen pictures, the offscreen size, the
// pointer's conversion and the device-reset handler.
#include "script/model/lapp_view.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/lapp_texture_manager.h"

namespace tovrane::script {
namespace {

// The smallest side of the offscreen pictures.
constexpr std::uint32_t kSmallestOffscreenSide = 2048;

// A width of 0 means the size is not chosen yet.
OffscreenSize g_offscreen_size{};
bool g_reset_handler_registered = false;

// The allocator's view must exist before anything here is called, since the pointer is not tested.
LAppView& view() { return *GetLAppAllocator().view; }

// The sprite over the device's viewport; null without a device.
std::unique_ptr<LAppSprite> sprite_over_viewport() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DVIEWPORT9 viewport{};
  if (!device || FAILED(device->GetViewport(&viewport))) return nullptr;
  auto sprite = std::make_unique<LAppSprite>();
  sprite->left = static_cast<float>(viewport.X);
  sprite->top = static_cast<float>(viewport.Y);
  sprite->right = static_cast<float>(viewport.X + viewport.Width);
  sprite->bottom = static_cast<float>(viewport.Y + viewport.Height);
  return sprite;
}

// Exact comparison of floats works here because both sides come from the same integers through the
// same conversion.
bool sprite_matches_viewport(const LAppSprite& sprite, const D3DVIEWPORT9& viewport) {
  return sprite.left == static_cast<float>(viewport.X) && sprite.top == static_cast<float>(viewport.Y) &&
         sprite.right == static_cast<float>(viewport.X + viewport.Width) &&
         sprite.bottom == static_cast<float>(viewport.Y + viewport.Height);
}

}  // namespace

// Works in three steps: place the quad on the pixel grid, cut it down to the part if one is given,
// then draw it from user memory. The texture and vertex format are put back afterwards, but the
// blend states stay as set here.
void LAppSprite::Draw(IDirect3DDevice9* device, const float width, const float height, IDirect3DTexture9* texture,
                      const float* part, const float (&shown)[2]) {
  if (!device || !texture) return;
  // The 1280 x 720 picture stays centred in a letterboxed screen: the rectangle moves by what
  // lies between the centred picture's top and its own.
  const D3DApplication* const app = GetD3DApplication();
  const double scale = app && app->Draw2DScale > 0.0 ? app->Draw2DScale : 1.0;
  // With height 800, scale 1 and top 0 the offset is (800 - 720) / 2 = 40 pixels down; with top
  // already at 40 it is 0.
  const float offset = (height - std::floor(static_cast<float>(scale * 720.0))) / 2.0f - top;
  const float shift = height > 0.0f && width > 0.0f ? offset : 0.0f;
  // Whole pixels, with the edges between pixel centres so each texel lands on one pixel.
  const float x0 = std::floor(left) - 0.5f, x1 = std::floor(right) - 0.5f;
  // Direct3D 9 puts pixel centres at whole coordinates, so a rectangle from 0 to 1280 becomes -0.5
  // to 1279.5 and covers pixels 0 to 1279.
  const float y0 = std::ceil(top) - 0.5f + shift, y1 = std::ceil(bottom) - 0.5f + shift;
  const float su = shown[0], sv = shown[1];
  vertices = {{{x0, y0, 0.0f, 0.0f}, {x1, y0, su, 0.0f}, {x0, y1, 0.0f, sv}, {x1, y1, su, sv}}};
  if (part && x1 > x0 && y1 > y0) {
    // The part's edges moved out to whole pixels, with the coordinates the whole quad gives there.
    const auto edge = [](float low, float high, float t) {
      // Takes the pixel edge at or below the position, held inside the quad. From -0.5 to 1279.5
      // with t = 0.25 the position is 319.5, which is an edge already and stays.
      return std::clamp(std::floor(low + (high - low) * t + 0.5f) - 0.5f, low, high);
    };
    const float px0 = edge(x0, x1, part[0]), px1 = edge(x0, x1, part[2]);
    const float py0 = edge(y0, y1, part[1]), py1 = edge(y0, y1, part[3]);
    // A part that shrinks to nothing on the pixel grid draws nothing.
    if (!(px1 > px0 && py1 > py0)) return;
    // The coordinates are interpolated along the full quad, so a pixel gets the same texel with or
    // without a part. The divisors are above zero because of the test that opened this block.
    const float u0 = su * (px0 - x0) / (x1 - x0), u1 = su * (px1 - x0) / (x1 - x0);
    const float v0 = sv * (py0 - y0) / (y1 - y0), v1 = sv * (py1 - y0) / (y1 - y0);
    vertices = {{{px0, py0, u0, v0}, {px1, py0, u1, v0}, {px0, py1, u0, v1}, {px1, py1, u1, v1}}};
  }
  // The channels are held to 0..1 before they are packed into bytes, so an opacity factor above 1
  // draws as fully opaque.
  const DWORD diffuse = D3DXCOLOR_to_ARGB(std::clamp(colour[0], 0.0f, 1.0f), std::clamp(colour[1], 0.0f, 1.0f),
                                          std::clamp(colour[2], 0.0f, 1.0f), std::clamp(colour[3], 0.0f, 1.0f));
  charmodel::Renderer::Vertex quad[4];
  for (std::size_t i = 0; i < 4; ++i)
    quad[i] = {vertices[i].x, vertices[i].y, 0.0f, 1.0f, diffuse, vertices[i].u, vertices[i].v};

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const scoped_render_state_t no_depth(D3DRS_ZENABLE, D3DZB_FALSE);
  const scoped_render_state_t no_alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  SetModulatedStage0(device);
  DWORD kept_format = 0;
  device->GetFVF(&kept_format);
  IDirect3DBaseTexture9* kept_texture = nullptr;
  // GetTexture adds a reference to what it returns, which is why the kept texture is released once
  // it is bound again.
  device->GetTexture(0, &kept_texture);
  device->SetFVF(charmodel::Renderer::kVertexFormat);
  device->SetTexture(0, texture);
  // Two triangles, 0-1-2 and 1-3-2, share the diagonal. Direct3D leaves stream 0 and the index
  // buffer unset after a draw from user memory, so later buffered draws must bind theirs again.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices.data(), D3DFMT_INDEX16, quad,
                                 sizeof(charmodel::Renderer::Vertex));
  device->SetTexture(0, kept_texture);
  if (kept_texture) kept_texture->Release();
  device->SetFVF(kept_format);
}

// If the viewport can't be read, the old sprite, the stale flag and the registration are left as
// they were.
void CreateViewSprite() {
  LAppView& v = view();
  std::unique_ptr<LAppSprite> sprite = sprite_over_viewport();
  if (!sprite) return;
  v.sprite = std::move(sprite);
  // ModelDeviceReset calls this function too; the flag keeps the handler from being added again at
  // each reset.
  if (!g_reset_handler_registered) {
    D3DApplication::AddResetCallback(ModelDeviceReset, nullptr);
    g_reset_handler_registered = true;
  }
  v.sprite_stale = false;
}

void ReleaseView(const bool before_reset) {
  LAppView& v = view();
  if (v.sprite) {
    // The id is 0 for a sprite that draws a borrowed texture. Record ids start at 1, so the call
    // then finds nothing to release.
    GetLAppTextureManager().ReleaseTexture(v.sprite->texture_id);
    v.sprite.reset();
  }
  if (before_reset) v.shared_frame.destroy();
}

// Order matters: the picture is ended, the sprite is matched to the viewport, and then the used
// part of the picture is drawn. The sampler states changed on the way are restored at the end.
void ComposeModel(LAppModel& model) {
  LAppView& v = view();
  if (v.render_mode == kRenderModeDirect) return;
  charmodel::OffscreenFrame& frame = v.render_mode == kRenderModeShared ? v.shared_frame : model.own_frame();
  // A texture can't be sampled while it is still the render target, so the picture ends before
  // anything draws from it, and it ends even when there is no device.
  frame.end();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  // The picture covers the viewport it was drawn for: a sprite over another rectangle is stale.
  D3DVIEWPORT9 viewport{};
  if (v.sprite && SUCCEEDED(device->GetViewport(&viewport)) && !sprite_matches_viewport(*v.sprite, viewport))
    v.sprite_stale = true;
  if (v.sprite_stale) {
    // If no new sprite can be made the old one stays in use. The flag is cleared all the same, and
    // the comparison above raises it again at the next call if the rectangles still differ.
    if (std::unique_ptr<LAppSprite> sprite = sprite_over_viewport()) v.sprite = std::move(sprite);
    v.sprite_stale = false;
  }
  if (!v.sprite) return;
  // The sprite shows the part of the picture the model was drawn into.
  if (frame.width() == 0 || frame.height() == 0 || frame.used_width() == 0 || frame.used_height() == 0) return;
  // WRAP is Direct3D's default and stands in if the state can't be read.
  DWORD kept_u = D3DTADDRESS_WRAP, kept_v = D3DTADDRESS_WRAP;
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &kept_u);
  device->GetSamplerState(0, D3DSAMP_ADDRESSV, &kept_v);
  // Without clamping, filtering at the picture's border would blend in texels from the opposite
  // side.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  LAppSprite& sprite = *v.sprite;
  sprite.colour[0] = sprite.colour[1] = sprite.colour[2] = 1.0f;
  // Only the alpha carries the model's opacity factor; the colours of the picture pass unchanged.
  sprite.colour[3] = model.opacity_factor;
  // Over a clear colour of no alpha only what the model drew changes the screen: that part is
  // composed, with a margin for the filter's reach.
  const float w = static_cast<float>(frame.used_width()), h = static_cast<float>(frame.used_height());
  // The picture may be larger than what was used: 1280 x 720 used of 2048 x 2048 gives 0.625 and
  // about 0.352.
  const float shown[2] = {w / static_cast<float>(frame.width()), h / static_cast<float>(frame.height())};
  const D3DRECT& drawn = frame.drawn_since_clear();
  if (v.clear_colour[3] == 0.0f) {
    constexpr float kMargin = 2.0f;
    // Pixels become fractions of the used size. For drawn x from 100 to 300 and w = 1280 the part
    // runs from 98 / 1280 to 302 / 1280, about 0.077 to 0.236.
    const float part[4] = {std::max(0.0f, (static_cast<float>(drawn.x1) - kMargin) / w),
                           std::max(0.0f, (static_cast<float>(drawn.y1) - kMargin) / h),
                           std::min(1.0f, (static_cast<float>(drawn.x2) + kMargin) / w),
                           std::min(1.0f, (static_cast<float>(drawn.y2) + kMargin) / h)};
    // Tested on the bare rectangle, because the margin would turn an empty one into a few pixels
    // to draw.
    if (drawn.x2 > drawn.x1 && drawn.y2 > drawn.y1)
      sprite.Draw(device, v.screen_width, v.screen_height, frame.texture(), part, shown);
  } else {
    // A clear colour with alpha changes the screen outside the model as well, so the whole
    // rectangle is composed.
    sprite.Draw(device, v.screen_width, v.screen_height, frame.texture(), nullptr, shown);
  }
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, kept_v);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, kept_u);
}

// The answer is kept until EndModelView or UseScreenSizeOffscreen, so a later change of the screen
// size does not alter it.
OffscreenSize ModelOffscreenSize() {
  if (g_offscreen_size.width == 0) {
    const LAppView& v = view();
    const float larger = std::max(v.screen_width, v.screen_height);
    // A larger side of 1280 stays at 2048, and 2560 gives 4096. The limit of 2^30 ends the
    // doubling before the 32-bit side could overflow to 0.
    std::uint32_t side = kSmallestOffscreenSide;
    while (static_cast<float>(side) < larger && side < (1u << 30)) side *= 2;
    g_offscreen_size = {side, side};
  }
  return g_offscreen_size;
}

void UseScreenSizeOffscreen() {
  const LAppView& v = view();
  // At least 1 on each side: a width of 0 would read as not chosen, and the next
  // ModelOffscreenSize would go back to the power of two.
  g_offscreen_size = {static_cast<std::uint32_t>(std::max(v.screen_width, 1.0f)),
                      static_cast<std::uint32_t>(std::max(v.screen_height, 1.0f))};
}

void ModelViewPoint(const float x, const float y, float& view_x, float& view_y) {
  const LAppView& v = view();
  view_x = v.view_matrix.invert_transform_x(v.device_to_screen.transform_x(x));
  view_y = v.view_matrix.invert_transform_y(v.device_to_screen.transform_y(y));
}

// Any phase other than 0 takes the rebuilding path, which gives up when the viewport can't be
// read.
void ModelDeviceReset(const int phase, int /*succeeded*/, void* /*user*/) {
  if (phase == 0) {
    // The texture manager is emptied last, so the id the sprite passes can still find its record.
    ReleaseView(true);
    if (LAppModelManager::HasInstance()) LAppModelManager::GetInstance()->ReleaseDeviceObjects();
    charmodel::Renderer::drop_device_objects();
    GetLAppTextureManager().ReleaseTextures();
    return;
  }
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DVIEWPORT9 viewport{};
  if (!device || FAILED(device->GetViewport(&viewport))) return;
  LAppView& v = view();
  // The new viewport goes in together with the screen size the view already had; the two may
  // differ.
  InitializeModelView(static_cast<float>(viewport.Width), static_cast<float>(viewport.Height), v.screen_width,
                      v.screen_height);
  charmodel::Renderer::set_up(device, 1);
  CreateViewSprite();
  // The models come last, when the matrices, the renderer and the sprite are there again.
  if (LAppModelManager::HasInstance())
    for (LAppModel* model : LAppModelManager::GetInstance()->models()) model->RestoreDeviceObjects();
}

void EndModelView() {
  // Back to 0, so the next use computes the size from the screen of that time.
  g_offscreen_size = {};
  if (g_reset_handler_registered) D3DApplication::RemoveResetCallback(ModelDeviceReset, nullptr);
  // With the flag down, a later CreateViewSprite registers the handler again.
  g_reset_handler_registered = false;
}

}  // namespace tovrane::script
