// The spawner tests' frame: the particle device with the stand-in effect textures in the program
// folder, the global generator at a known state (put back afterwards), the particles a layer's
// manager holds in spawn order with their texture names, and the effect helpers' draws replayed
// from that state in a documented order.
#pragma once

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "effect/channels/random_direction.h"
#include "effect/particles/particle_fixture.h"
#include "effect/random/effect_random.h"
#include "platform/kernel/strings.h"
#include "support/effect_textures.h"
#include "tlib/sys/random.h"

class SpawnerTest : public ParticleTest {
 protected:
  static constexpr xorshift128_t kSeed{123456789u, 362436069u, 521288629u, 88675123u};
  static constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

  void SetUp() override {
    ParticleTest::SetUp();
    test_support::WriteEffectTextures(program());
    saved_random_ = global_xorshift128();
    global_xorshift128() = kSeed;
  }
  void TearDown() override {
    global_xorshift128() = saved_random_;
    ParticleTest::TearDown();
  }

  // The particles the manager of the layer holds, in spawn order.
  static std::vector<tovrane::CBillboard*> Particles(const std::int32_t layer = 5) {
    std::vector<tovrane::CBillboard*> held;
    if (const tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(layer)) {
      for (tovrane::CBillboard* particle : manager->Particles()) {
        if (particle != nullptr) held.push_back(particle);
      }
    }
    return held;
  }

  // "ball_03" for a particle holding bmp\effect\ball_03.png; empty without a texture.
  static std::string TextureOf(const tovrane::CBillboard* particle) {
    if (particle->texture == nullptr || particle->texture->path == nullptr) return std::string();
    std::string path = platform::Utf16ToUtf8(particle->texture->path);
    path.erase(0, path.find_last_of("\\/") + 1);
    return path.substr(0, path.rfind('.'));
  }

  static bool GeneratorUntouched() {
    const xorshift128_t now = global_xorshift128();
    return now.x == kSeed.x && now.y == kSeed.y && now.z == kSeed.z && now.w == kSeed.w;
  }

  // The draws from the known state, replayed: U, U' and R, and a direction whose elevation U' comes
  // before its azimuth U'. Replaying leaves the generator at the known state again.
  struct Replay {
    Replay() { global_xorshift128() = kSeed; }
    ~Replay() { global_xorshift128() = kSeed; }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    float U() { return random_float({0.0f, 1.0f}); }
    float UAngle() { return random_float({0.0f, 0.99999994f}); }
    double R() { return tovrane::efEffect::Random01(); }
    D3DXVECTOR3 Direction() {
      const float elevation = kTurn * UAngle();
      const float azimuth = kTurn * UAngle();
      return tovrane::efEffect::DirectionFromAngles(azimuth, elevation);
    }
  };

  // Steps every manager: first the start (0), then `seconds`.
  static void StartAndRun(const double seconds) {
    tovrane::UpdateAllEffects(0.0);
    if (seconds > 0.0) tovrane::UpdateAllEffects(seconds);
  }

 private:
  xorshift128_t saved_random_{};
};
