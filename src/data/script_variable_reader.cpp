// The installed reader of script variables.
#include "data/script_variable_reader.h"

#include <utility>

namespace tovrane::data {
namespace {
// Holds the one shared reader in a function-local static, built on first use, which the setter
// replaces and script_int calls.
script_int_reader& installed_reader() {
  static script_int_reader reader;
  return reader;
}
}  // namespace

void set_script_int_reader(script_int_reader reader) { installed_reader() = std::move(reader); }

std::int32_t script_int(std::string_view name) {
  const script_int_reader& reader = installed_reader();
  // Calling an empty std::function would throw.
  return reader ? reader(name) : 0;
}

}  // namespace tovrane::data
