// The start-up steps after the foundation (settings, Direct3D, the main window and the
// device) and the shutdown that follows the message loop or an aborted start.
#pragma once

namespace tovrane::shell {

// The Direct3D object (with Direct3D 9 on 12 when it is offered and "D3D9On12" asks for it),
// the settings of section "main" with the volume levels, the cursor table and the display
// settings. False when the Direct3D object cannot be made (the start aborts).
bool StartSettingsAndDirect3D(bool d3d9on12_offered);
// "SafetyQuit" = 1, the main window in the current screen mode, the device, the logical
// screen, the cursor, the texture filters, the story engine, the voice switches and the start
// script (after which the running flag is set). False aborts the start.
bool StartWindowAndDevice();
// Shutdown: with `clean` (the message loop ended) "SafetyQuit" goes back to 0 first; an
// aborted start keeps it. Then the story engine, the cursor, the overlay font, the input, the window and the
// Direct3D application are released.
void ShutDown(bool clean);

}  // namespace tovrane::shell
