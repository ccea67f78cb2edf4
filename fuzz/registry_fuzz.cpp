// The registry's text file: parsed, written out, and parsed and written again; what one round
// writes, the next round must write unchanged (no value may shift or vanish between them).
#include <string_view>

#include "fuzz_support.h"
#include "platform/kernel/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::RegistryKeys keys =
      platform::ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = platform::RegistryText(keys);
  const std::string again = platform::RegistryText(platform::ParseRegistryText(written));
  if (again != written) __builtin_trap();
  fuzz::Consume(written.data(), written.size());
  return 0;
}
