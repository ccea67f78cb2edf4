// The global variable store.
#include "script/variables/global_variables.h"

#include "script/variables/script_variables.h"

namespace tovrane::script {
namespace {

// Holds named values in one map that is built on first use and lives for the rest of the run.
// Reads look a name up without inserting it, and writes replace the whole cell.
script_variable_store& GlobalStore() {
  static script_variable_store store;
  return store;
}

}  // namespace

void clear_global_vars() { GlobalStore().clear(); }

std::int32_t get_global_var(const std::string_view name) {
  const auto found = GlobalStore().find(name);
  return found == GlobalStore().end() ? 0 : static_cast<std::int32_t>(found->second.first);
}

void set_global_var(const std::string_view name, const std::int32_t value) {
  // -1 is stored as 0xFFFFFFFF and 0; the getter's cast gives -1 back.
  const script_cell_t cell{static_cast<std::uint32_t>(value), 0};
  if (const auto found = GlobalStore().find(name); found != GlobalStore().end()) {
    found->second = cell;
  } else {
    GlobalStore().emplace(std::string(name), cell);
  }
}

bool has_global_var(const std::string_view name) { return GlobalStore().find(name) != GlobalStore().end(); }

}  // namespace tovrane::script
