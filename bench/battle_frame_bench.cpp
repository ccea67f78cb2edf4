// One frame of the dungeon visit as the game draws it, in the whole program on the built data
// (dungeon_visit.h): the battle shown, the first turns of the replayed visit played, then, once
// the first floor's running battle waits for the player again, each frame of the game's frame
// loop (the advance, the battle's draw: the generated floor through the field's render passes,
// the player's and the enemies' puppets with their shadows, one effect playing on the player,
// then the HUD and the log, and the present) is timed from the frame hook to the next. Beside
// it, in the same frame hook, the bare field frame of the same floor: the field's render passes
// alone under the battle's camera, lights and fog, as a scene of its own carried out at once.
// The arguments are the device (0: the software device, 1: the GL device, as ZERIN_DEVICE
// chooses them) and the software device's thread count (0: every processor the process may
// use); the GL device's run also reports how many times faster it draws than the software device
// did on every processor ("software/gl"). After the timed frames one battle frame and one bare
// field frame are written to the build's test output folder ("bench/battle_frame.png",
// "bench/bare_field_frame.png"; the GL device's with "_gl") to be looked at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "core/graphic/scoped_3d_state.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/has_3d.h"
#include "device/d3d/d3d_application.h"
#include "effect/runtime/effect_table.h"
#include "fieldbase/field_camera.h"
#include "platform/d3d9/raster/state.h"
#include "support/golden_picture.h"
#include "dungeon_visit.h"

namespace {

using namespace tovrane;
using dungeon_bench::Clock;
using dungeon_bench::Seconds;

// The turns played before the frames are timed.
constexpr std::size_t kTurnsBefore = 4;

// The btSingly record of the thunder ball (data/battle/btSingly.json), an effect of half a second
// made by the effect factory; started again whenever it has ended.
constexpr std::int32_t kPlayedEffect = 38;

// Whether an effect is alive in the effect table.
bool EffectPlaying() {
  for (const CEffect* const effect : EffectTable::Instance().entries)
    if (effect != nullptr) return true;
  return false;
}

// The effect started on the player's cells, as an act starts one on its target.
void PlayEffectOnThePlayer(battle::system_t& system) {
  const std::shared_ptr<battle::unit::unit_t> player = system.player();
  if (!player || !system.interface) return;
  const h_rect_t<int> area = player->area();
  system.interface->root()->push(
      system.interface->effect(kPlayedEffect, area, static_cast<gameid::UNIT_ID>(player->id), area));
}

// The floor alone under the battle's camera, lights and fog: the field's render passes without
// the scene's render nodes (the puppets, their shadows, the markers) and without the HUD.
void DrawBareField(battle::system_t& system) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  core::has_3d_t::implement_t& part = system.part();
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  {
    const graphic::scoped_3d_state_t scope_3d;
    part.update_transforms();
    const SFieldSetting& settings = part.context().applied;
    ApplyFieldLights(settings);
    ApplyFieldAmbient(settings);
    ApplyFieldFog(settings);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    core::field_scene()->render(*part.field_map(), settings, viewport, nullptr, nullptr);
  }
  device->EndScene();
  device->BeginScene();  // a scene that begins carries out the draws recorded before
  device->EndScene();
}

int RenderNodeCount(battle::system_t& system) {
  int count = 0;
  system.part().render_nodes().for_each([&count](render::node_t&) { ++count; });
  return count;
}

void SaveShownFrame(std::string name) {
  const std::filesystem::path folder = std::filesystem::path(ZERIN_BENCH_OUTPUT) / "bench";
  std::filesystem::create_directories(folder);
  test_support::SavePicturePng((folder / name).string(), story_test::ShownFrame());
}

// The software device's frames on every processor, which the GL device's run is compared with.
double g_software_battle_ms = 0.0, g_software_field_ms = 0.0;

void BattleFrameBesideTheBareField(benchmark::State& state) {
  const bool gl = state.range(0) == 1;
  setenv("ZERIN_DEVICE", gl ? "gl" : "software", 1);
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(1)));
  const dungeon_bench::ProgramShell shell;
  bool timing = false, finished = false, had_field = true;
  Clock::time_point field_drawn;
  double battle_seconds = 0.0, field_seconds = 0.0;
  int frames = 0, frames_with_effect = 0, render_nodes = 0, puppets = 0;
  // The first turns of the replayed visit (three waits and an attack) fill the log; once the
  // battle waits again the effect starts and the frames settle.
  std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  inputs.resize(std::min<std::size_t>(inputs.size(), kTurnsBefore));
  std::vector<story_test::PlayStep> steps =
      dungeon_visit::InputSteps(inputs, [] { battle::visit::set_battle_visible(true); });
  steps.push_back({[] { return true; }, [] { PlayEffectOnThePlayer(*battle::visit::battle_system()); }});
  steps.push_back({story_test::After(10), [] {}});
  // Each frame: the game's last frame is counted, then the bare field frame drawn.
  steps.push_back({[&] {
                     const Clock::time_point now = Clock::now();
                     battle::system_t* const system = battle::visit::battle_system();
                     if (system == nullptr || system->part().field_map() == nullptr) {
                       had_field = false;
                       return true;
                     }
                     if (timing) {
                       const double seconds = Seconds(now - field_drawn);
                       battle_seconds += seconds;
                       state.SetIterationTime(seconds);
                       ++frames;
                       if (EffectPlaying()) ++frames_with_effect;
                     }
                     if (!state.KeepRunning()) return true;
                     timing = true;
                     if (!EffectPlaying()) PlayEffectOnThePlayer(*system);
                     const Clock::time_point start = Clock::now();
                     DrawBareField(*system);
                     field_drawn = Clock::now();
                     field_seconds += Seconds(field_drawn - start);
                     return false;
                   },
                   [&] {
                     battle::system_t& system = *battle::visit::battle_system();
                     render_nodes = RenderNodeCount(system);
                     puppets = static_cast<int>(system.units.size());
                     const std::string device = gl ? "_gl" : "";
                     SaveShownFrame("battle_frame" + device + ".png");
                     DrawBareField(system);
                     SaveShownFrame("bare_field_frame" + device + ".png");
                     finished = true;
                   }});
  dungeon_visit::PlayFromTheDungeon(std::move(steps), 1 << 30);
  if (!had_field) {
    state.SkipWithError("the battle has no field");
    return;
  }
  if (!finished || frames == 0) {
    state.SkipWithError("the visit never waited for the player");
    return;
  }
  const double battle_frame = battle_seconds / frames, field_frame = field_seconds / frames;
  state.counters["battle_ms"] = battle_frame * 1e3;
  state.counters["field_ms"] = field_frame * 1e3;
  state.counters["battle/field"] = battle_frame / field_frame;
  state.counters["effect_frames"] = static_cast<double>(frames_with_effect) / frames;
  state.counters["render_nodes"] = render_nodes;
  state.counters["units"] = puppets;
  if (!gl && state.range(1) == 0) {
    g_software_battle_ms = battle_frame * 1e3;
    g_software_field_ms = field_frame * 1e3;
  }
  if (gl && g_software_battle_ms > 0.0) {
    state.counters["software/gl"] = g_software_battle_ms / (battle_frame * 1e3);
    state.counters["field software/gl"] = g_software_field_ms / (field_frame * 1e3);
  }
}
// Each pair of arguments starts the program once: a fixed count of frames, whatever the minimum
// time. The GL device comes last, after the software device's run on every processor.
BENCHMARK(BattleFrameBesideTheBareField)
    ->ArgNames({"device", "threads"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
