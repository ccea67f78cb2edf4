// The input method calls (imm32). Text input arrives as SDL text events, so there is no input
// method window to switch: every window has one input context, and it is always closed.
#pragma once

#include "platform/kernel/types.h"

struct HIMC__;
using HIMC = HIMC__*;

// A context for a window (null for a null window).
HIMC ImmGetContext(HWND window);
// Always FALSE: the context is closed.
BOOL ImmGetOpenStatus(HIMC context);
// Changes nothing; TRUE for a context, FALSE for null.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmReleaseContext(HWND window, HIMC context);
