// The start-up check that this build answers without asking: the DirectX shader compiler library
// is part of the platform layer.
#include "shell/dialogs/shell_dialogs.h"

namespace tovrane::shell {

bool CheckDirectXFiles() { return true; }

}  // namespace tovrane::shell
