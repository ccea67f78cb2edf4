// The camp's master-table finds over the loaded tables.
#include "data/info/master_finds.h"

#include <algorithm>

namespace tovrane::info {

const masterinf_t* find_master_info(const std::int32_t id) { return masterinf_find(id); }

// The pointers lead into the loaded table itself; an id without records gives two equal pointers.
std::pair<const passiveinf_t*, const passiveinf_t*> find_passive_info_range(const std::int32_t id) {
  auto& table = master_table<passiveinf_t>();
  const passiveinf_t* const first = table.begin();
  return equal_range_48(first, table.end(), id);
}

// The input must be sorted by ascending key. The second search starts at `low`, since the end of
// the run cannot lie before it. For keys 3, 5, 5, 9, id 5 gives positions 1 to 3, and id 6 an
// empty range at position 3.
std::pair<const passiveinf_t*, const passiveinf_t*> equal_range_48(const passiveinf_t* const first,
                                                                   const passiveinf_t* const last,
                                                                   const std::int32_t id) {
  const auto low = std::lower_bound(first, last, id, [](const passiveinf_t& record, const std::int32_t wanted) {
    return record.key() < wanted;
  });
  const auto high = std::upper_bound(low, last, id, [](const std::int32_t wanted, const passiveinf_t& record) {
    return wanted < record.key();
  });
  return {low, high};
}

// The result is not proof of a match: it may have a larger id or be `last`, so compare with `last`
// before reading its key.
const skillinf_t* lower_bound_88(const skillinf_t* const first, const skillinf_t* const last, const std::int32_t id) {
  return std::lower_bound(first, last, id,
                          [](const skillinf_t& record, const std::int32_t wanted) { return record.key() < wanted; });
}

}  // namespace tovrane::info
