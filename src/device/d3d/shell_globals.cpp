// The shell's values that the device layer reads.
#include "device/d3d/shell_globals.h"

namespace tovrane {

DeviceShellGlobals& ShellGlobals() {
  static DeviceShellGlobals globals;
  return globals;
}

}  // namespace tovrane
