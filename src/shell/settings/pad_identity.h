// The pad chosen on the settings page, as start-up selects it.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::shell {

struct PadIdentity {
  GUID instance{};
  std::int32_t port = 0;
  // 0 automatic, 1 chosen but nothing valid stored, 2 an XInput port, 3 a DirectInput device.
  std::int32_t kind = 0;
};

// Kind 0 when state <= 0; else "PadIdentity": 4 bytes a port, 16 bytes a device GUID.
PadIdentity ReadPadIdentity(std::int32_t state);

}  // namespace tovrane::shell
