// Questions the settings pages ask about the system and the device.
#pragma once

namespace tovrane::shell {

// Desktop composition can be switched off: bit 0 of the environment report's system flags set
// and bit 2 clear (the same test start-up makes for "DwmComposition").
bool CanToggleComposition();
// "ShaderEnable" and the device layer's run-time shader switch are on, and the device has
// vertex shaders 2.0 (pixel shaders 2.0) or later.
bool VertexShader2Available();
bool PixelShader2Available();

}  // namespace tovrane::shell
