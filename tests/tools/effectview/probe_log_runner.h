// Runs one factory request under the effect probe, frame by frame as the effect viewer does, and
// gives the viewer's log of it until only particles are left (or a most number of frames).
#pragma once

#include <algorithm>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/lights/effect_light.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"
#include "effectview/probe.h"

namespace probe_log_runner {

// Whether the table holds anything but the particle managers.
inline bool OnlyParticlesLeft() {
  const auto& entries = tovrane::EffectTable::Instance().entries;
  return std::all_of(entries.begin(), entries.end(), [](const tovrane::CEffect* effect) {
    return effect == nullptr || effectview::EffectTypeName(*effect) == "CVertexMgr";
  });
}

// One frame of `step` seconds under the recorder, as the viewer runs it.
inline void RunFrame(effectview::EffectProbeRecorder& recorder, const int frame, const double step) {
  recorder.BeginFrame(frame, frame * step);
  tovrane::EffectView::Update();
  tovrane::ApplyLights();
  tovrane::UpdateAllEffects(step);
}

struct ProbeRun {
  std::string log;
  int frames = 0;  // frames run after the request
  std::int32_t refused = 0;
};

// The request, then frames of `step` seconds while anything but particles is left, at most
// `most_frames`.
inline ProbeRun RunProbeLog(const tovrane::EffectRequest& request, const int most_frames, const double step = 1.0 / 60.0) {
  effectview::EffectProbeRecorder recorder;
  ProbeRun run;
  tovrane::CreateEffectById(request);
  run.log = effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects());
  while (run.frames < most_frames && !OnlyParticlesLeft()) {
    RunFrame(recorder, ++run.frames, step);
    run.log += effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects());
  }
  run.refused = recorder.Log().RefusedParticles();
  return run;
}

}  // namespace probe_log_runner
