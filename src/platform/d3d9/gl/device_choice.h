// Which device CreateDeviceEx makes: the GL device where a hardware driver makes an OpenGL 3.3
// core context, else the software device, with one log line saying which and why;
// ZERIN_DEVICE=gl or software forces one. A GL device that fails at creation hands over to the
// software device.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9::gl {

enum class Wish : std::uint8_t { kAutomatic, kGl, kSoftware };

// ZERIN_DEVICE's value (null when unset); anything but "gl" or "software" leaves the choice to
// the driver.
Wish WishOf(const char* value);

// What the choice comes to for a wish and what the driver offered: whether the GL device is
// made, and the reason the log line gives.
struct Choice {
  bool gl = false;
  std::string reason;
};
Choice Choose(Wish wish, bool context_made, const std::string& context_failure, const std::string& renderer,
              bool software_renderer);

// Makes the device (the arguments as CreateDeviceEx checked them).
HRESULT MakeDevice(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9Ex** out);

}  // namespace platform::d3d9::gl

namespace platform::test {
// The last line the device choice logged ("Direct3D: ..."); empty before the first device.
std::string LastDeviceChoiceLine();
// Whether a device draws through the GL, and the programs its GL generated so far (0 for the
// software device).
bool DeviceIsGl(IDirect3DDevice9* device);
std::uint64_t GlProgramsCompiled(IDirect3DDevice9* device);
// State values the GL devices met and do not implement, since the process started.
std::uint64_t GlUnimplementedStates();
// Uploads of surface memory into the GL, and read-backs of what the GL drew, of a GL device.
std::uint64_t GlUploads(IDirect3DDevice9* device);
std::uint64_t GlReadBacks(IDirect3DDevice9* device);
// GL draw calls a GL device made (draws of one signature in a row are one).
std::uint64_t GlDrawCalls(IDirect3DDevice9* device);
// Loses a GL device's context as a driver reset or a GL out-of-memory would.
void LoseGlDevice(IDirect3DDevice9* device);
}  // namespace platform::test
