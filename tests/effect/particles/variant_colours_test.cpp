// The three colours by variant: 1 to 6 their own, every other variant the defaults.
#include <gtest/gtest.h>

#include <string>

#include "effect/particles/variant_colours.h"

namespace variant_colours_test {
namespace {

namespace ef = tovrane::efEffect;

// Looks up three colours for a variant number and compares them with a written-out table, one case
// per row. The lookups take nothing but the number, so no device or effect table is needed.
struct VariantCase {
  int variant;
  D3DCOLOR a, b, c;
};

class VariantColours : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantColours, GiveTheTableColours) {
  const VariantCase& c = GetParam();
  EXPECT_EQ(ef::VariantColourA(c.variant), c.a);
  EXPECT_EQ(ef::VariantColourB(c.variant), c.b);
  EXPECT_EQ(ef::VariantColourC(c.variant), c.c);
}

// Variants 7 and -1 expect the same colours as 0, covering both sides of the 1 to 6 range. Variant
// 6 differs from the defaults only in its third colour, and in variant 5 the second colour is not
// the first with its alpha cleared, as it is in the other rows.
INSTANTIATE_TEST_SUITE_P(Variants, VariantColours,
                         ::testing::Values(VariantCase{0, 0xC8C86432u, 0x00C86432u, 0x00C85032u},
                                           VariantCase{1, 0xC8C85032u, 0x00C85032u, 0x00C83232u},
                                           VariantCase{2, 0xC86464C8u, 0x006464C8u, 0x003232C8u},
                                           VariantCase{3, 0xC832C832u, 0x0032C832u, 0x00145014u},
                                           VariantCase{4, 0xC8969632u, 0x00969632u, 0x00969632u},
                                           VariantCase{5, 0xC8643296u, 0x00C86496u, 0x0028143Cu},
                                           VariantCase{6, 0xC8C86432u, 0x00C86432u, 0x00C86432u},
                                           VariantCase{7, 0xC8C86432u, 0x00C86432u, 0x00C85032u},
                                           VariantCase{-1, 0xC8C86432u, 0x00C86432u, 0x00C85032u}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // minus sign of -1 needs a word. A second negative variant would
                           // produce a duplicate name.
                           const int v = info.param.variant;
                           return v < 0 ? std::string("Negative") : "Variant" + std::to_string(v);
                         });

}  // namespace
}  // namespace variant_colours_test
