// CVertexMgr: the particle manager of one layer. It is an effect in the effect table (all
// groups, all draw masks) that holds the layer's particles, runs down their start delays,
// advances them with their own speed factors and draws them in as few draw calls as
// possible, batching consecutive particles that share texture, depth test and vertex format
// into one shared buffer of 1,024 vertices. One manager per layer 0 to 15, made on demand and
// deleted by the table when it holds no particle. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "effect/particles/billboard.h"
#include "effect/particles/particle_batch.h"
#include "effect/runtime/effect.h"

namespace tovrane {

inline constexpr std::int32_t ParticleLayerCount = 16;

class CVertexMgr final : public CEffect {
 public:
  // Hands the particle to the manager of its layer (made and registered when missing) and
  // gives it a slot when it is not held yet: the most recently freed one, else a new one.
  // Null for a null particle or one whose layer is outside 0 to 15.
  static CBillboard* Add(CBillboard* particle);
  // Add, then the effect texture of that name into the particle.
  static CBillboard* AddTextured(const WCHAR* texture_name, CBillboard* particle);
  // The manager of a layer, or null.
  static CVertexMgr* ForLayer(std::int32_t layer);

  // Deletes the particles it holds that are not owned elsewhere and leaves the manager table.
  ~CVertexMgr() override;

  bool Update(double dt) override;
  bool Draw() override;

  // The particle array: held particles by index, null where a slot is free.
  const std::vector<CBillboard*>& Particles() const { return particles_; }

 private:
  explicit CVertexMgr(std::int32_t layer);
  // Add without telling the effect probe.
  static CBillboard* Hold(CBillboard* particle);
  struct Batch {
    const D3DTexture* texture = nullptr;
    std::uint8_t depth_test = 1;
    DWORD fvf = 0;
    UINT vertex_size = 0;
  };
  // Whether any particle is held.
  bool Remaining() const;
  // Frees the slot and deletes the particle unless it is owned elsewhere.
  void TakeOut(std::size_t slot);
  void TakeBatchOf(const CBillboard& particle);
  // Draws the collected vertices with the batch's state.
  void Flush(IDirect3DDevice9* device);
  // The batch loop of Draw from the first particle the pass draws.
  void DrawFrom(IDirect3DDevice9* device, std::size_t first, std::uint32_t mask);

  std::vector<std::int32_t> free_indices_;
  std::vector<CBillboard*> particles_;
  Batch batch_;
};

namespace efEffect::test {
// The number of vertices waiting in the shared batch buffer (0 outside a draw).
UINT PendingParticleVertices();
}  // namespace efEffect::test

}  // namespace tovrane
