// The drawing of what lies behind a scene main's process.
#include "field/efftest/game_main.h"

namespace tovrane::dunsoke {
namespace {

// Draws another process with this one's draw flag cleared for the while.
void DrawOther(CProcess& self, CProcess* other) {
  const std::uint8_t saved = self.draw_flag;
  self.draw_flag = 0;
  other->draw();
  self.draw_flag = saved;
}

}  // namespace

void DrawBehindScene(CProcess& self) {
  CProcess* background = nullptr;
  CProcess* lowest_script = nullptr;
  // A copy: a drawn process may change the stack.
  const std::vector<CProcess*> stack = ProcessStack();
  for (CProcess* const process : stack) {
    if (!process || process == &self || !process->draw_flag || process->name == "SystemMenu") continue;
    if (process->name == "Script") {
      if (!lowest_script) lowest_script = process;
      continue;
    }
    if (!background) {
      background = process;
      continue;
    }
    DrawOther(self, process);
    DrawOther(self, background);
    return;
  }
  if (background) {
    DrawOther(self, background);
  } else if (lowest_script) {
    DrawOther(self, lowest_script);
  }
}

}  // namespace tovrane::dunsoke
