// The storage settings and their one request per reset.
#include "data/item/containers/storage_settings.h"

#include "core/lua/story_engine.h"
#include "data/item/script_functions/script_numbers.h"
#include "data/state/functions/script_answers.h"

namespace tovrane::data {
namespace {

// Caches the scripts' three storage numbers behind a pending flag, which `storage_settings` checks
// on each call and a request raises again.
storage_settings_t settings;
bool fetch_pending = true;

void Fetch(lua_State* const state) {
  // Cleared before the call, so a failed answer is not asked for again and a nested read does not
  // start a second fetch.
  fetch_pending = false;
  settings.available = false;
  const lua::call_result_t result = call_global(state, "DAT_GetStorageSettings");
  std::int32_t numbers[3];
  if (!script_integers(result, numbers)) return;
  // The scripts' order is base, maximum, growth, the reverse of the struct's. After a failed
  // answer the earlier numbers stay.
  settings.base = numbers[0];
  settings.maximum = numbers[1];
  settings.per_expansion = numbers[2];
  settings.available = true;
}

}  // namespace

const storage_settings_t& storage_settings() {
  if (fetch_pending) {
    if (lua_State* const state = story::story_engine().state) Fetch(state);
  }
  return settings;
}

void request_storage_settings() { fetch_pending = true; }

namespace test {
void reset_storage_settings() {
  settings = {};
  fetch_pending = true;
}
}  // namespace test

}  // namespace tovrane::data
