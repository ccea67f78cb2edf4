// The colour sets of the hit looks by variant (1 to 6; any other value takes the default row).
// Each set hands four colours through optional outputs; an output not given is skipped.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// Ids 292 and 293: the scatter's streak and ball colours, the ball burst's and the hit ring's.
void VariantScatterColours(int variant, D3DCOLOR* streak, D3DCOLOR* ball, D3DCOLOR* burst, D3DCOLOR* ring);
// Ids 297 to 299 and 343: the ball burst's colour, the circles', the flash's and the hit ring's.
void VariantHitColours(int variant, D3DCOLOR* burst, D3DCOLOR* circles, D3DCOLOR* flash, D3DCOLOR* ring);
// Ids 300 to 302: the same with fainter circles and a brighter variant 6 flash.
void VariantHitColoursSoft(int variant, D3DCOLOR* burst, D3DCOLOR* circles, D3DCOLOR* flash, D3DCOLOR* ring);

// The directed slash's light and main colours.
struct SlashColours {
  D3DCOLOR light;
  D3DCOLOR main;
};
SlashColours VariantSlashColours(int variant);

}  // namespace tovrane::efEffect
