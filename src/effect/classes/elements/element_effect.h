// What the element effect classes share: the place they take in the effect table (layer 16,
// group 1, or 2 under the create-in-group-2 switch, draw mask 1, a free slot) and a full turn.
#pragma once

#include <cstdint>
#include <numbers>

namespace tovrane::efEffect::element {

inline constexpr std::int32_t kLayer = 16;
inline constexpr std::uint32_t kGroup = 1;
inline constexpr std::uint32_t kDrawMask = 1;
inline constexpr std::int32_t kRegisterFreeSlot = 1;
inline constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

}  // namespace tovrane::efEffect::element
