// What an effect play command carries and the two ways it creates its effects: with each
// target's own scale, or at scale 1. Effect 65536 stands for the white screen flash, 65537 and
// 65538 (flying visuals) show nothing here; every other id is created through the effect factory
// in the presentation's group. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

inline constexpr std::int32_t effect_white_flash = 65536;
inline constexpr std::int32_t effect_flying_item = 65537;
inline constexpr std::int32_t effect_flying_ball = 65538;

struct play_target_t {
  D3DXVECTOR3 position;
  float scale;
};

struct play_payload_t {
  std::vector<play_target_t> targets;
  std::int32_t effect = 0;
  core::core_t* core = nullptr;  // for the flash
};

enum class play_routine_t {
  own_scale,  // each target's scale
  scale_1,    // scale 1 for every target
};

// Creates the payload's effect once per target, in order.
void run_play_routine(const play_payload_t& payload, play_routine_t routine);

// One effect (or the flash) at a point: 65536 flashes the screen at normal speed with a fade-out
// of 0.3 s, 65537 and 65538 do nothing, other ids are created in the presentation's group.
void create_effect_at(core::core_t* core, std::int32_t effect, const D3DXVECTOR3& position, float scale);

}  // namespace tovrane::Interface
