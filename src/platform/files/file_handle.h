// Inside the platform layer: the host descriptor behind a file handle, for the calls that
// work on an open file from elsewhere (file mappings).
#pragma once

#include <memory>

#include "platform/kernel/kernel_object.h"

namespace platform {

// An open file as the host sees it; `owner` keeps the descriptor open while it is held.
struct HostFile {
  std::shared_ptr<KernelObject> owner;
  int descriptor = -1;
};

// The file behind a handle; an empty record (ERROR_INVALID_HANDLE set) when it is no file.
HostFile LookUpHostFile(HANDLE handle);

}  // namespace platform
