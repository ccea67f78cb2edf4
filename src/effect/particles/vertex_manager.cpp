// The particle managers of the layers and their shared batch storage.
#include "effect/particles/vertex_manager.h"

#include <array>
#include <cstddef>

#include "core/graphic/saved_states.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/scoped_states.h"
#include "effect/particles/particle_batch.h"
#include "effect/runtime/effect_probe.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_resources.h"

namespace tovrane {
namespace {
// Keeps one manager per particle layer, each storing its particles in slots, advancing them and
// drawing them in batches. A particle comes in through Hold, which makes the layer's manager on
// first use; Update and Draw later walk the slots and take out particles whose own update reports
// their end. Freed slots are set to null and reused, not erased, so indices stay valid while a
// loop runs. All managers fill the same vertex buffer, so each must flush it before its draw ends.
std::array<CVertexMgr*, ParticleLayerCount> g_managers{};

}  // namespace

// The layer indexes the table unchecked, so it must already be in range; Hold tests it first.
// Entering the table here is what lets ForLayer find the new manager.
CVertexMgr::CVertexMgr(const std::int32_t layer) : CEffect(layer, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0, 0) {
  g_managers[static_cast<std::size_t>(layer)] = this;
  RegisterEffect(this, 5);
}

CVertexMgr::~CVertexMgr() {
  for (CBillboard* particle : particles_) {
    if (particle == nullptr) continue;
    if (particle->flags & ParticleOwnedElsewhere) {
      // A particle with another owner outlives the manager; clearing the flag lets it be added
      // again later.
      particle->flags &= ~ParticleHeld;
    } else {
      delete particle;
    }
  }
  // The entry is cleared only if it still names this manager, so a newer one for the same layer is
  // not lost.
  if (g_managers[static_cast<std::size_t>(layer)] == this) g_managers[static_cast<std::size_t>(layer)] = nullptr;
}

CVertexMgr* CVertexMgr::ForLayer(const std::int32_t layer) {
  if (layer < 0 || layer >= ParticleLayerCount) return nullptr;
  return g_managers[static_cast<std::size_t>(layer)];
}

CBillboard* CVertexMgr::Add(CBillboard* particle) {
  CBillboard* const held = Hold(particle);
  // The probe is told of refusals too, and before the caller can delete the particle.
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->ParticleAdded(particle, nullptr, held != nullptr);
  return held;
}

CBillboard* CVertexMgr::Hold(CBillboard* particle) {
  if (particle == nullptr || particle->layer < 0 || particle->layer >= ParticleLayerCount) return nullptr;
  CVertexMgr* manager = ForLayer(particle->layer);
  if (manager == nullptr) manager = new CVertexMgr(particle->layer);
  // A particle already held returns before a slot is taken; a second slot would have it updated
  // twice and deleted twice.
  if (particle->flags & ParticleHeld) return particle;
  std::int32_t slot;
  if (!manager->free_indices_.empty()) {
    // The last freed slot goes first: with 2 and then 5 freed, the next particle gets 5. Slots are
    // drawn in index order, so a reused one can put a new particle before older ones.
    slot = manager->free_indices_.back();
    manager->free_indices_.pop_back();
    manager->particles_[static_cast<std::size_t>(slot)] = particle;
  } else {
    slot = static_cast<std::int32_t>(manager->particles_.size());
    manager->particles_.push_back(particle);
  }
  particle->flags |= ParticleHeld;
  particle->index = slot;
  return particle;
}

CBillboard* CVertexMgr::AddTextured(const WCHAR* texture_name, CBillboard* particle) {
  CBillboard* const held = Hold(particle);
  if (held != nullptr) {
    // The particle's reference to its former texture is released before the pointer is
    // overwritten, which also lets a held particle be added again with another texture.
    if (particle->texture != nullptr) particle->texture->Release();
    LoadEffectTexture(&particle->texture, texture_name);
  }
  if (auto* const probe = efEffect::test::installed_effect_probe) {
    probe->ParticleAdded(particle, texture_name, held != nullptr);
  }
  return held;
}

// The array does not shrink, so its size alone says nothing: five slots with three free leave two
// particles, five with five free leave none.
bool CVertexMgr::Remaining() const { return !particles_.empty() && particles_.size() != free_indices_.size(); }

// The slot must hold a particle. It is emptied before any delete, so no dangling pointer stays in
// the array.
void CVertexMgr::TakeOut(const std::size_t slot) {
  CBillboard* particle = particles_[slot];
  particle->flags &= ~ParticleHeld;
  particles_[slot] = nullptr;
  free_indices_.push_back(static_cast<std::int32_t>(slot));
  if (particle->flags & ParticleOwnedElsewhere) {
    particle->flags |= ParticleStarted;
  } else {
    delete particle;
  }
}

bool CVertexMgr::Update(const double dt) {
  if (particles_.empty()) return false;
  const auto running = static_cast<std::uint32_t>(core::effect_table_state().running_group_mask);
  // The count is read anew each time: an update may add particles (after-images).
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    // The pointer is copied out because an update that adds particles may move the array's
    // storage.
    CBillboard* particle = particles_[i];
    if (particle == nullptr) continue;
    const double scaled = dt * particle->speed;
    if (particle->clock < 0.0) {
      // The delay runs down whatever the group; the overshoot stays in the clock.
      particle->clock += scaled;
      if (particle->clock < 0.0) continue;
    }
    // A particle not yet started, or whose group is stopped, is still updated but with a step of
    // 0, so its values are worked out without ageing it. A clock of -0.05 with a scaled step of
    // 0.2 therefore starts at 0.15.
    const bool runs = (particle->flags & ParticleStarted) != 0 && (particle->group_mask & running) != 0;
    const double step = runs ? scaled : 0.0;
    particle->clock += step;
    if (particle->Update(step)) {
      particle->flags |= ParticleStarted;
    } else {
      TakeOut(i);
    }
  }
  return Remaining();
}

void CVertexMgr::TakeBatchOf(const CBillboard& particle) {
  batch_ = {particle.texture, particle.depth_test, particle.GetFVF(), particle.GetVertexSize()};
}

void CVertexMgr::Flush(IDirect3DDevice9* device) {
  ParticleBatch& storage = SharedParticleBatch();
  const UINT count = storage.count;
  // The count is reset before the early return and the draw, so the shared buffer is free for the
  // next batch in either case.
  storage.count = 0;
  if (count == 0) return;
  device->SetFVF(batch_.fvf);
  SetParticleTexture(device, batch_.texture);
  device->SetRenderState(D3DRS_ZENABLE, batch_.depth_test != 0 ? D3DZB_TRUE : D3DZB_FALSE);
  // Each quad has four vertices and two triangles, hence count / 2: 1,024 vertices make 512
  // triangles. The call has taken the data by the time it returns, so the buffer can be refilled
  // at once.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, storage.indices.data(), D3DFMT_INDEX16,
                                 storage.vertices.data(), batch_.vertex_size);
}

void CVertexMgr::DrawFrom(IDirect3DDevice9* device, const std::size_t first, const std::uint32_t mask) {
  ParticleBatch& storage = SharedParticleBatch();
  storage.count = 0;
  TakeBatchOf(*particles_[first]);
  for (std::size_t i = first; i < particles_.size(); ++i) {
    CBillboard* particle = particles_[i];
    if (particle == nullptr || particle->clock < 0.0 || (particle->draw_mask & mask) == 0) continue;
    // A particle added since the last update has no computed state yet; an update of zero length
    // gives it one before its vertices are built.
    if ((particle->flags & ParticleStarted) == 0) {
      if (!particle->Update(0.0)) {
        TakeOut(i);
        continue;
      }
      particle->flags |= ParticleStarted;
    }
    // Particles are not sorted, so only neighbours in slot order share a draw call, and drawing
    // order is kept.
    if (particle->texture != batch_.texture || particle->depth_test != batch_.depth_test ||
        particle->GetFVF() != batch_.fvf || storage.count >= ParticleBatchVertices) {
      Flush(device);
      TakeBatchOf(*particle);
    }
    // A particle's vertices are never larger than the buffer's slots.
    if (particle->GetVertexSize() > ParticleBatchMaxVertexSize) continue;
    // The offset is in bytes and relies on every vertex in the batch having the same size, which
    // is why a change of format flushes first.
    const int written = particle->BuildVertices(storage.vertices.data() + storage.count * batch_.vertex_size);
    storage.count += static_cast<UINT>(written);
  }
  // The last batch has no following particle to trigger its flush.
  Flush(device);
}

bool CVertexMgr::Draw() {
  if (!Remaining()) return false;
  IDirect3DDevice9Ex* device = GetD3DDevice();
  // Without a device nothing can be drawn, but the particles remain, so the manager still reports
  // itself as in use.
  if (device == nullptr) return true;
  const std::uint32_t mask = EffectTable::Instance().draw_mask;
  std::size_t first = 0;
  // Finding the first particle for this pass avoids setting states for nothing, and gives DrawFrom
  // a slot that is certain not to be null.
  while (first < particles_.size() && (particles_[first] == nullptr || (particles_[first]->draw_mask & mask) == 0))
    ++first;
  if (first == particles_.size()) return Remaining();
  // The scoped objects put the earlier states back on return; the depth state is included because
  // Flush changes it for each batch.
  const scoped_sampler_state_t address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  const scoped_sampler_state_t address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  const scoped_render_state_t depth(D3DRS_ZENABLE, D3DZB_FALSE);
  const scoped_render_state_t lighting(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const graphic::scoped_transform_t world(D3DTS_WORLD, identity);
  DrawFrom(device, first, mask);
  // Asked again because DrawFrom may have taken out particles that ended on their first update.
  return Remaining();
}

namespace efEffect::test {
UINT PendingParticleVertices() { return SharedParticleBatch().count; }
}  // namespace efEffect::test

}  // namespace tovrane
