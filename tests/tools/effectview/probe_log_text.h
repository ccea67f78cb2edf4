// The effect probe logs the element effect tests compare with their references: the viewer's
// block of each frame followed by every particle the frame added (kind, texture, layer, life and
// start clock), frames run until the effect table is empty.
#pragma once

#include <cstdio>
#include <string>

#include "effect/lights/effect_light.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"
#include "effectview/probe.h"

namespace probe_log_text {

// Whether the table holds no effect at all (the particle managers included).
inline bool TableEmpty() {
  for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    if (effect != nullptr) return false;
  }
  return true;
}

// Each particle added in the frame, in the order added.
inline std::string Added(const effectview::ProbeFrame& frame) {
  std::string out;
  for (const effectview::ProbeParticle& particle : frame.particles) {
    if (!particle.accepted) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  added %s %s layer %d life %.3f clock %.3f\n", particle.kind.c_str(),
                  particle.texture.empty() ? "-" : particle.texture.c_str(), particle.layer, particle.life,
                  particle.start_clock);
    out += line;
  }
  return out;
}

// The frame the recorder holds now, as the log shows it.
inline std::string FrameText(effectview::EffectProbeRecorder& recorder) {
  return effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects()) + Added(recorder.LastFrame());
}

// Frame 0 (what was made already), then frames of `step` seconds until the table is empty or
// `most_frames` have run.
inline std::string RunToTheEnd(effectview::EffectProbeRecorder& recorder, const double step, const int most_frames) {
  std::string log = FrameText(recorder);
  for (int frame = 1; frame <= most_frames && !TableEmpty(); ++frame) {
    recorder.BeginFrame(frame, frame * step);
    tovrane::EffectView::Update();
    tovrane::ApplyLights();
    tovrane::UpdateAllEffects(step);
    log += FrameText(recorder);
  }
  return log;
}

}  // namespace probe_log_text
