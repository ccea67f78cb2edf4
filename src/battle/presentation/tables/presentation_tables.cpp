// Lookups in the presentation's master tables.
#include "battle/presentation/tables/presentation_tables.h"

#include <cstring>

namespace tovrane::Interface {

// Cuts a text field out of a record and looks records up by id in the master tables. strnlen stops
// at the field's length, so a text that fills its field without a NUL is still read within bounds.
std::string actorinf_t::text(const std::size_t offset, const std::size_t length) const {
  const char* const start = reinterpret_cast<const char*>(bytes + offset);
  return std::string(start, strnlen(start, length));
}

const actorinf_t* find_actorinf(const std::int32_t id) { return master_table<actorinf_t>().find(id); }
const singlyinf_t* find_singly(const std::int32_t id) { return master_table<singlyinf_t>().find(id); }
const effectinf_t* find_effect(const std::int32_t id) { return master_table<effectinf_t>().find(id); }

}  // namespace tovrane::Interface
