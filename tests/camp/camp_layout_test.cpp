// The camp screens' layout constants as the program starts with them.
#include "camp/camp_layout.h"

#include <gtest/gtest.h>

namespace {

using tovrane::camp::camp_layout;

TEST(CampLayout, TheConstantsAreTheWholeNumbersTheScreensAreLaidOutOn) {
  const float constants[] = {camp_layout.a, camp_layout.b, camp_layout.c, camp_layout.d,
                             camp_layout.e, camp_layout.f, camp_layout.g, camp_layout.h};
  const float expected[] = {24, 290, 926, 144, 896, 560, 192, 20};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(constants[i], expected[i]) << "constant " << i;
}

}  // namespace
