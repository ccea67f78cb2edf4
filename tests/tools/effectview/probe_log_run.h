// The reference logs of the effect probe tests: after a request was made under the recorder,
// the effects run at 60 frames a second until only particles are left (or the most frames have
// run), and each frame's block lists the live effects, what ended, the particles added by
// texture and layer with their lives, and the sounds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "effect/factory/effect_factory.h"
#include "effectview/probe.h"
#include "support/golden_text.h"
#include "tools/effectview/probe_log_runner.h"

namespace probe_log_run {

using probe_log_runner::OnlyParticlesLeft;

// The lives of the particles added in the frame, by texture and layer, in the order added.
inline std::string Lives(const effectview::ProbeFrame& frame) {
  std::map<std::pair<std::string, std::int32_t>, std::string> lives;
  for (const effectview::ProbeParticle& particle : frame.particles) {
    if (!particle.accepted) continue;
    char life[16];
    std::snprintf(life, sizeof life, " %.3f", particle.life);
    lives[{particle.texture.empty() ? "-" : particle.texture, particle.layer}] += life;
  }
  std::string out;
  for (const auto& [key, text] : lives) out += "  lives " + key.first + " layer " + std::to_string(key.second) + ":" + text + "\n";
  return out;
}

// The log of the frame the request was made in and of the frames run after it.
inline std::string RunAndLog(effectview::EffectProbeRecorder& recorder, const int most_frames) {
  constexpr double kStep = 1.0 / 60.0;
  std::string log = effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects()) + Lives(recorder.LastFrame());
  for (int frame = 1; frame <= most_frames && !OnlyParticlesLeft(); ++frame) {
    probe_log_runner::RunFrame(recorder, frame, kStep);
    const effectview::ProbeFrame& made = recorder.LastFrame();
    log += effectview::FormatFrame(made, effectview::LiveEffects()) + Lives(made);
  }
  return log;
}

// Makes the request (which hands nothing back), runs it to the end and compares its log with the
// reference log under tests/data.
inline void ExpectReferenceLog(const tovrane::EffectRequest& request, const std::string& reference) {
  constexpr int kMostFrames = 90;
  effectview::EffectProbeRecorder recorder;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::string log = RunAndLog(recorder, kMostFrames);
  EXPECT_TRUE(OnlyParticlesLeft()) << request.id;
  EXPECT_EQ(recorder.Log().RefusedParticles(), 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(log, reference));
}

}  // namespace probe_log_run
