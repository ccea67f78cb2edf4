// The input contexts of windows are always closed.
#include "platform/windows/imm.h"

#include <gtest/gtest.h>

namespace {

TEST(InputMethod, AWindowsContextIsClosedAndStaysClosed) {
  // No window is made: an arbitrary value that isn't null gets a context, while null gets none.
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  const HIMC context = ImmGetContext(window);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  // Opening reports success yet changes nothing, as the next reading shows.
  EXPECT_TRUE(ImmSetOpenStatus(context, TRUE));
  EXPECT_FALSE(ImmGetOpenStatus(context));
  EXPECT_TRUE(ImmReleaseContext(window, context));
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
}

}  // namespace
