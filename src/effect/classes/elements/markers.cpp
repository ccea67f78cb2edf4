// Markers and the hit rectangles of particles.
#include "effect/classes/elements/markers.h"

namespace tovrane::efEffect {

bool EffectMarker::Advance(const double dt) {
  // The clock moves first, so the channels and the life test see the time at the end of the frame.
  clock += dt;
  return Update(dt);
}

// The order is left, top, right, bottom with y pointing up. At (10, 20) with half size (4, 2),
// pivot (0, 0) gives 6, 22, 14, 18; pivot (1, 1) gives 2, 24, 10, 20, with the point at the bottom
// right corner.
EffectPoint ParticleRect(const CBillboard& particle) {
  const ParticleValues& v = particle.current;
  const float x = v.position.x, y = v.position.y;
  const float w = v.half_size.x, h = v.half_size.y;
  const float px = v.anchor.x, py = v.anchor.y;
  return {{x - (1.0f + px) * w, y + (1.0f + py) * h, x + (1.0f - px) * w, y - (1.0f - py) * h}};
}

void AppendMarkerRect(const CBillboard& marker, std::vector<EffectPoint>* points) {
  points->push_back(ParticleRect(marker));
}

void AppendMarkerRectMiddle60(const CBillboard& marker, std::vector<EffectPoint>* points) {
  EffectPoint rect = ParticleRect(marker);
  // Both insets are taken before a side moves. A width of 8 loses 1.6 on each side and keeps 4.8.
  const float in_x = 0.2f * (rect.values[2] - rect.values[0]);
  const float in_y = 0.2f * (rect.values[1] - rect.values[3]);
  rect.values[0] += in_x;
  rect.values[2] -= in_x;
  rect.values[1] -= in_y;
  rect.values[3] += in_y;
  points->push_back(rect);
}

// An effect that made no marker holds null, which delete ignores. Derived classes must not delete
// the marker themselves.
has_marker::~has_marker() { delete marker; }

}  // namespace tovrane::efEffect
