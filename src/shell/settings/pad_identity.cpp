/*
 * Turns the stored pad choice into a kind with a port or a device GUID, told apart by the value's
 * size alone.
 */
#include "shell/settings/pad_identity.h"

#include <cstring>

#include "app/settings/settings_values.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {

PadIdentity ReadPadIdentity(std::int32_t state) {
  PadIdentity identity;
  if (state <= 0) return identity;
  BYTE stored[16] = {};
  DWORD size = 0;
  // Stays 1 when the value is missing or has another size, such as 8 bytes.
  identity.kind = 1;
  if (!RegReadValue(kMainSection, u"PadIdentity", stored, sizeof stored, 0, &size)) return identity;
  if (size == 4) {
    std::memcpy(&identity.port, stored, 4);
    identity.kind = 2;
  } else if (size == 16) {
    std::memcpy(&identity.instance, stored, 16);
    identity.kind = 3;
  }
  return identity;
}

}  // namespace tovrane::shell
