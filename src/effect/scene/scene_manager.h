// CSceneMgr: the story scenes' atmosphere, at most one. An effect of the table (layer 5, drawn
// by passes of mask 0x80000000) that spawns flakes, fireflies, embers or streaks around the look-at
// point of its own camera at a steady rate and draws them as billboards of one texture. Its
// camera turns from the pan's start orientation to its end one; every update and draw places it
// and then puts the device's transforms and the device layer's camera record back, so the
// caller's effect view is unchanged. Its particles are its own: a finished one stays in the
// array as a free slot for the next spawn. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "device/d3d/texture.h"
#include "effect/channels/channels.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"

namespace tovrane {

// The most particles one scene holds; spawns beyond it wait for a free slot.
inline constexpr std::size_t SceneMaxParticles = 8192;

class CSceneMgr final : public CEffect {
 public:
  // Makes the manager when there is none (registered in a free slot), then Reset.
  static void Exec(bool pre_warm);
  // The one manager, or null.
  static CSceneMgr* Instance();
  // Deletes the manager, if any.
  static void Release();

  // Deletes its particles, releases its texture, clears the one pointer and unregisters.
  ~CSceneMgr() override;
  // The texture again from the scene's name, active and visible, and with pre-warm the kind's
  // number of 0.1 s updates (150, 50, 150, 10, 10 for kinds 0 to 4; none for others).
  void Reset(bool pre_warm);
  bool Update(double dt) override;
  bool Draw() override;

  // The particle array: every particle it made, held or free.
  const std::vector<CBillboard*>& Particles() const { return particles_; }
  // How many particles are held (alive).
  std::size_t HeldCount() const;

  std::uint8_t active = 0;
  std::uint8_t visible = 0;

 private:
  CSceneMgr();
  // Spawns `count` particles of the scene's kind.
  void Spawn(std::int64_t count);
  // A free particle rebuilt from the description, or a new one in the first empty slot or at
  // the end; null when the array is full.
  CBillboard* Reuse(const BillboardDesc& desc, double life);

  D3DTexture* texture_ = nullptr;
  std::vector<CBillboard*> particles_;
};

namespace efEffect {
// The flakes' and embers' position channel: start + (x1 - start) e(clock / life) plus a swirl
// (cos p cos w, sin w, sin p cos w) r with w = x2[0] clock, r = x2[1] and p = x2[2].
bool SceneFallChannel(float* out, const float* start, double clock, double life, ChannelParam param,
                      const float* x1, const float* x2);
}  // namespace efEffect

}  // namespace tovrane
