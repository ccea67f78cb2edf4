// The build-up effect, the camera of the camp's effects and the camp effect holder.
#include "camp/effects/buildup_effect.h"

#include <algorithm>
#include <cmath>

#include "app/shell_state.h"
#include "battle/hud/overlay_space.h"
#include "camp/effects/solid_flash.h"
#include "camp/system/system.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/world_matrix.h"
#include "core/node/pre_shared.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/io_interface.h"
#include "data/config/bt_config.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::camp {
namespace {

// Plays the build-up effect and keeps the camp's effects running where nothing else in the camp
// does. play_buildup_effect starts a flash, then takes one of three ways: sounds in a dungeon,
// columns placed in overlay space when a 3D scene exists, or columns under this file's own camera.
// The last way needs an effects_t node, which steps and draws the effect table until its time is
// up and the table is empty. effect_camera_scope_t sets the same camera for placing the columns
// and for drawing them, so they appear at the chosen screen point.
constexpr std::int32_t kCameraDistanceEntry = 71;
constexpr std::int32_t kUpperSizeEntry = 72;
constexpr double kHolderLife = 10.0;
constexpr double kLingerWhileActive = 1.0;
constexpr float kOverlayDepth = 0.9f;
constexpr float kOverlaySizeFactor = 0.15f;
// The point the columns rise from, in the 1280 x 720 layout.
constexpr float kPointX = 1184.0f, kPointY = 684.0f;
constexpr std::uint32_t kUpperColours[2] = {0xc8c83232u, 0xc8c85032u};
constexpr std::int32_t kDrawPriority = 0x7fff8000;

// The slot only observes the holder and does not keep it alive; once the holder is released,
// make_effects builds a new one.
std::weak_ptr<effects_t>& holder_slot() {
  static std::weak_ptr<effects_t> slot;
  return slot;
}

float upper_size() {
  // Read once and kept for the run; an entry of 5 gives a size of 2.
  static const float size = btconfig_float(kUpperSizeEntry, 5.0f) * 0.4f;
  return size;
}

bool effects_active() {
  const std::vector<CEffect*>& entries = EffectTable::Instance().entries;
  // The table may contain null slots, so a non-empty vector alone does not mean that an effect is
  // running.
  return std::any_of(entries.begin(), entries.end(), [](const CEffect* effect) { return effect != nullptr; });
}

D3DXMATRIX identity_matrix() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return identity;
}

D3DXMATRIX camera_view() {
  const float distance = effect_camera_distance();
  // The eye stands behind the origin by the full distance and above it by half: distance 25 puts
  // it at (0, 12.5, -25).
  const D3DXVECTOR3 eye(0.0f, distance * 0.5f, -distance), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

D3DXMATRIX camera_projection() {
  constexpr float kFieldOfView = 0.7853982f;  // 45 degrees
  const float distance = effect_camera_distance();
  D3DXMATRIX projection;
  // The planes follow the distance: 25 gives 0.25 and 2500. Below a distance of 10 the near plane
  // stays at 0.1, as a perspective projection needs it above zero.
  D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, 1280.0f / 720.0f, std::max(distance * 0.01f, 0.1f),
                             distance * 100.0f);
  return projection;
}

D3DVIEWPORT9 screen_viewport() {
  const RECT& screen = ShellGlobals().ScreenRect;
  const LONG width = screen.right - screen.left, height = screen.bottom - screen.top;
  if (width <= 0 || height <= 0) return {0, 0, 1280, 720, 0.0f, 1.0f};
  // A negative edge is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned value.
  return {static_cast<DWORD>(std::max<LONG>(screen.left, 0)), static_cast<DWORD>(std::max<LONG>(screen.top, 0)),
          static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
}

// The screen point of the columns in window pixels.
D3DXVECTOR2 screen_point() {
  const double scale = ShellState().screen_scale;
  const RECT& screen = ShellGlobals().ScreenRect;
  // The layout point is scaled first and then moved by the window's edge: at scale 1.5 and left
  // 100, x is 1184 * 1.5 + 100 = 1876.
  return D3DXVECTOR2(static_cast<float>(kPointX * scale + screen.left), static_cast<float>(kPointY * scale + screen.top));
}

void start_upper(const D3DXVECTOR3& point, const float size) {
  const efEffect::EffectMaker maker = efEffect::FindEffectMaker("efEffect::CUpper");
  if (maker == nullptr) return;
  // One effect is started per colour, both at the same point and size. Position and scale go into
  // the request as well as the arguments, so keep the two in step.
  for (const std::uint32_t colour : kUpperColours) {
    EffectRequest request;
    request.position = point;
    request.scale = size;
    efEffect::FactoryArgs args;
    args.position = point;
    args.scale = size;
    args.colours[0] = colour;
    args.numbers[0] = 1.0f;
    args.integers[0] = 1;
    args.integers[1] = 5;
    args.sizes[0] = size;
    maker(request, args);
  }
}

// Device values with their defaults when the device refuses a read.
D3DVIEWPORT9 device_viewport(IDirect3DDevice9* device) {
  D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  if (device) device->GetViewport(&viewport);
  return viewport;
}

D3DXMATRIX device_transform(IDirect3DDevice9* device, const D3DTRANSFORMSTATETYPE type) {
  D3DXMATRIX matrix = identity_matrix();
  if (device) {
    // Left uninitialised, so it is copied only after a successful read; otherwise the identity is
    // returned.
    D3DMATRIX read;
    if (SUCCEEDED(device->GetTransform(type, &read))) matrix = D3DXMATRIX(read);
  }
  return matrix;
}

}  // namespace

// The view and the projection both use this one stored value, so the eye position and the clipping
// planes stay matched.
float effect_camera_distance() {
  static const float distance = btconfig_float(kCameraDistanceEntry, 25.0f);
  return distance;
}

// ---- The effect camera ------------------------------------------------------------------------------

struct effect_camera_scope_t::scopes_t {
  // Members are built in this order and destroyed in reverse, so reordering them changes the order
  // in which the device is set.
  graphic::scoped_viewport_t viewport{screen_viewport()};
  scoped_view_matrix_t view{camera_view()};
  scoped_projection_matrix_t projection{camera_projection()};
  scoped_world_matrix_t world{identity_matrix()};
};

effect_camera_scope_t::effect_camera_scope_t() : scopes_(std::make_unique<scopes_t>()) {}

// Defined here because the unique_ptr can delete scopes_t only where that type is complete.
effect_camera_scope_t::~effect_camera_scope_t() = default;

// ---- The build-up effect ----------------------------------------------------------------------------

void play_buildup_effect(system_t& system) {
  make_solid_flash(system);
  io_t* const io = system.io.get();
  // Without an io neither this branch nor the scene branch is taken, and the columns run under the
  // camp's own camera.
  if (io && io->in_dungeon()) {
    PlaySoundEffect(u"ef064");
    PlaySoundEffect(u"ef109");
    PlaySoundEffect(u"ef802");
    return;
  }
  const float size = upper_size();
  const D3DXVECTOR2 at = screen_point();
  const D3DXMATRIX identity = identity_matrix();
  if (io && io->scene_3d() != nullptr) {
    const D3DXVECTOR3 screen(at.x, at.y, kOverlayDepth);
    D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    // Projection and view are identities, so only the overlay's world matrix and viewport turn the
    // screen point into a position.
    if (D3DXVec3Unproject(&point, &screen, &Interface::overlay_viewport(), &identity, &identity,
                          &Interface::overlay_world())) {
      // Overlay space uses a smaller size: 2 becomes 0.3. No holder is made on this way.
      start_upper(point, size * kOverlaySizeFactor);
    }
    return;
  }
  make_effects(system, kHolderLife);
  // Must exist before the device reads below, which are meant to return this camera's matrices; it
  // lasts until the function returns.
  const effect_camera_scope_t camera;
  IDirect3DDevice9* const device = GetD3DDevice();
  const D3DVIEWPORT9 viewport = device_viewport(device);
  const D3DXMATRIX projection = device_transform(device, D3DTS_PROJECTION);
  const D3DXMATRIX view = device_transform(device, D3DTS_VIEW);
  const D3DXMATRIX world = device_transform(device, D3DTS_WORLD);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 projected(0.0f, 0.0f, 0.0f);
  // Only the depth of the projected origin is used. Unprojecting the screen point at that depth
  // puts the columns as deep in the view as the origin, where the camera is aimed.
  D3DXVec3Project(&projected, &origin, &viewport, &projection, &view, &world);
  const D3DXVECTOR3 screen(at.x, at.y, projected.z);
  D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
  if (D3DXVec3Unproject(&point, &screen, &viewport, &projection, &view, &world)) start_upper(point, size);
}

// ---- The camp effect holder -------------------------------------------------------------------------

void effects_t::keep_for(const double seconds) {
  // Only ever lengthens the life: 4 seconds left become 10 when 10 are asked, while 12 stay 12.
  // The negated test also replaces a NaN.
  if (!(time_to_live >= seconds)) time_to_live = seconds;
}

void effects_t::advance(const advancer::state_t& state) {
  // While stopped, neither the remaining life nor the effects move on.
  if (!state.running) return;
  time_to_live -= state.frame_time;
  if (!(time_to_live > 0.0)) {
    if (effects_active()) {
      // Effects still in the table renew the life by one second at a time, so the holder outlasts
      // its set time until a check finds the table empty. The frame that renews it does not step
      // the effects.
      time_to_live = kLingerWhileActive;
    } else {
      suicide();
    }
    return;
  }
  core::update_effect_view();
  core::apply_effect_lights();
  core::update_all_effects(state.frame_time);
}

void effects_t::draw(const draw::state_t&) {
  using graphic::render_setting;
  const effect_camera_scope_t camera;
  // These states hold for the whole function; the inner scopes override depth and blending for
  // their own layers.
  const graphic::scoped_states_t states{render_setting(D3DRS_FOGENABLE, FALSE),
                                        render_setting(D3DRS_LIGHTING, FALSE),
                                        render_setting(D3DRS_SPECULARENABLE, FALSE),
                                        render_setting(D3DRS_ALPHAREF, 8),
                                        render_setting(D3DRS_ALPHABLENDENABLE, TRUE)};
  core::update_effect_view();
  core::apply_effect_lights();
  {
    // Layer 0 is drawn opaque and writes depth. The enclosing block ends these settings before the
    // blended ones are applied.
    const graphic::scoped_states_t solid{render_setting(D3DRS_ZENABLE, TRUE), render_setting(D3DRS_ZWRITEENABLE, TRUE),
                                         render_setting(D3DRS_ALPHABLENDENABLE, FALSE)};
    core::draw_effect_layer(0);
  }
  const graphic::scoped_states_t blended{render_setting(D3DRS_ZENABLE, FALSE),
                                         render_setting(D3DRS_ZWRITEENABLE, FALSE),
                                         render_setting(D3DRS_ALPHABLENDENABLE, TRUE)};
  const D3DXMATRIX identity = identity_matrix();
  // With the depth test off, the drawing order decides what lies on top: 6 first, then 2, and 5
  // over both.
  for (const std::int32_t layer : {6, 2, 5}) {
    // Set anew for each layer, so a world matrix left by one layer does not carry over to the
    // next.
    const scoped_world_matrix_t world(identity);
    core::draw_effect_layer(layer);
  }
}

std::shared_ptr<effects_t> current_effects() { return holder_slot().lock(); }

std::shared_ptr<effects_t> make_effects(system_t& system, const double seconds) {
  // At most one holder is reused at a time: a second call while it lives extends it instead of
  // adding a node that would step the same effect table twice per frame.
  if (std::shared_ptr<effects_t> live = current_effects()) {
    live->keep_for(seconds);
    return live;
  }
  const std::shared_ptr<effects_t> made = pre_shared::make<effects_t>(seconds);
  if (!made) return nullptr;
  made->set_priority(made->depth(), kDrawPriority);
  // The casts select the advance and draw bases of the same object, so both lists share its
  // ownership rather than hold separate nodes.
  system.advance_list().add(std::shared_ptr<advancer::node_t>(made));
  system.draw_list().add(std::shared_ptr<draw::node_t>(made));
  suicider::adopt(system.holder_list(), made);
  // Recorded only after the node has joined its lists, so current_effects does not return one that
  // is half registered.
  holder_slot() = made;
  return made;
}

}  // namespace tovrane::camp
