// The frame overlay: the frame rate and display facts in the top-left corner of the logical
// screen, while its switch is on.
#pragma once

namespace tovrane::shell {

void DrawFpsOverlay();

}  // namespace tovrane::shell
