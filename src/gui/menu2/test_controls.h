// Test-only resets of the toolkit's once-per-process state, as platform::test has for the
// platform layer. Game code never calls them.
#pragma once

#include <functional>

namespace tovrane {
class D3DTexture;
}

namespace menu2::test {

// The next GetStandardMetrics reads "mainFrame.dat" again.
void ResetStandardMetrics();
// The registry's next Draw probes the depth-stencil format again.
void ResetStencilProbe();
// The registry's input, pointer, balloon, warp and frame-stamp state back to that of a new
// registry (its widgets stay).
void ResetWidgetRegistry();
// The backdrop's scissor support and tap table (from the 2D scale) are read again at the next
// backdrop.
void ResetBokeh();
// The framed menus' open-menu list, current menu, default pictures and font, key state
// (key-release wait, repeat) and help balloon with its countdown back to their first state (the
// menus themselves are not deleted).
void ResetFramedMenus();
// Called by the registry's Draw right before the shown balloon draws (empty: nothing).
void SetBalloonDrawProbe(std::function<void()> probe);
// The shared texture of the living backdrops, or null.
tovrane::D3DTexture* BokehTexture();

}  // namespace menu2::test
