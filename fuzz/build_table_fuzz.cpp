// The build table of a save: the bytes as its stored form, parsed on first access and every
// entry read; then the table is written, read back and written again, which must give the
// same bytes and the same entries.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/progress/build_table.h"
#include "fuzz_support.h"

namespace {

using namespace tovrane::data;

void ReadEntries(const build_table_t& table) {
  for (const auto& [key, entry] : table) {
    fuzz::Consume(static_cast<std::uint32_t>(key));
    fuzz::Consume(&entry, sizeof entry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lazy_t<build_table_t>& holder = build_table_holder();
  holder = {};
  lazy_load_stored(holder, std::span<const std::uint8_t>(data, size));
  ReadEntries(build_table());
  const build_table_t read = build_table();
  lazy_change(holder);
  const std::vector<std::uint8_t> first = lazy_stored(holder);
  lazy_load_stored(holder, first);
  if (build_table() != read) std::abort();
  lazy_change(holder);
  if (lazy_stored(holder) != first) std::abort();
  holder = {};
  return 0;
}
