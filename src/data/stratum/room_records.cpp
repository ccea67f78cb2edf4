// Room record selection and field record lookup.
#include "data/stratum/room_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "data/info/floor_records.h"
#include "data/random/xorshift128_draws.h"
#include "tlib/text/basic_string.h"

namespace tovrane::stratum {
namespace {

// Finds room and field records by binary search, so both tables must be sorted by the order their
// record types declare. A room key is looked up either in the part below 1000, with a
// nearest-record fallback, or exactly in the rest. Field names match because presort_t and
// field_record_for upper-case through the same helper. The default field record is searched once
// and shared by later lookups until it is reset.
constexpr std::uint32_t exact_keys_from = 1000;
constexpr std::size_t stage_name_limit = 255;

std::string upper_case(std::string_view text) {
  string_t copy(text.data(), static_cast<int>(text.size()));
  basic_string_t_make_upper(copy);
  return copy.empty() ? std::string() : std::string(copy.c_str(), static_cast<std::size_t>(copy.length()));
}

// Holds a copy, not a pointer into the table, so a change to the table shows in the default only
// after reset_field_default.
std::optional<fieldinf_t>& remembered_default() {
  static std::optional<fieldinf_t> record;
  return record;
}

const fieldinf_t* find_by_name(std::string_view name) {
  auto& table = master_table<fieldinf_t>();
  const fieldinf_t* const first = table.begin();
  const fieldinf_t* const last = table.end();
  const fieldinf_t* const found = std::lower_bound(
      first, last, name, [](const fieldinf_t& record, std::string_view wanted) { return record.name_view() < wanted; });
  // lower_bound stops at the first name not below the wanted one, so equality still has to be
  // checked.
  return found != last && found->name_view() == name ? found : nullptr;
}

const fieldinf_t& default_field_record() {
  std::optional<fieldinf_t>& record = remembered_default();
  if (!record) {
    const fieldinf_t* const unnamed = find_by_name({});
    record = unnamed ? *unnamed : fieldinf_t{};
  }
  return *record;
}

}  // namespace

const roominf_t* select_roominf(std::int32_t key, xorshift128_t& state) {
  auto& table = master_table<roominf_t>();
  const roominf_t* const first = table.begin();
  const roominf_t* const last = table.end();
  const auto below = [](const roominf_t& record, std::uint32_t wanted) { return record.key() < wanted; };
  const roominf_t* const mid = std::lower_bound(first, last, exact_keys_from, below);
  // A negative key turns into a large unsigned one, -1 into 4294967295, and so takes the exact
  // search.
  const std::uint32_t wanted = static_cast<std::uint32_t>(key);
  if (wanted >= exact_keys_from) {
    const roominf_t* const found = std::lower_bound(mid, last, wanted, below);
    return found != last && found->key() == wanted ? found : nullptr;
  }
  if (first == mid) return nullptr;
  const roominf_t* const low = std::lower_bound(first, mid, wanted, below);
  // The search ends at `mid`, so a floor number never falls through to an exact-key record. With
  // keys 3, 5, 5, 9, floor 5 draws between two records, floor 4 takes the first 5 and floor 12
  // takes 9. Only a real choice uses a draw, which keeps the random sequence unchanged otherwise.
  const roominf_t* const high =
      std::upper_bound(low, mid, wanted, [](std::uint32_t w, const roominf_t& record) { return w < record.key(); });
  if (low != high) {
    const std::int32_t count = static_cast<std::int32_t>(high - low);
    return count >= 2 ? low + random_range_on(0, count - 1, state) : low;
  }
  // No equal key: the next greater one, or the deepest record.
  return low != mid ? low : mid - 1;
}

std::string_view fieldinf_t::name_view() const {
  const char* const text = name();
  // A name may fill all 16 bytes with no terminator, hence the bounded length.
  return {text, strnlen(text, name_size)};
}

void fieldinf_t::presort_t::operator()(fieldinf_t* first, fieldinf_t* last) const {
  for (fieldinf_t* record = first; record != last; ++record) {
    char* const name = reinterpret_cast<char*>(record->bytes + 4);
    std::string text = record->field_key() == colon_key ? std::string(":") : upper_case(record->name_view());
    text.resize(std::min(text.size(), name_size));
    // `text` is already a copy, so the field can be cleared; otherwise a shorter new name such as
    // ":" would keep the old name's tail.
    std::memset(name, 0, name_size);
    std::memcpy(name, text.data(), text.size());
  }
}

fieldinf_t field_record_for(std::string_view stage_name) {
  const fieldinf_t& fallback = default_field_record();
  if (stage_name.empty()) return fallback;
  // A name still longer than 16 bytes after upper-casing equals no record's name and gets the
  // default.
  const fieldinf_t* const found = find_by_name(upper_case(stage_name.substr(0, stage_name_limit)));
  if (!found) return fallback;
  fieldinf_t record = *found;
  // Only the local copy is patched; the table keeps its NaN.
  if (std::isnan(record.pair())) std::memcpy(record.bytes + 20, fallback.bytes + 20, 8);
  return record;
}

fieldinf_t field_record_of_floor(const info::floorinf_t& floor) { return field_record_for(floor.stage_name()); }

void reset_field_default() { remembered_default().reset(); }

}  // namespace tovrane::stratum
