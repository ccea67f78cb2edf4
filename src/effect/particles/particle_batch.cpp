// The shared particle batch and its quad index list.
#include "effect/particles/particle_batch.h"

namespace tovrane {
namespace {

ParticleBatch MakeBatch() {
  ParticleBatch batch;
  for (UINT quad = 0; quad < ParticleBatchVertices / 4; ++quad) {
    const auto base = static_cast<std::uint16_t>(quad * 4);
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) batch.indices[quad * 6 + k] = static_cast<std::uint16_t>(base + order[k]);
  }
  return batch;
}

}  // namespace

ParticleBatch& SharedParticleBatch() {
  static ParticleBatch batch = MakeBatch();
  return batch;
}

}  // namespace tovrane
