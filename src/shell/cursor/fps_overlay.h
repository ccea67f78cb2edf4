// The frame overlay: the frame rate and display facts in the top-left corner of the logical
// screen, while its switch is on.
#pragma once

#include <string>

namespace tovrane::shell {

// The overlay switch (the main window's command toggles it).
bool& FpsOverlayEnabled();
// The overlay's text for the figures of the last frame-rate window.
std::u16string FpsOverlayText();
void DrawFpsOverlay();
// Releases the overlay's font (shutdown).
void ReleaseFpsOverlay();

}  // namespace tovrane::shell
