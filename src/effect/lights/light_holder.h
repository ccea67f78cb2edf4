// Holds one device light index for a scope: when it ends (or is reset) the light is switched
// off and the index forgotten. -1 holds nothing. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane::efEffect {

class LightHolder {
 public:
  LightHolder() = default;
  explicit LightHolder(std::int32_t index) : index(index) {}
  ~LightHolder() { Reset(); }
  LightHolder(const LightHolder&) = delete;
  LightHolder& operator=(const LightHolder&) = delete;

  // Switches the held light off (when there is a device) and holds nothing.
  void Reset();

  std::int32_t index = -1;
};

}  // namespace tovrane::efEffect
