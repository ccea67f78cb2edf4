// Script files: a chunk (source or precompiled) loaded as the script engine loads a ".scb" file,
// not run. A loaded chunk is dumped in its precompiled form, which must pass the count check,
// load again and dump to the same bytes.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "script/engine/chunk_load.h"

namespace {

int AppendTo(lua_State*, const void* bytes, std::size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// The top function's precompiled form.
std::string Dump(lua_State* state) {
  std::string bytes;
  lua_dump(state, AppendTo, &bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tovrane::script::LoadChunk;
  lua_State* const state = luaL_newstate();
  if (!state) return 0;
  if (LoadChunk(state, data, size, "script/fuzz.scb") == 0) {
    const std::string dumped = Dump(state);
    fuzz::Consume(dumped.data(), dumped.size());
    if (!tovrane::script::PrecompiledChunkFits(dumped.data(), dumped.size())) std::abort();
    if (LoadChunk(state, dumped.data(), dumped.size(), "again") != 0 || Dump(state) != dumped) std::abort();
  } else {
    std::size_t length = 0;
    const char* const message = lua_tolstring(state, -1, &length);
    if (message) fuzz::Consume(message, length);
  }
  lua_close(state);
  return 0;
}
