// Loading the battle parameters and reading numbers and weighted id lists out of them.
#include "data/config/bt_param.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <utility>

#include "data/tagged_numbers.h"
#include "tlib/tagged/data_file_errors.h"
#include "tlib/tagged/deserialize.h"

namespace tovrane {
namespace {

// The loaded document: the file buffer, its parsed root and the registered member objects.
struct btparam_t {
  // `objects` points into the tree under `file.root`, so both must live and be replaced together.
  deserialized_file file;
  std::map<std::int32_t, const value_node*> objects;
};

// Null means not loaded, which is what makes `btparam_find` load.
std::unique_ptr<btparam_t>& owner() {
  static std::unique_ptr<btparam_t> instance;
  return instance;
}

// A key may hold a null pointer, which `strcmp` cannot take; it counts as an empty text.
const char* key_text(const basic_string_t<char>& key) { return key.c_str() ? key.c_str() : ""; }

// An object's members in the order of their key texts: the parsed tree keeps none of its own.
std::vector<std::pair<const char*, const value_node*>> sorted_members(const value_object& members) {
  // The pairs borrow the key texts and values from `members` and must not outlive it. The order is
  // by bytes, not by number: "10" comes before "9".
  std::vector<std::pair<const char*, const value_node*>> sorted;
  sorted.reserve(members.size());
  for (const auto& [key, value] : members) sorted.emplace_back(key_text(key), &value);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
  return sorted;
}

bool is_number(const value_node& node) {
  const unsigned type = data::tdl_type_of(node);
  return type == tdl::type_signed || type == tdl::type_unsigned || type == tdl::type_real;
}

// A weight key: leading white space, then a decimal real; 0 when the text is none.
double key_weight(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // `from_chars` accepts neither leading white space nor a plus sign, so both are skipped by hand.
  // " +2.5x" gives 2.5; "abc" and an out-of-range "1e999" leave 0, which `btparam_deliverable`
  // drops.
  if (*text == '+') ++text;
  double weight = 0.0;
  std::from_chars(text, text + std::strlen(text), weight);
  return weight;
}

const value_node* deliverable_row(const value_node& object, std::uint32_t row) {
  const value_node* const member = object.find("deliverable");
  const value_array* const rows = member ? member->array() : nullptr;
  if (!rows || rows->empty()) return nullptr;
  // Past the end only the last row counts, with no search backwards. Inside the array the search
  // runs forward: with an object, a number and an object, row 1 gives the third.
  if (row >= rows->size()) return rows->back().is_object() ? &rows->back() : nullptr;
  const auto found = std::find_if(rows->begin() + row, rows->end(), [](const value_node& n) { return n.is_object(); });
  return found != rows->end() ? &*found : nullptr;
}

}  // namespace

void btparam_load() {
  // The new document is built aside and replaces the old one only at the end. After a failed read
  // it has no objects but still counts as loaded, so look-ups do not try the file again.
  auto loaded = std::make_unique<btparam_t>();
  try {
    loaded->file = deserialize_file(u"btParam", false, false);
  } catch (const std::exception& error) {
    // An unreadable file reads as a document without parameters.
    log_deserialize_error(u"btParam", error);
    loaded->file = {};
  }
  if (const value_object* const root = loaded->file.root.object()) {
    for (const auto& [key, value] : sorted_members(*root)) {
      if (!value->is_object()) continue;
      const std::int32_t id = data::tdl_key_number(basic_string_t<char>(key));
      // `try_emplace` keeps the first of two equal ids: of "07" and "7", the object under "07"
      // stays.
      if (id != 0) loaded->objects.try_emplace(id, value);
    }
  }
  owner() = std::move(loaded);
}

void btparam_unload() { owner().reset(); }

const value_node& btparam_find(std::int32_t id) {
  // One shared object for every miss. It has no members, so the number readers give their fallback
  // and `btparam_deliverable` an empty list.
  static const value_node empty = value_node::make_object(nullptr);
  if (!owner()) btparam_load();
  const auto found = owner()->objects.find(id);
  return found != owner()->objects.end() ? *found->second : empty;
}

double btparam_real(const value_node& object, const char* key, double fallback) {
  const value_node* const member = object.find(key);
  if (!member) return fallback;
  if (const value_array* const elements = member->array()) {
    // Elements that are not numbers are passed over: an array of "a", 3 and 5 gives 3.
    const auto found = std::find_if(elements->begin(), elements->end(), is_number);
    return found != elements->end() ? value_to_double(*found, fallback) : fallback;
  }
  return is_number(*member) ? value_to_double(*member, fallback) : fallback;
}

double btparam_real_at(const value_node& object, const char* key, const std::function<std::uint32_t()>& index,
                       double fallback) {
  const value_node* const member = object.find(key);
  if (!member) return fallback;
  const value_array* const elements = member->array();
  if (!elements) return is_number(*member) ? value_to_double(*member, fallback) : fallback;
  // `index` is called only when the member is an array; a null function counts as 0. With 10, 20
  // and 30, index 1 gives 20 and index 5 gives 30.
  const std::uint32_t at = index ? index() : 0;
  if (at < elements->size()) {
    const auto found = std::find_if(elements->begin() + at, elements->end(), is_number);
    // Without a number from `at` onwards the answer is the fallback, even when an earlier element
    // is numeric.
    return found != elements->end() ? value_to_double(*found, fallback) : fallback;
  }
  if (!elements->empty() && is_number(elements->back())) return value_to_double(elements->back(), fallback);
  return fallback;
}

data::weighted_id_list btparam_deliverable(const value_node& object, std::uint32_t row, bool split) {
  data::weighted_id_list list;
  const value_node* const chosen = deliverable_row(object, row);
  if (!chosen) return list;
  for (const auto& [key, value] : sorted_members(*chosen->object())) {
    const double weight = key_weight(key);
    // `from_chars` also reads "inf" and "nan", hence the test for finite weights.
    if (!std::isfinite(weight) || weight <= 0.0) continue;
    if (const value_array* const ids = value->array()) {
      // The divisor is the array's full length, zeros included: weight 6 over 11, 0 and 12 gives 2
      // to each of the two ids kept.
      const double share = split && !ids->empty() ? weight / static_cast<double>(ids->size()) : weight;
      for (const value_node& element : *ids) {
        const std::int32_t id = data::tdl_value_to_int_or(element, 0);
        if (id != 0) list.add(share, id);
      }
    } else if (const std::int32_t id = data::tdl_value_to_int_or(*value, 0); id != 0) {
      list.add(weight, id);
    }
  }
  return list;
}

weighted_unit_list btparam_deliverable_units(const value_node& object, std::uint32_t row) {
  weighted_unit_list units;
  // Unsplit, each id of an array carries the member's whole weight: weight 3 over two ids with
  // units adds 6 to the sum.
  for (const data::weighted_id_t& entry : btparam_deliverable(object, row, false).entries) {
    const info::unitinf_t* const unit = info::unitinf_find(entry.value);
    // Skipped before the sum grows, so weights 3 and 1 with no unit for the second give a sum of
    // 3.
    if (!unit) continue;
    units.entries.push_back({entry.weight, unit});
    units.sum += entry.weight;
  }
  return units;
}

}  // namespace tovrane
