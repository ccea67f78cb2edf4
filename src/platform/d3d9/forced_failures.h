// Test controls of the software device that make its copies and target switches fail, for the
// fallbacks of callers that copy the back buffer or draw into their own render targets.
#pragma once

namespace platform::test {

// Every StretchRect, or every SetRenderTarget of a surface, fails with D3DERR_INVALIDCALL until
// cleared (ResetDirect3DControls clears both).
void FailStretchRect(bool fail);
void FailSetRenderTarget(bool fail);

}  // namespace platform::test
