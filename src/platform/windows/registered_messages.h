// Registered window messages: a message number of its own for a name.
#pragma once

#include "platform/kernel/types.h"

// The same number for the same name (0xC000 upwards); 0 for a null or empty name.
UINT RegisterWindowMessageW(LPCWSTR name);
