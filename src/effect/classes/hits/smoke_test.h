// CSmokeTest: a slow grey smoke fountain that puffs up from around a point for as long as its
// owner keeps it. The effect factory shows it where an effect cannot be made. Not registered by
// its constructor. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"

namespace tovrane::efEffect {

class CSmokeTest final : public CEffect {
 public:
  CSmokeTest(const D3DXVECTOR3& position, float size);
  ~CSmokeTest() override;

  void SetPosition(const D3DXVECTOR3* new_position) override;
  void SetFloat(float value) override;     // the size
  void SetInt(std::int32_t value) override;   // the colour
  void SetFlag(std::int32_t value) override;  // the opacity, 0 to 255
  // One puff trio per 0.06 / rate s of running clock while the opacity is not 0; always true.
  bool Update(double dt) override;

  ResourceList resources;
  float size;
  std::uint32_t colour = 0x80808080u;
  std::int32_t opacity = 255;
  double rate = 1.0;
};

// The smoke fountain at the position, unregistered.
CSmokeTest* CreateSmokeTest(const D3DXVECTOR3& position, float size);

}  // namespace tovrane::efEffect
