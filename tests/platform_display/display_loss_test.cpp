// An X connection that breaks under the program: Xlib's fatal error reaches the layer's handler,
// which runs the program's own handler and ends the process at once with the lost display's
// status, without the teardown of SDL video (which would wait on the dead connection).
#include <X11/Xlib.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/display_loss.h"
#include "platform/windows/windows.h"

namespace {

TEST(DisplayLoss, ABrokenConnectionRunsTheProgramsHandlerAndEndsTheProcess) {
  if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::DisplayAvailable();  // SDL video, and with it the watch on its connections
        platform::SetDisplayLostHandler([] { std::fputs("saved what a close saves\n", stderr); });
        Display* const x = XOpenDisplay(nullptr);
        if (!x) std::exit(2);
        ::close(ConnectionNumber(x));
        XSync(x, False);  // the connection is gone: Xlib's fatal error
        std::exit(3);
      },
      ::testing::ExitedWithCode(platform::kDisplayLostExitStatus), "saved what a close saves");
  EXPECT_FALSE(platform::DisplayLost()) << "only the child lost its display";
}

}  // namespace
