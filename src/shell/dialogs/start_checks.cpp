// Start-up checks that this build answers without asking: the DirectX shader compiler library
// is part of the platform layer, and no update server is known.
#include "shell/dialogs/shell_dialogs.h"

namespace tovrane::shell {
namespace {
int update_checks = 0;
}

bool CheckDirectXFiles() { return true; }

int RunUpdateCheck(int) {
  ++update_checks;
  return 0;
}

namespace test {
int UpdateChecksRun() { return update_checks; }
}  // namespace test

}  // namespace tovrane::shell
