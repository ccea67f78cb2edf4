// The client size of the main window: the logical 1280 x 720 screen, or on a screen at least
// 2560 pixels wide the display mode below the screen size that scales it best.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

// The chosen size, cached with the primary screen size it was chosen for.
SIZE ChooseWindowSize();

namespace test {
void ForgetChosenWindowSize();
}  // namespace test

}  // namespace tovrane::shell
