// The title items' drawing. An item's records are walked in order; a run of records of one type
// acts as a queue (the first still running applies, the rest of the run waits). The shadow's
// tint is fixed by the first shadowed item drawn in a run of the program.
#include "frontend/title/title_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "effect/easing/effect_easing.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "platform/d3dx/d3dx9.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::frontend {
namespace {

// Draws the title's items as flat quads in screen space. draw_title_items sets the device states
// and the viewport, walks the layers from the lowest up, and draws the hovered and the pressed
// item last, over the others. For each item, draw_title_item turns the records' clocks into a pose
// and draws shadow, picture and glow with it. The clocks are moved separately by
// step_title_anim_clocks, which sets a finished record's duration to 0, the mark the pose code
// skips. Steps that change the blending put it back, because the next quad relies on it.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Layers 0 to 15 are walked. An item with another layer number appears only while it is hovered or
// pressed.
constexpr std::int32_t kItemLayers = 16;
constexpr std::int32_t kEffectLayer = 5;
constexpr std::int32_t kLayerAfterEffects = 8;
constexpr float kShadowShade = 0.625f;
constexpr float kGlowBlue = 0.625f;

// A factor of 1 is full strength. Values outside 0 to 1 are allowed here and are limited only when
// they become bytes.
struct ColourFactors {
  float r, g, b, a;
};

// Empty until a shadowed item is drawn, which is how draw_title_item knows that it has to choose
// the tint.
std::optional<ColourFactors>& ShadowTint() {
  static std::optional<ColourFactors> tint;
  return tint;
}

D3DCOLOR ToColour(const ColourFactors& c) {
  return D3DCOLOR_ARGB(title_colour_byte(c.a), title_colour_byte(c.r), title_colour_byte(c.g),
                       title_colour_byte(c.b));
}

// The pressed state tests bit 2 of the mask, the resting and hover states both test bit 1, so a
// mask of 3 applies in all three. A duration of 0 marks a finished record and also keeps
// ApplyRecord from dividing by zero.
bool AppliesInState(const TitleItemAnim& anim, const int state) {
  if (anim.duration == 0.0f) return false;
  return (anim.state_mask & (state == 2 ? 2 : 1)) != 0;
}

// Sets the fields of its type outright and adds nothing to them, so a later run of the same type
// replaces the values of an earlier one. During the delay the elapsed time is 0 and the record
// already holds its starting values.
void ApplyRecord(const TitleItemAnim& anim, TitleItemPose& pose) {
  const EasingFunction f = EffectEasingByNumber(anim.curve);
  // The elapsed time is limited to 0..1 before the division, so a record longer than a second
  // never reaches its end value and a shorter one overshoots it.
  const float e = std::max(std::min(anim.time - anim.delay, 1.0f), 0.0f);
  const float p = anim.reverse ? 1.0f - e / anim.duration : e / anim.duration;
  // A reversed p runs down from 1, while a reversed q runs from 0 into negative numbers, so a turn
  // goes the other way round instead of being played backwards.
  const float q = anim.reverse ? -(e / anim.duration) : e / anim.duration;
  const auto& P = anim.params;
  switch (anim.type) {
    case 1: {
      // The offset is in unscaled units; draw_title_item multiplies it by the screen scale.
      const float k = f(p);
      pose.dx = P[0] * k;
      pose.dy = P[1] * k;
      break;
    }
    case 2: {
      // Blends from the normal size 1 toward the parameter: with 1.2 and a curve value of 0.5 the
      // scale is 1.1.
      const float k = f(p);
      pose.sx = 1.0f + (P[0] - 1.0f) * k;
      pose.sy = 1.0f + (P[1] - 1.0f) * k;
      break;
    }
    // Counted in whole turns, which title_item_pose converts to radians. The added 1 is a full
    // circle and does not change the angle seen.
    case 3: pose.turn = f(q) * P[0] + 1.0f; break;
    case 4: {
      const float k = f(p);
      pose.r = 1.0f + (P[0] - 1.0f) * k;
      pose.g = 1.0f + (P[1] - 1.0f) * k;
      pose.b = 1.0f + (P[2] - 1.0f) * k;
      pose.a = 1.0f + (P[3] - 1.0f) * k;
      break;
    }
    case 5: static_cast<void>(f(q)); break;
    default: break;
  }
}

void SetBlend(IDirect3DDevice9Ex* device, const DWORD source, const DWORD destination) {
  device->SetRenderState(D3DRS_SRCBLEND, source);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// The device states every item of the title is drawn with, set once before the items.
void SetItemStates(IDirect3DDevice9Ex* device, const bool exact_scale) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  // At a scale of exactly 1 a texel falls on one pixel and point sampling keeps it sharp; at other
  // scales linear filtering smooths the picture.
  const DWORD filter = exact_scale ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  // Clamping keeps linear filtering at a picture's border from mixing in texels of the opposite
  // edge.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  SetModulatedStage0(device);
  for (const D3DRENDERSTATETYPE off : {D3DRS_FOGENABLE, D3DRS_LIGHTING, D3DRS_SPECULARENABLE, D3DRS_ZENABLE,
                                       D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE})
    device->SetRenderState(off, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The ordinary alpha blending that the shadow, the glow and the effect layer each restore after
  // their own.
  SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  // Direct3D 9 resets the viewport when the render target is set, so this has to come before
  // SetItemViewport.
  D3D_SetRenderTarget(nullptr);
}

// The whole back buffer, black around the game area when it is letterboxed; then the game area.
void SetItemViewport(IDirect3DDevice9Ex* device, const D3DApplication& app) {
  const D3DVIEWPORT9 whole{0, 0, app.present_parameters.BackBufferWidth, app.present_parameters.BackBufferHeight,
                           0.0f, 1.0f};
  // A clear without rectangles fills only the current viewport, so the whole back buffer must be
  // selected first or the borders would keep their old contents.
  D3D_SetViewport(&whole);
  const RECT& screen = ShellGlobals().ScreenRect;
  if (screen.left != 0 || screen.top != 0) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Viewport fields are unsigned: an edge of -1 would turn into 4294967295, so negative values are
  // held at 0.
  const auto edge = [](const LONG v) { return static_cast<DWORD>(std::max<LONG>(v, 0)); };
  const D3DVIEWPORT9 game{edge(screen.left), edge(screen.top), edge(screen.right - screen.left),
                         edge(screen.bottom - screen.top), 0.0f, 1.0f};
  D3D_SetViewport(&game);
}

// The effects of effect layer 5, added over the items below layer 8.
void DrawEffectLayer(IDirect3DDevice9Ex* device) {
  core::update_effect_view();
  core::apply_effect_lights();
  // With the source still multiplied by its alpha, a destination factor of one adds the light of
  // the effects to the items beneath.
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  core::draw_effect_layer(kEffectLayer, 0xFFFFFFFFu);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  core::effect_table_state().view_changed[0] = core::effect_table_state().view_changed[1] = 0;
}

// Gives null for an index that names no item, such as a negative one, so callers need no range
// test of their own.
const CTitleItem* ItemAt(const CTitleData& data, const std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= data.items.size()) return nullptr;
  return data.items[static_cast<std::size_t>(index)].get();
}

// The balloon text of an item: its entry, or empty past the texts; none without an index or
// without texts.
std::optional<std::u16string> BalloonText(const CTitleItem& item) {
  const std::vector<std::u16string>& texts = title_flags().balloons;
  if (item.balloon == -1 || texts.empty()) return std::nullopt;
  if (item.balloon >= 0 && static_cast<std::size_t>(item.balloon) < texts.size())
    return texts[static_cast<std::size_t>(item.balloon)];
  // Not the same as no text: OpenBalloon still opens a balloon for an empty string.
  return std::u16string();
}

void OpenBalloon(const CTitleItem& item, const double hover_time, const float left, const float top,
                 const float right) {
  const std::optional<std::u16string> text = BalloonText(item);
  if (!text || title_balloon_open()) return;
  // The hover time is in seconds and the setting is compared in milliseconds: 0.4 s counts as 400
  // and waits while the setting is 500.
  if (static_cast<std::int64_t>(hover_time * 1000.0) < Settings().BalloonTime) return;
  // A text that begins with an asterisk is never shown.
  if (!text->empty() && text->front() == u'*') return;
  // Placed at the middle of the top edge as drawn, with the pose's offset included.
  open_title_balloon(static_cast<int>((left + right) / 2.0f), static_cast<int>(top), *text);
}

}  // namespace

// Rounds to the nearest byte, so 0.5 gives 128. The negated test also catches NaN, which would
// pass a plain "factor <= 0" and reach the cast.
std::uint8_t title_colour_byte(const float factor) {
  if (factor >= 1.0f) return 255;
  if (!(factor > 0.0f)) return 0;
  return static_cast<std::uint8_t>(factor * 255.0f + 0.5f);
}

void draw_title_quad(D3DTexture* texture, const D3DFloatRect& d, const RECT* source, const D3DCOLOR colour,
                     const float scale_x, const float scale_y, const float angle) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  ScreenVertex quad[4];
  // The device's blit gives the texture coordinates of the source rectangle.
  const D3DFloatRect span = source ? D3DFloatRect{static_cast<float>(source->left), static_cast<float>(source->top),
                                                  static_cast<float>(source->right), static_cast<float>(source->bottom)}
                                   : D3DFloatRect{};
  BuildTextureQuad(texture, d, texture && source ? &span : nullptr, colour, 0.0f, quad);
  // An unscaled, unturned quad keeps the corners BuildTextureQuad made. Otherwise the corners are
  // computed again about the centre, while colour and texture coordinates stay.
  if (scale_x == 1.0f && scale_y == 1.0f && angle == 0.0f) {
    for (ScreenVertex& v : quad) v.z = 0.0f;
  } else {
    const float hx = (d.right - d.left) * 0.5f * scale_x, hy = (d.bottom - d.top) * 0.5f * scale_y;
    // Direct3D 9 puts pixel centres on whole coordinates, so the quad is moved by half a pixel to
    // line texels up with pixels.
    const float cx = (d.left + d.right) * 0.5f - 0.5f, cy = (d.top + d.bottom) * 0.5f - 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Top left, top right, bottom left, bottom right: the order a triangle strip needs, and the
    // one in which the quad's texture coordinates must already stand.
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
    for (int i = 0; i < 4; ++i) {
      // With y growing downward, a positive angle turns clockwise. For a 100 by 40 quad turned by
      // a quarter, the corner -50,-20 moves to 20,-50.
      const float x = corners[i][0], y = corners[i][1];
      quad[i].x = cx + x * c - y * s;
      quad[i].y = cy + x * s + y * c;
      quad[i].z = 0.0f;
    }
  }
  // Animation records come from files: a corner they threw out of the numbers draws nothing.
  for (const ScreenVertex& v : quad)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
  // A null texture unbinds the stage, so the plain shadow and glow quads do not pick up the
  // picture drawn before them. A failure is logged and the quad is still drawn.
  const HRESULT bound = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(bound)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(bound));
  // ScreenVertex must be laid out exactly as this format says, or the device misreads the
  // vertices.
  device->SetFVF(kQuadFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// Falls back from pressed to hover to resting until a picture exists: state 2 of an item with only
// its first picture gives 0. Without a picture to fall back to, the result is -1 and the item is
// not drawn.
int title_drawn_state(const CTitleItem& item, int state) {
  state = std::clamp(state, 0, 2);
  while (!item.textures[static_cast<std::size_t>(state)]) {
    if (state == 0) return -1;
    --state;
  }
  return state;
}

TitleItemPose title_item_pose(const CTitleItem& item, const int state) {
  TitleItemPose pose;
  const std::vector<TitleItemAnim>& anims = item.anims;
  for (std::size_t i = 0; i < anims.size();) {
    if (!AppliesInState(anims[i], state)) {
      ++i;
      continue;
    }
    ApplyRecord(anims[i], pose);
    const std::int32_t type = anims[i].type;
    // Skips the rest of the run whatever its states or durations. With types 1, 1, 4, 1 all
    // running, the first, third and fourth apply, and the fourth replaces the offset of the first.
    for (++i; i < anims.size() && anims[i].type == type;) ++i;
  }
  // From whole turns to radians: 1.5 turns become about 9.42.
  if (pose.turn != 0.0f) pose.turn *= 2.0f * std::numbers::pi_v<float>;
  return pose;
}

void step_title_anim_clocks(CTitleData& data, const double seconds) {
  for (const std::unique_ptr<CTitleItem>& item : data.items) {
    for (TitleItemAnim& anim : item->anims) {
      if (anim.duration == 0.0f) continue;
      // Records waiting behind another in their run are advanced as well, so one can be partway
      // through or already over when its turn comes.
      anim.time = static_cast<float>(anim.time + seconds);
      // With a delay of 0.25 and a duration of 0.5 the record ends at 0.75. Its last values are
      // not kept: the pose drops back to the default unless another record takes over.
      if (anim.delay + anim.duration <= anim.time) anim.duration = 0.0f;
    }
  }
}

void draw_title_item(const CTitleItem& item, const double hover_time, int state, const int glow_alpha) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // From here on the state is the one whose picture is shown, so dimming, glow and balloon follow
  // the picture and not the request.
  state = title_drawn_state(item, state);
  if (!device || state < 0) return;
  const TitleItemPose pose = title_item_pose(item, state);
  const double scale = ShellState().screen_scale;
  // The item's rectangle is already in screen pixels and only the offset is scaled: 10 units at
  // scale 1.5 move it 15 pixels. All four edges shift alike, so the size stays.
  const float L = static_cast<float>(item.rect.left + pose.dx * scale);
  const float T = static_cast<float>(item.rect.top + pose.dy * scale);
  const float R = static_cast<float>(item.rect.right + pose.dx * scale);
  const float B = static_cast<float>(item.rect.bottom + pose.dy * scale);

  if (item.flags & 1u) {
    // Taken from this item's pose at this moment, so a colour record running now colours the
    // shadows drawn later too.
    if (!ShadowTint()) ShadowTint() = ColourFactors{pose.r * kShadowShade, pose.g * kShadowShade, pose.b * kShadowShade, pose.a};
    // Cut to whole pixels: scale 1.25 gives 7. At very small scales it becomes 0 and there is no
    // shadow.
    const auto o = static_cast<float>(static_cast<std::int32_t>(scale * 6.0));
    if (o != 0.0f) {
      const D3DCOLOR tint = ToColour(*ShadowTint());
      // The result is the screen's colour multiplied by the tint, which darkens what lies beneath
      // instead of covering it.
      SetBlend(device, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
      // Two strips form the shadow. The right one stops at the bottom edge and the lower one
      // reaches past the right edge, so their shared corner is not darkened twice.
      draw_title_quad(nullptr, {R, T + o, R + o, B}, nullptr, tint, pose.sx, pose.sy, pose.turn);
      draw_title_quad(nullptr, {L + o, B, R + o, B + o}, nullptr, tint, pose.sx, pose.sy, pose.turn);
      SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
  }

  const bool dimmed = (item.flags & 4u) && state == 0;
  const float shade = dimmed ? 0.5f : 1.0f;
  const D3DCOLOR colour = ToColour({pose.r * shade, pose.g * shade, pose.b * shade, pose.a});
  // When scaled, the right and bottom edges reach half a pixel further. At scale 1 the size must
  // stay exact for point sampling.
  const float widen = scale == 1.0 ? 0.0f : 0.5f;
  const std::size_t s = static_cast<std::size_t>(state);
  draw_title_quad(item.textures[s], {L, T, R + widen, B + widen}, &item.src[s], colour, pose.sx, pose.sy, pose.turn);

  if ((item.flags & 2u) && state != 0) {
    // Only blue is added, with the glow as its alpha: at 255 and an undimmed pose it adds up to
    // 159, at 51 a fifth of that.
    const D3DCOLOR glow = ToColour({0.0f, 0.0f, pose.b * kGlowBlue, static_cast<float>(glow_alpha) / 255.0f * pose.a});
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    draw_title_quad(nullptr, {L, T, R, B}, nullptr, glow, pose.sx, pose.sy, pose.turn);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  if (state == 1) OpenBalloon(item, hover_time, L, T, R);
}

void draw_title_items() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const D3DApplication* const app = GetD3DApplication();
  const CTitleData* const data = title_data();
  if (!device || !app || !data) return;
  SetItemStates(device, ShellState().screen_scale == 1.0);
  SetItemViewport(device, *app);

  const CTitleItem* const hovered = ItemAt(*data, data->hover);
  const CTitleItem* const selected = ItemAt(*data, data->selected);
  const bool pressed_shown = selected && selected->textures[2];
  // An item that is both hovered and pressed is drawn once, as pressed. If it has no pressed
  // picture, it keeps its hover look.
  const bool hover_shown = hovered && hovered->textures[1] && !(hovered == selected && pressed_shown);
  for (std::int32_t layer = 0; layer < kItemLayers; ++layer) {
    if (layer == kLayerAfterEffects) DrawEffectLayer(device);
    for (const std::unique_ptr<CTitleItem>& item : data->items) {
      if (item->layer != layer) continue;
      // Left out here because they are drawn after the loop; drawing them twice would show the
      // resting picture under a transparent one.
      if ((item.get() == hovered && item->textures[1]) || (item.get() == selected && pressed_shown)) continue;
      draw_title_item(*item, 0.0, 0, 0);
    }
  }
  if (hover_shown) {
    // Pulses between 255 and 0: full at the start of the hover, dark after about 0.52 seconds and
    // full again after about 1.05.
    const double glow = std::fabs(std::cos(data->hover_time * 3.0)) * 255.0;
    draw_title_item(*hovered, data->hover_time, 1, static_cast<int>(glow));
  }
  // Drawn after the hovered item and so on top of it, with a steady full glow.
  if (pressed_shown) draw_title_item(*selected, 0.0, 2, 255);
}

namespace test {
// The next shadowed item drawn then chooses the tint afresh, so one test does not affect another.
void ResetTitleShadowTint() { ShadowTint().reset(); }
}  // namespace test

}  // namespace tovrane::frontend
