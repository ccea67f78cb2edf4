// The frame's process step.
#include "shell/frame/process_step.h"

#include <vector>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "platform/kernel/float_control.h"

namespace tovrane::shell {
namespace {

// Advances the process stack, repeating until the top name stays the same across a pass. While a
// system menu exists the ordinary top is not advanced; a nonzero result from the menu lets the
// second process from the top run.
void AdvanceOnce(const double seconds) {
  const std::vector<CProcess*>& stack = ProcessStack();
  if (stack.empty()) return;
  if (CProcess* menu = FindProcess(kSystemMenuProcess)) {
    // The size is read after the menu's advance, which may have changed the stack.
    if (menu->advance(seconds) != 0 && stack.size() >= 2) {
      CProcess* below = stack[stack.size() - 2];
      if (below && below != menu && below->alive) below->advance(seconds);
    }
    return;
  }
  CProcess* top = stack.back();
  if (top && top->alive) top->advance(seconds);
}

}  // namespace

void RunProcessStep(double seconds, std::string& top_name) {
  for (;;) {
    ++ShellState().advance_passes;
    unsigned int ignored;
    _controlfp_s(&ignored, _PC_53, _MCW_PC);
    AdvanceOnce(seconds);
    std::string now_on_top = TopProcessName();
    if (now_on_top == top_name) return;
    top_name = std::move(now_on_top);
    // Repeats pass 0 so the frame's time is not counted twice.
    seconds = 0.0;
  }
}

}  // namespace tovrane::shell
