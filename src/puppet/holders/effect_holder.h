// The effect holder: a spell effect made by the effect factory and kept at the puppet's place;
// removed while the puppet is hidden and made again when it shows.
#pragma once

#include <cstdint>

#include "effect/factory/effect_request.h"
#include "puppet/holders/holder.h"

namespace tovrane {
class CEffect;
}

namespace tovrane::puppet {

class effect_t final : public holder_t {
 public:
  effect_t(std::int32_t id, bool keep_group, std::int32_t variant, std::uint32_t value, float extra);
  ~effect_t() override;

  void place(const render::state_t* pass, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float tilt,
             float pivot, float parameter, std::uint32_t colour) override;

  const EffectRequest& request() const { return request_; }
  CEffect* effect() const { return effect_; }

 private:
  // Unregisters the effect when the table holds it and deletes it.
  void remove_effect();

  EffectRequest request_;  // its id is the pending id (0: nothing pending)
  std::int32_t saved_id_;
  CEffect* effect_ = nullptr;
  bool keep_group_;
};

}  // namespace tovrane::puppet
