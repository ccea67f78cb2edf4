// The hit looks' colour tables.
#include "effect/classes/elements/hit_colours.h"

#include <array>

namespace tovrane::efEffect {
namespace {

using ColourRow = std::array<D3DCOLOR, 4>;

// Rows 1 to 6, then the default row.
constexpr std::array<ColourRow, 7> kScatterColours = {{
    {0xB4C83232u, 0xFFC83232u, 0xA0C85032u, 0xF0C83232u},
    {0xB43232C8u, 0xFF3232C8u, 0xA06464C8u, 0xF03232C8u},
    {0x7864F064u, 0xC864F064u, 0x8C32C832u, 0xF064F064u},
    {0x64969632u, 0xC8969632u, 0x8CC86432u, 0xF0969632u},
    {0xA0643296u, 0xF0643296u, 0x8CC86496u, 0xF0643296u},
    {0x6EC86432u, 0xDCC86432u, 0x8C502814u, 0xF0502814u},
    {0x8C6464C8u, 0xC86464C8u, 0xB43232C8u, 0xC86464C8u},
}};

// Columns follow the output order of VariantHitColours: burst, circles, flash, ring. The top byte
// of a D3DCOLOR is alpha, so 0xB4C83232 is red 200, green 50, blue 50 at alpha 180.
constexpr std::array<ColourRow, 7> kHitColours = {{
    {0xB4C83232u, 0xFFC83232u, 0xDCC85032u, 0xF0C83232u},
    {0xB43232C8u, 0xFF3232C8u, 0xC86464C8u, 0xF03232C8u},
    {0x7864F064u, 0xC864F064u, 0xC832C832u, 0xF064F064u},
    {0x64969632u, 0xC8969632u, 0xC8C86432u, 0xF0969632u},
    {0xA0643296u, 0xDC643296u, 0xDCC86496u, 0xF0643296u},
    {0x6EC86432u, 0xDCC86432u, 0x8C502814u, 0xF0502814u},
    {0x8CC86432u, 0xC8C86432u, 0xDCC85032u, 0xF0C85032u},
}};

// Same column order as kHitColours. Rows 1 to 6 keep the circles' red, green and blue and lower
// only their alpha, as 0xFF to 0x78 in row 1; the default row also changes the circles' hue, from
// C86432 to 6464C8.
constexpr std::array<ColourRow, 7> kSoftHitColours = {{
    {0xB4C83232u, 0x78C83232u, 0xDCC85032u, 0xF0C83232u},
    {0xB43232C8u, 0x783232C8u, 0xC86464C8u, 0xF03232C8u},
    {0x7864F064u, 0x5A64F064u, 0xC832C832u, 0xF064F064u},
    {0x64969632u, 0x5A969632u, 0xC8C86432u, 0xF0969632u},
    {0xA0643296u, 0x6E643296u, 0xDCC86496u, 0xF0643296u},
    {0x6EC86432u, 0x64C86432u, 0xDC502814u, 0xF0502814u},
    {0x8CC86432u, 0x506464C8u, 0xDCC85032u, 0xF0C85032u},
}};

// Rows 1 to 6 repeat the streak and ball columns of kScatterColours, so a change of hue in one
// table has to be carried to the other by hand.
constexpr std::array<SlashColours, 7> kSlashColours = {{
    {0xB4C83232u, 0xFFC83232u},
    {0xB43232C8u, 0xFF3232C8u},
    {0x7864F064u, 0xC864F064u},
    {0x64969632u, 0xC8969632u},
    {0xA0643296u, 0xF0643296u},
    {0x6EC86432u, 0xDCC86432u},
    {0x786464C8u, 0xC86464C8u},
}};

// The row of a variant: 1 to 6 their own, any other the default (the last).
template <class Row>
const Row& ColourRowOf(const std::array<Row, 7>& table, const int variant) {
  // The range test comes before the cast, so zero and negative variants never become huge indices:
  // 6 reads index 5, while 0, 7 and -1 all read index 6. The returned reference points into a
  // constant table and stays valid.
  return variant >= 1 && variant <= 6 ? table[static_cast<std::size_t>(variant - 1)] : table.back();
}

// Matching is by position alone, so the pointer order a caller passes has to agree with its
// table's columns.
void HandOutColours(const ColourRow& row, D3DCOLOR* first, D3DCOLOR* second, D3DCOLOR* third, D3DCOLOR* fourth) {
  D3DCOLOR* const outputs[4] = {first, second, third, fourth};
  for (std::size_t i = 0; i < row.size(); ++i) {
    // A null output is skipped without shifting the later ones: with a null second pointer, the
    // third still gets row[2].
    if (outputs[i] != nullptr) *outputs[i] = row[i];
  }
}

}  // namespace

void VariantScatterColours(const int variant, D3DCOLOR* streak, D3DCOLOR* ball, D3DCOLOR* burst, D3DCOLOR* ring) {
  HandOutColours(ColourRowOf(kScatterColours, variant), streak, ball, burst, ring);
}

void VariantHitColours(const int variant, D3DCOLOR* burst, D3DCOLOR* circles, D3DCOLOR* flash, D3DCOLOR* ring) {
  HandOutColours(ColourRowOf(kHitColours, variant), burst, circles, flash, ring);
}

void VariantHitColoursSoft(const int variant, D3DCOLOR* burst, D3DCOLOR* circles, D3DCOLOR* flash, D3DCOLOR* ring) {
  HandOutColours(ColourRowOf(kSoftHitColours, variant), burst, circles, flash, ring);
}

// Returned by value, so both colours always come together and there are no outputs to leave out.
SlashColours VariantSlashColours(const int variant) { return ColourRowOf(kSlashColours, variant); }

}  // namespace tovrane::efEffect
