// The objects one look underfoot found.
#include "battle/turn/lowers.h"

#include <algorithm>

#include "battle/unit/lower.h"

namespace tovrane::battle {

// Each kind is read once, while the source still holds its object; the stored entries are weak.
// Kinds 2, 4, 2 come out as 4, 2, 2, with the two 2s in their given order.
main_t::lowers_t::lowers_t(const std::vector<source_t>& sources) {
  struct ranked_t {
    entry_t entry;
    std::int32_t kind = 0;
  };
  std::vector<ranked_t> ranked;
  ranked.reserve(sources.size());
  for (const source_t& source : sources) {
    if (source.object) ranked.push_back({{source.object, source.stepped}, lower_kind(*source.object)});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const ranked_t& a, const ranked_t& b) { return a.kind > b.kind; });
  entries_.reserve(ranked.size());
  for (ranked_t& one : ranked) entries_.push_back(std::move(one.entry));
}

// Call only when empty() is false, since front() on an empty vector is undefined.
main_t::lowers_t::entry_t main_t::lowers_t::take_front() {
  entry_t front = std::move(entries_.front());
  entries_.erase(entries_.begin());
  return front;
}

}  // namespace tovrane::battle
