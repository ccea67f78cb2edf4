// The one batch of screen-space particle vertices (up to 1,024, the largest particle vertex
// each) and the index list of 256 quads (0, 1, 2, 2, 1, 3 from each quad's first vertex) that
// the particle managers and the scene atmosphere draw from. Filled and drawn only inside one
// drawer's Draw, which starts it empty. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "effect/particles/billboard.h"

namespace tovrane {

inline constexpr UINT ParticleBatchVertices = 1024;
inline constexpr UINT ParticleBatchMaxVertexSize = sizeof(ParticleVertex);

struct ParticleBatch {
  alignas(16) std::array<std::uint8_t, ParticleBatchVertices * ParticleBatchMaxVertexSize> vertices{};
  UINT count = 0;
  std::array<std::uint16_t, ParticleBatchVertices / 4 * 6> indices{};
};

// The shared batch (its index list filled once).
ParticleBatch& SharedParticleBatch();

}  // namespace tovrane
