// The storage settings the scripts answer through "DAT_GetStorageSettings": the storage's base
// size (the storage container's limit after a reset), its maximum and its growth per
// expansion. Asked once per game-state reset, only while the script engine runs. Main thread.
#pragma once

#include <cstdint>

namespace tovrane::data {

struct storage_settings_t {
  std::int32_t per_expansion = 1;
  std::int32_t maximum = 1;
  std::int32_t base = 0;
  bool available = false;  // the scripts answered three numbers
};

// The settings. The first request while the engine runs asks the scripts once, whatever the
// answer; without an engine nothing changes and the next request asks again.
const storage_settings_t& storage_settings();
// The next request asks the scripts again (the game-state reset).
void request_storage_settings();

namespace test {
// The start of a run: {1, 1, 0, not available}, to be asked.
void reset_storage_settings();
}  // namespace test

}  // namespace tovrane::data
