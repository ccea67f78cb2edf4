// Shared fonts: the role's set, the variant of the set, the requested height and flags, and a
// font made from them.
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/resources/shared_font.h"
#include "gui/menu2_fixture.h"
#include "support/test_names.h"
#include "tlib/fonts/font_sets.h"

namespace {

using menu2_test::Menu2Test;

struct role_case_t {
  const char* name;
  std::int32_t role;
  // A function, not a set, so that the set is looked up when the test runs and not while the table
  // is being built.
  const FontSet* (*set)();
};

class SharedFontRoleTest : public testing::TestWithParam<role_case_t> {};

TEST_P(SharedFontRoleTest, TheRoleChoosesTheLanguagesSet) {
  const role_case_t& c = GetParam();
  // The request holds the height, the role, the two variant bytes and, last, the flags. The bytes
  // 0 and 1 choose variant 0, which is why the set's fonts[0] is the one to compare with.
  const FontDescription d = menu2::SharedFontDescription({30, c.role, 0, 1, 0, 0});
  const FontDescription& expected = c.set()->fonts[0];
  EXPECT_EQ(std::u16string(d.logfont.lfFaceName), std::u16string(expected.logfont.lfFaceName));
  EXPECT_EQ(d.logfont.lfPitchAndFamily, expected.logfont.lfPitchAndFamily);
  EXPECT_EQ(d.logfont.lfHeight, 30);
}

// Roles 5 and 9 share the console set. Role 1 and the unknown 42 both end at the Arial set, so a
// role number outside the known ones still gives a usable font.
INSTANTIATE_TEST_SUITE_P(Roles, SharedFontRoleTest,
                         testing::Values(role_case_t{"message", 6, GetMessageFont},
                                         role_case_t{"interface", 7, GetInterfaceFont},
                                         role_case_t{"interface text", 8, GetInterfaceTextFont},
                                         role_case_t{"proportional", 0, GetProportionalFontSet},
                                         role_case_t{"condensed", 2, GetCondensedFontSet},
                                         role_case_t{"monospace", 4, GetMonospaceFontSet},
                                         role_case_t{"console 5", 5, GetConsoleFontSet},
                                         role_case_t{"console 9", 9, GetConsoleFontSet},
                                         role_case_t{"fixed 1", 1, GetArialFontSet},
                                         role_case_t{"fixed other", 42, GetArialFontSet}),
                         test_support::ByName());

// Role 3 has no set function to compare with, so it is checked by its pitch and family and by the
// low two bits of its flags.
TEST(SharedFontDescription, TheTraditionalRoleIsARomanSetOfItsOwn) {
  const FontDescription d = menu2::SharedFontDescription({20, 3, 0, 1, 0, 0});
  EXPECT_EQ(d.logfont.lfPitchAndFamily, kPitchRomanVariable);
  EXPECT_EQ(d.flags & 0x3u, kProportionalSetFlags);
}

// For bytes of 0 or 1 the index is b, plus 2 when a is 0: {1, 1} gives 1 and {1, 0} gives 3.
TEST(SharedFontDescription, TheVariantIndexComesFromBothBytes) {
  const FontSet& set = *GetInterfaceFont();
  const std::uint8_t pairs[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};  // {b, a} giving 0, 1, 2, 3
  for (int expected = 0; expected < 4; ++expected) {
    const FontDescription d = menu2::SharedFontDescription({20, 7, pairs[expected][0], pairs[expected][1], 0, 0});
    EXPECT_EQ(d.logfont.lfWeight, set.fonts[expected].logfont.lfWeight) << expected;
    EXPECT_EQ(d.logfont.lfQuality, set.fonts[expected].logfont.lfQuality) << expected;
  }
}

// The low two bits of 0x10C00 are clear, so whatever stands there in the result came from the set.
TEST(SharedFontDescription, RequestedFlagsGoOverTheSetsLowTwoBits) {
  const FontDescription d = menu2::SharedFontDescription({20, 0, 0, 1, 0, 0x10C00});
  EXPECT_EQ(d.flags, 0x10C00u | (GetProportionalFontSet()->fonts[0].flags & 0x3u));
}

class SharedFontTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
    ASSERT_TRUE(GdiplusStartupShared());
  }
  // Undoes SetUp backwards: the fonts go first, while GDI+ and the device they were made with are
  // still up.
  void TearDown() override {
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    Menu2Test::TearDown();
  }
};

// The two requests give separate font objects over one set of glyphs: letting go of the first
// lowers the live count by exactly one, and the second still holds the glyphs.
TEST_F(SharedFontTest, EqualRequestsShareTheFontsGlyphs) {
  menu2::font_ptr a, b;
  menu2::get_shared_font(a, menu2::kDefaultMenuFont);
  menu2::get_shared_font(b, menu2::kDefaultMenuFont);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->Shared().get(), b->Shared().get());
  const std::size_t live = D3DFont::LiveFontCount();
  a.reset();
  EXPECT_EQ(D3DFont::LiveFontCount(), live - 1);
}

}  // namespace
