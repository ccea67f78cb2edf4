// A plain view of one surface's memory (one level of one face): format, size, pitch and the
// bits, for code inside the platform that reads or writes pixels directly.
#pragma once

#include "platform/d3d9/d3d9_enums.h"

namespace platform::d3d9 {

struct SurfaceView {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0;
  UINT height = 0;
  INT pitch = 0;  // bytes from one row to the next
  BYTE* bits = nullptr;

  explicit operator bool() const { return bits != nullptr; }
  BYTE* Row(UINT y) const { return bits + static_cast<std::ptrdiff_t>(y) * pitch; }
};

}  // namespace platform::d3d9
