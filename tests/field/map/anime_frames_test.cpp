// Animation frame names from a texture's name.
#include "field/map/anime_frames.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace {

// Checks how the name of animation frame k is made from a texture's name. Digits just before the
// extension are read as a number, k is added, and the sum is written back with leading zeros to at
// least the old width; without digits a non-zero k is appended.
struct NameCase {
  const char* name;
  std::u16string texture;
  std::uint32_t k;
  std::u16string frame;  // empty: no frame
};
class AnimeFrameNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(AnimeFrameNames, JoinTheNameTheNumberAndTheExtension) {
  const NameCase& c = GetParam();
  EXPECT_EQ(tovrane::AnimeFrameName(c.texture, c.k), c.frame);
}

// The huge number stops at 2147483647, the largest signed 32-bit value, and adding 5 must not wrap
// it. Names too long for the buffer give an empty result even for frame 0, rather than a shortened
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimeFrameNames,
    ::testing::Values(NameCase{"PaddedNumberCountsOn", u"wave03.png", 3, u"wave06.png"},
                      NameCase{"FirstFrameIsTheTexture", u"wave03.png", 0, u"wave03.png"},
                      NameCase{"NumberOutgrowsItsWidth", u"x099.png", 1, u"x100.png"},
                      NameCase{"NoNumberAppendsTheFrame", u"a.png", 2, u"a2.png"},
                      NameCase{"OnlyANumber", u"7.png", 1, u"8.png"},
                      NameCase{"NoExtension", u"tile9", 2, u"tile11"},
                      NameCase{"FormatCharactersStayText", u"%s%n%d.png", 1, u"%s%n%d1.png"},
                      NameCase{"HugeNumberSaturatesInItsWidth", u"n99999999999999999999999.png", 5, u"n00000000000002147483647.png"},
                      NameCase{"NameBeyondItsBufferNamesNoFrame", std::u16string(256, u'w') + u".png", 0, u""},
                      NameCase{"DigitsBeyondTheBufferNameNoFrame", std::u16string(300, u'1') + u".png", 0, u""}),
    test_support::ByName());

}  // namespace
