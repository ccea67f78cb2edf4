// The few values of the application shell that the device layer reads: the shell fills this
// one record during start-up (tests fill it directly), and the device layer never writes it.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane {

struct DeviceShellGlobals {
  HINSTANCE ModuleInstance = nullptr;  // the program's instance handle
  HWND MainWindow = nullptr;           // focus window of the device, owner of input and font DCs
  RECT ScreenRect{};                   // the logical screen rectangle
  UINT AdapterOrdinal = 0;             // the adapter the display settings chose
  std::int32_t MipMapSetting = 1;      // registry "MipMap"
  std::int32_t EnableImageCache = 0;   // registry "EnableImageCache"
  std::int32_t ShaderEnable = 1;       // registry "ShaderEnable"
  std::int32_t StandardTextHeight = 25;
};

// The one process-wide record.
DeviceShellGlobals& ShellGlobals();

}  // namespace tovrane
