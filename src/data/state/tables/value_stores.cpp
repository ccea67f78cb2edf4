// The value stores over their lazy holders, with the trim rule every set follows.
#include "data/state/tables/value_stores.h"

#include <vector>

#include "data/state/tables/game_tables.h"
#include "data/state/tables/passive_caches.h"

namespace tovrane::data {
namespace {

// Reads and writes numbered variables in three vectors that grow and shrink with their last
// non-zero element. Every setter goes through SetTrimmed, which parses the store, leaves it valid
// when nothing would change, and otherwise marks it stale before editing. Its result tells
// set_ivalue whether the passive caches need invalidating.
bool IsZero(const std::int32_t value) { return value == 0; }
bool IsZero(const double value) { return value == 0.0; }
bool IsZero(const std::string& value) { return value.empty(); }

// Sets element n of a store held in `holder` when it differs, keeping no trailing zero.
template <class Value>
bool SetTrimmed(lazy_t<std::vector<Value>>& holder, const std::uint32_t n, const Value& value) {
  const std::vector<Value>& current = lazy_access(holder);
  const bool inside = n < current.size();
  // Beyond the end an element already counts as zero, so writing zero there is no change and must
  // not grow the store.
  if (inside ? current[n] == value : IsZero(value)) return false;
  std::vector<Value>& store = lazy_change(holder);
  if (inside) {
    if (IsZero(value) && n + 1 == store.size()) {
      // Removing the last element can expose zeros before it: setting element 2 of {5, 0, 7} to 0
      // leaves {5}.
      store.pop_back();
      while (!store.empty() && IsZero(store.back())) store.pop_back();
    } else {
      store[n] = value;
    }
    return true;
  }
  if (store.capacity() <= n) store.reserve(static_cast<std::size_t>(n) + 10);
  // Fills the gap with zeros so the new value lands at index n: setting element 3 of {5} to 9
  // gives {5, 0, 0, 9}.
  store.resize(n);
  store.push_back(value);
  return true;
}

}  // namespace

std::int32_t get_signed(const std::uint32_t n) {
  const signed_store& store = signed_values();
  return n < store.size() ? store[n] : 0;
}

std::int32_t signed_value_at(const std::int32_t n) { return n < 0 ? 0 : get_signed(static_cast<std::uint32_t>(n)); }

double get_real(const std::uint32_t n) {
  const real_store& store = real_values();
  return n < store.size() ? store[n] : 0.0;
}

const std::string& get_string_value(const std::uint32_t n) {
  static const std::string empty;
  const string_store& store = string_values();
  return n < store.size() ? store[n] : empty;
}

void set_ivalue(const std::uint32_t n, const std::int32_t v) {
  // SetTrimmed stands first so that the value is stored for every n, and before the caches are
  // dropped.
  if (SetTrimmed(game_tables().signed_values, n, v) && (n == 0 || n == 15 || n == 16)) invalidate_passive_caches();
}

void set_real(const std::uint32_t n, const double v) { SetTrimmed(game_tables().real_values, n, v); }

void set_string_value(const std::uint32_t n, const std::string& v) { SetTrimmed(game_tables().string_values, n, v); }

}  // namespace tovrane::data
