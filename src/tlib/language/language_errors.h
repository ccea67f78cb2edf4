// Internal to the language services: failures travel as thrown values and become one
// message at a boundary, by the program's error-to-text convention.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace INTERNATIONAL {

// A Windows error carried as a thrown value.
struct Win32Error {
  DWORD code;
};

// The message of the exception being handled; call only inside a catch block.
std::string MessageOfCurrentException();

}  // namespace INTERNATIONAL
