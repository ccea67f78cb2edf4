// The pass flags of the field's render passes (the shared pass-flags word; 0 in the main pass)
// and the stages at which the scene draw calls its owner's render hook.
#pragma once

#include <cstdint>

namespace tovrane {

inline constexpr std::uint32_t FIELD_PASS_REFLECT = 0x20;               // into the reflection target
inline constexpr std::uint32_t FIELD_PASS_UNDER = 0x4000000;            // into the under-water target
inline constexpr std::uint32_t FIELD_PASS_SHADOW_CAST = 0x10000000;     // shadow-map caster sub-pass
inline constexpr std::uint32_t FIELD_PASS_SHADOW_RECEIVE = 0x20000000;  // shadow-map receiver sub-pass

// Hook stages: before anything, after the lists of these numbers, after the whole frame.
inline constexpr std::int32_t FieldStageBegin = 32;
inline constexpr std::int32_t FieldStageFrameEnd = 15;

}  // namespace tovrane
