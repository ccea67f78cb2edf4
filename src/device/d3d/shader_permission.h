// The device layer's run-time switch of its pixel-shader paths: 1 (the start value) allows
// them; scopes that need the fixed-function path clear it and put the old value back.
#pragma once

#include <cstdint>

namespace tovrane {

inline std::uint8_t ShaderPermission = 1;

}  // namespace tovrane
