// Frames per second of the field renderer on the project's stage: the default floor of key 1
// (seed 1,2,3,4) dressed with the grotto's models and drawn by RenderField at 1280 x 720, beside
// the same models drawn one by one with D3DObject::Render under the same camera, lights and
// states. The argument is the device (0: the software device, 1: the GL device, as ZERIN_DEVICE
// chooses them); each frame ends with its present, so both devices have drawn it whole, the
// first frame is not timed, and the GL device's run reports how many times faster it is
// ("software/gl"). The stage is read from the
// models the build ships beside the program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "battle/stratum/field_stage_scene.h"
#include "battle/stratum/floor_generator.h"
#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "support/app_device.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane;

constexpr UINT kWidth = 1280, kHeight = 720;

// The floor, its stage and the overview camera's settings, on a device of its own.
class FieldStage {
 public:
  explicit FieldStage(bool gl) {
    setenv("ZERIN_DEVICE", gl ? "gl" : "software", 1);
    SetLogSwitch(0);
    files::test::SetProgramFolder(u"" ZERIN_BENCH_PROGRAM);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    device_ = test_support::OpenAppDevice({.width = kWidth, .height = kHeight});
    const xorshift128_t seed{1, 2, 3, 4};
    ok_ = device_ && stratum::make_rogue_generator(holder_, &seed, nullptr, nullptr, 0, 1, nullptr);
    stage_ = std::make_unique<stratum::field_stage_scene_t>();
    ok_ = ok_ && stratum::stage_files(*holder_.floor, *stage_, &seed, 0, "grotto\\grotto") && !stage_->placed().empty();
    if (!ok_) return;
    settings_ = stage_->settings;
    const stratum::floor_t& floor = *holder_.floor;
    const float half_diagonal = std::hypot(static_cast<float>(floor.tipW) * 2.5f, static_cast<float>(floor.tipH) * 2.5f);
    SFieldPerspective& perspective = settings_.perspective;
    perspective.aspect = static_cast<float>(kWidth) / kHeight;
    settings_.camera.target = {0.0f, 0.0f, 0.0f};
    settings_.camera.zoom = half_diagonal / std::tan(perspective.fov / 2.0f);
    perspective.far_plane = 2.0f * settings_.camera.zoom + 2.0f * half_diagonal;
    settings_.fog = 0;
  }
  ~FieldStage() {
    stage_.reset();
    holder_.floor.reset();
    if (device_) D3DApplication::Destroy();
    files::test::SetProgramFolder(u"");
  }
  // Camera, perspective, lights, ambient and fog of the settings.
  void Apply() const {
    const D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    const SFieldPerspective& p = settings_.perspective;
    D3D_SetPerspective(p.fov, p.aspect, p.near_plane, p.far_plane);
    ApplyFieldCamera(settings_);
    UpdateDerivedCamera();
    ApplyFieldLights(settings_);
    ApplyFieldAmbient(settings_);
    ApplyFieldFog(settings_);
  }

  bool ok() const { return ok_; }
  IDirect3DDevice9Ex* device() const { return device_; }
  const SFieldSetting& settings() const { return settings_; }
  const stratum::field_stage_scene_t& stage() const { return *stage_; }

 private:
  IDirect3DDevice9Ex* device_ = nullptr;
  stratum::floor_holder_t holder_;
  std::unique_ptr<stratum::field_stage_scene_t> stage_;
  SFieldSetting settings_;
  bool ok_ = false;
};

// A software device's frame time of each benchmark, which the GL device's run is compared with.
double g_software_ms[2] = {};

void Compare(benchmark::State& state, int which, double elapsed_seconds) {
  if (state.iterations() == 0) return;
  const double ms = elapsed_seconds * 1e3 / static_cast<double>(state.iterations());
  if (state.range(0) == 0) g_software_ms[which] = ms;
  else if (g_software_ms[which] > 0.0) state.counters["software/gl"] = g_software_ms[which] / ms;
}

void FieldRenderOfTheFloor(benchmark::State& state) {
  FieldStage stage(state.range(0) == 1);
  if (!stage.ok()) {
    state.SkipWithError("the stage did not load");
    return;
  }
  stage.Apply();
  const auto frame = [&stage] {
    stage.device()->BeginScene();
    RenderField(nullptr, &stage.settings(), nullptr, nullptr);
    stage.device()->EndScene();
    stage.device()->Present(nullptr, nullptr, nullptr, nullptr);
  };
  frame();  // the first frame uploads the models' textures and compiles the GL device's programs
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  Compare(state, 0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FieldRenderOfTheFloor)->ArgName("device")->Arg(0)->Arg(1)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void ModelsDrawnOneByOne(benchmark::State& state) {
  FieldStage stage(state.range(0) == 1);
  if (!stage.ok()) {
    state.SkipWithError("the stage did not load");
    return;
  }
  stage.Apply();
  IDirect3DDevice9Ex* const device = stage.device();
  const auto frame = [&] {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, stage.settings().bg_color, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (const stratum::field_stage_scene_t::placed_t& placed : stage.stage().placed()) {
      placed.model->ApplyRootTransform();
      placed.model->object()->Render();
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  };
  frame();  // the first frame uploads the models' textures and compiles the GL device's programs
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  Compare(state, 1, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ModelsDrawnOneByOne)->ArgName("device")->Arg(0)->Arg(1)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
