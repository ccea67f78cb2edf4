// The input method calls over a context that is always closed.
#include "platform/windows/imm.h"

namespace {
// Every window shares one context: it holds nothing.
HIMC ClosedContext() {
  static char context;
  return reinterpret_cast<HIMC>(&context);
}
}  // namespace

HIMC ImmGetContext(const HWND window) { return window ? ClosedContext() : nullptr; }
BOOL ImmGetOpenStatus(HIMC) { return FALSE; }
BOOL ImmSetOpenStatus(const HIMC context, BOOL) { return context ? TRUE : FALSE; }
BOOL ImmReleaseContext(const HWND window, const HIMC context) { return window && context ? TRUE : FALSE; }
