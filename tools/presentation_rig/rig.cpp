// The presentation rig: its scene, device, floor, steps and pictures.
#include "presentation_rig/rig.h"

#include <cmath>
#include <stdexcept>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "battle/stratum/field_stage_scene.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "core/process/adapters.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/font_lifecycle.h"
#include "effect/runtime/effect_runtime_service.h"
#include "effect/runtime/effect_table.h"
#include "field/service/field_scene_service.h"
#include "gui/widget_registry_frame.h"
#include "platform/d3dx/d3dx9.h"

namespace presentation_rig {

namespace core = tovrane::core;

// `attach` waits for the constructor body because both bases must exist by then. `has_3d_t` stands
// first in the base list, so it is built before `core_t` and destroyed after it.
battle_core_t::battle_core_t(const std::weak_ptr<battle_core_t>& self) : core::stepping::core_t(self, this) {
  attach(*this);
}

// `main` can take `&system` here because the header declares `system_owner` and `system` ahead of
// it; moving those members would hand it a reference not yet bound.
rig_t::rig_t(const form_t form, const std::uint32_t width, const std::uint32_t height)
    : main(std::make_shared<tovrane::battle::main_t>(&system)), form_(form), width_(width), height_(height) {
  system.main = main;
  tovrane::Settings().PauseInactive = 0;  // the rig has no window to lose the focus to
  if (full()) {
    if (!start_device()) throw std::runtime_error("presentation_rig: no software device");
    tovrane::efEffect::InstallEffectRuntime();
    tovrane::field::InstallFieldScene();
  }
  tovrane::process::stepping::process_t& owner = tovrane::process::stepping::owner();
  // The factory keeps a second reference in `core_`, which the rig uses directly from then on.
  // Only an answer of 1 counts as started.
  if (tovrane::process::start_stepping([this] {
        core_ = tovrane::pre_shared::make<battle_core_t>();
        return core_;
      }) != 1) {
    // A constructor that throws gets no destructor call, so the scene is released by hand.
    // `process_` is still null at this point, so the release leaves the process that already
    // exists alone.
    release_scene();
    throw std::runtime_error("presentation_rig: a battle process exists already");
  }
  process_ = &owner;
  owner.started = true;
  owner.body->alive = owner.body->draw_flag = 1;
  owner.body->running = 1;
  core_->shared_state().skip_once = false;  // every step runs with the time it is given
  core_->life_list().entries.push_back(life_);  // the scene lives as long as the rig
}

rig_t::~rig_t() { release_scene(); }

// Takes the scene down from the outside in: the facade made over the system, core and queue goes
// first, then the process body, the core, the floor's dressing and the floor, and the device last.
// The null checks let it also serve a constructor that stopped halfway.
void rig_t::release_scene() {
  facade = {};
  if (process_ && process_->body) process_->body->Release();
  if (process_) static_cast<tovrane::process::stepping::process_t*>(process_)->started = false;
  process_ = nullptr;
  core_.reset();
  stage_.reset();
  system.floor.floor.reset();
  if (full()) {
    tovrane::field::RemoveFieldScene();
    tovrane::efEffect::RemoveEffectRuntime();
    stop_device();
  } else {
    // Effects the scene made without a runtime still stand in the effect table: they go with it.
    tovrane::ClearAllEffects();
  }
}

bool rig_t::start_device() {
  tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  if (!tovrane::D3DApplication::CreateDirect3D(false)) return false;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width_;
  p.BackBufferHeight = height_;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
  p.Windowed = TRUE;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;  // pictures read the back buffer
  // `device_` turns true only on `D3D_OK`; `picture`, `save` and `stop_device` all go by it.
  device_ = tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) == D3D_OK;
  if (device_) {
    tovrane::SetClientSize(static_cast<int>(width_), static_cast<int>(height_));
    device_fonts::StartFonts();  // texts draw as they do with the game's device
  }
  return device_;
}

void rig_t::stop_device() {
  if (!device_) return;
  tovrane::D3DApplication::Destroy();
  device_fonts::StopFonts();
  tovrane::ShellGlobals().MainWindow = nullptr;
  device_ = false;
}

// Answers false in the bare form and whenever a floor already stands, so a rig builds one floor at
// most.
bool rig_t::build_floor(const std::int32_t key, const xorshift128_t& seed) {
  if (!full() || system.floor.floor) return false;
  // The generator gets a pointer to a copy, so drawing from it leaves the caller's seed as it was,
  // and `stage_files` below starts from that same untouched seed.
  xorshift128_t floor_seed = seed;
  if (!tovrane::stratum::make_rogue_generator(system.floor, &floor_seed, &core_->draw_list(), &core_->advance_list(),
                                              0, key, nullptr)) {
    return false;
  }
  auto stage = std::make_shared<tovrane::stratum::field_stage_scene_t>();
  tovrane::stratum::floor_t& floor = *system.floor.floor;
  const bool dressed = core_->part().load_field(
      [&](core::has_3d_t::context_t& context, core::field_map_t&, std::vector<core::field_object_t*>&) {
        if (!tovrane::stratum::stage_files(floor, *stage, &seed, 0, "grotto\\grotto")) return false;
        context.loaded = stage->settings;
        // Must follow the copy of the settings, which would overwrite it. The picture's own shape
        // counts here: 320 by 180 gives about 1.78.
        context.loaded.perspective.aspect = static_cast<float>(width_) / static_cast<float>(height_);
        return true;
      });
  stage_ = stage;
  return dressed;
}

void rig_t::look_at(const std::int32_t column, const std::int32_t row) {
  look_at(tovrane::stratum::grid_index_to_world(tovrane::stratum::grid_index_xy(column, row)));
}

// The target is set with a time of 0 and also written straight into the applied camera, which
// therefore holds it without a step in between.
void rig_t::look_at(const D3DXVECTOR3& target) {
  core_->part().set_target(target, 0.0f);
  core_->part().context().applied.camera.target = target;
}

// `facade.owner` marks the facade as made, so later calls answer the same one.
tovrane::Interface::interface_t& rig_t::make_interface() {
  if (!facade.owner) tovrane::Interface::make_interface(facade, system, *core_, *core_, queue, &aux);
  return facade;
}

void rig_t::step(const double seconds) {
  tovrane::gui::AdvanceWidgetRegistry(seconds);  // the menus take their input before the scene steps
  process_->body->advance(seconds);
  tovrane::UpdateAllSprites(seconds);  // as the game's frame does after the scene's step
}

void rig_t::run(const double seconds, const double dt) {
  // Rounds to the nearest whole step, so a quotient a hair under 30 still gives 30 steps for half
  // a second at 1/60. The time run can differ from the time asked: 0.51 s is 30.6 steps, runs 31
  // and lasts about 0.517 s; 0.005 s runs none.
  const auto steps = static_cast<std::int64_t>(std::llround(seconds / dt));
  for (std::int64_t i = 0; i < steps; ++i) step(dt);
}

// Sets only the process body's flag; `step` still passes its full seconds to the menus and to the
// sprite update.
void rig_t::halt(const bool frozen) { process_->body->frozen = frozen; }

// Needs the device, which both callers check first. Nothing is presented afterwards: with the
// discard swap effect the back buffer's content is not kept past a present, and the callers read
// it after this returns.
void rig_t::draw_frame() {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->BeginScene();
  process_->body->draw();
  tovrane::gui::DrawWidgetRegistry();  // the menus over the scene, as the game's frame draws them
  device->EndScene();
}

// On failure the picture stays empty, with width and height 0, since the size is filled in only
// once the surface is locked.
picture_t rig_t::picture() {
  picture_t picture;
  if (!device_) return picture;
  draw_frame();
  IDirect3DSurface9* back_buffer = nullptr;
  if (FAILED(tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) return picture;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(back_buffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    picture.width = width_;
    picture.height = height_;
    picture.pixels.resize(static_cast<std::size_t>(width_) * height_);
    for (std::uint32_t y = 0; y < height_; ++y) {
      // `Pitch` counts bytes and may be larger than the row's pixels: a 320-pixel row takes 1280
      // bytes, but the next may begin later. The copy is packed, so its row 2 begins at pixel 640.
      const auto* const row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                      static_cast<std::ptrdiff_t>(y) * locked.Pitch);
      // The back buffer's format leaves the top byte unused, so it is forced to opaque: 0x00336699
      // becomes 0xFF336699.
      for (std::uint32_t x = 0; x < width_; ++x) picture.pixels[y * width_ + x] = row[x] | 0xFF000000u;
    }
    back_buffer->UnlockRect();
  }
  // `GetBackBuffer` added a reference, which has to be given back whether or not the lock worked.
  back_buffer->Release();
  return picture;
}

bool rig_t::save(const std::string& path) {
  if (!device_) return false;
  draw_frame();
  IDirect3DSurface9* back_buffer = nullptr;
  if (FAILED(tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) return false;
  const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back_buffer, nullptr, nullptr);
  back_buffer->Release();
  return SUCCEEDED(saved);
}

}  // namespace presentation_rig
