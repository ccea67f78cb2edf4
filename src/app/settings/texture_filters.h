// The texture filters the settings "TextureFilterMin" and "TextureFilterMag" choose, set on
// the samplers a 3D drawer uses.
#pragma once

#include <cstdint>

namespace tovrane {

// For samplers 0 to `last_stage`: the minification filter from `min_setting` and the
// magnification filter from `mag_setting` (0 point, 1 linear, 2 or more anisotropic), and the
// maximum anisotropy the larger of the two settings' 2^(n - 1) (1 for point and linear).
void SetTextureFilters(std::int32_t min_setting, std::int32_t mag_setting, std::int32_t last_stage);

}  // namespace tovrane
