// The three colours an effect takes by its variant (1 to 6; any other value takes the
// defaults): A a bright tint with alpha, B the same tint without alpha, C a darker end colour.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

inline constexpr D3DCOLOR VariantColourA(const int variant) {
  switch (variant) {
    case 1: return 0xC8C85032u;
    case 2: return 0xC86464C8u;
    case 3: return 0xC832C832u;
    case 4: return 0xC8969632u;
    case 5: return 0xC8643296u;
    default: return 0xC8C86432u;
  }
}

inline constexpr D3DCOLOR VariantColourB(const int variant) {
  switch (variant) {
    case 1: return 0x00C85032u;
    case 2: return 0x006464C8u;
    case 3: return 0x0032C832u;
    case 4: return 0x00969632u;
    case 5: return 0x00C86496u;
    default: return 0x00C86432u;
  }
}

inline constexpr D3DCOLOR VariantColourC(const int variant) {
  switch (variant) {
    case 1: return 0x00C83232u;
    case 2: return 0x003232C8u;
    case 3: return 0x00145014u;
    case 4: return 0x00969632u;
    case 5: return 0x0028143Cu;
    case 6: return 0x00C86432u;
    default: return 0x00C85032u;
  }
}

}  // namespace tovrane::efEffect
