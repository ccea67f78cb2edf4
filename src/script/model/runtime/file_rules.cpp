// Shared checks of the runtime's file readers.
#include "script/model/runtime/file_rules.h"

#include <cmath>
#include <span>

#include "tlib/text/bounded_json.h"

namespace tovrane::charmodel {
namespace {

// Model files nest five levels; anything far deeper is not one of ours.
constexpr std::size_t kNestingLimit = 32;

// Returns a pointer into the object, valid only while that object lives unchanged. A key whose
// value is null still counts as found, so the readers refuse it for its type instead of using
// their fallback.
const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Integers pass as numbers too. The caller passes the full path of the value, which is used only
// in the refusal text.
double finite_number(const nlohmann::json& value, std::string_view where) {
  if (!value.is_number()) refuse(where, "not a number");
  const double number = value.get<double>();
  // Values are kept as floats: a double past their range is no number either.
  if (!std::isfinite(number) || std::fabs(number) > 3.4e38) refuse(where, "a number that is not finite");
  return number;
}

}  // namespace

// Members of the root have an empty parent and so get no leading dot: "" and "Value" give "Value",
// while "Parameters[2]" and "Value" give "Parameters[2].Value".
std::string member_path(std::string_view parent, std::string_view key) {
  return parent.empty() ? std::string(key) : std::string(parent) + "." + std::string(key);
}

std::string element_path(std::string_view parent, std::size_t index) {
  return std::string(parent) + "[" + std::to_string(index) + "]";
}

void refuse(std::string_view where, std::string_view rule) {
  // An empty path stands for the whole document, so refuse("", "empty") reads "file: empty".
  throw FileRefused((where.empty() ? std::string("file") : std::string(where)) + ": " + std::string(rule));
}

nlohmann::json parse_document(const void* bytes, std::size_t size) {
  if (!bytes || size == 0) refuse("", "empty");
  // The size is checked before parsing, so no work is spent on a file over the limit.
  if (size > kLargestFile) refuse("", "larger than " + std::to_string(kLargestFile) + " bytes");
  nlohmann::json root;
  try {
    // Whatever the parser throws, be it bad syntax or too deep nesting, becomes one FileRefused,
    // so callers have a single exception type to handle for a bad document.
    root = text::parse_bounded_json(std::span(static_cast<const std::uint8_t*>(bytes), size),
                                    nlohmann::json::input_format_t::json, kNestingLimit);
  } catch (const std::exception&) {
    refuse("", "not a JSON document");
  }
  // The readers look members up by key, so an array or a bare value at the root ends here.
  if (!root.is_object()) refuse("", "not a JSON object");
  return root;
}

// The fallback answers only for a missing key and is returned unchecked; a present value of the
// wrong type is refused even when a fallback exists.
double read_number(const nlohmann::json& object, std::string_view key, std::string_view where,
                   std::optional<double> fallback) {
  const nlohmann::json* value = find_member(object, key);
  if (!value) {
    if (fallback) return *fallback;
    refuse(member_path(where, key), "missing");
  }
  return finite_number(*value, member_path(where, key));
}

std::int64_t read_integer(const nlohmann::json& object, std::string_view key, std::string_view where,
                          std::optional<std::int64_t> fallback) {
  const nlohmann::json* value = find_member(object, key);
  if (!value) {
    if (fallback) return *fallback;
    refuse(member_path(where, key), "missing");
  }
  // The test is on the JSON type, not the value: 2.0 is parsed as a floating-point number and is
  // refused.
  if (!value->is_number_integer()) refuse(member_path(where, key), "not an integer");
  // Large unsigned values must be caught before the signed conversion below. 18446744073709551615
  // would turn into -1 there and pass the range test.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
    refuse(member_path(where, key), "out of range");
  const std::int64_t number = value->get<std::int64_t>();
  // The result fits 32 bits though the type is 64 bits wide, so callers may narrow it without
  // loss.
  if (number < INT32_MIN || number > INT32_MAX) refuse(member_path(where, key), "out of range");
  return number;
}

std::string read_text(const nlohmann::json& object, std::string_view key, std::string_view where,
                      std::optional<std::string> fallback) {
  const nlohmann::json* value = find_member(object, key);
  if (!value) {
    if (fallback) return *fallback;
    refuse(member_path(where, key), "missing");
  }
  // An empty text passes; a caller that needs content must test for it, as the expression reader
  // does for ids.
  if (!value->is_string()) refuse(member_path(where, key), "not a text");
  return value->get<std::string>();
}

bool read_flag(const nlohmann::json& object, std::string_view key, std::string_view where, bool fallback) {
  const nlohmann::json* value = find_member(object, key);
  if (!value) return fallback;
  // The numbers 0 and 1 do not count as flags.
  if (!value->is_boolean()) refuse(member_path(where, key), "not true or false");
  return value->get<bool>();
}

const nlohmann::json& read_array(const nlohmann::json& object, std::string_view key, std::string_view where,
                                 std::size_t limit, bool required) {
  // Static, so the reference returned for a missing member stays valid after the call. A found
  // array lives only as long as the caller's document.
  static const nlohmann::json empty = nlohmann::json::array();
  const nlohmann::json* value = find_member(object, key);
  if (!value) {
    if (required) refuse(member_path(where, key), "missing");
    return empty;
  }
  if (!value->is_array()) refuse(member_path(where, key), "not an array");
  // The limit bounds the work and memory of the callers' loops; exactly `limit` entries are still
  // accepted.
  if (value->size() > limit) refuse(member_path(where, key), "more than " + std::to_string(limit) + " entries");
  return *value;
}

std::vector<float> read_numbers(const nlohmann::json& object, std::string_view key, std::string_view where,
                                std::size_t limit, bool required) {
  // The member path goes along, so a bad element is refused as, for example, "Keys[3]".
  return numbers_of(read_array(object, key, where, limit, required), member_path(where, key));
}

// The test in the loop repeats the rules of finite_number and the two must change together. If
// only the loop's test became stricter, finite_number would return normally and the value would
// still be added.
std::vector<float> numbers_of(const nlohmann::json& array, std::string_view path) {
  std::vector<float> numbers;
  numbers.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    const nlohmann::json& value = array[i];
    // The element's path is spelt out only for a refusal.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || std::fabs(value.get<double>()) > 3.4e38)
      finite_number(value, element_path(path, i));
    numbers.push_back(static_cast<float>(value.get<double>()));
  }
  return numbers;
}

const nlohmann::json& object_at(const nlohmann::json& array, std::size_t index, std::string_view where) {
  // The index must be below the array's size, because the lookup on a const array does no bounds
  // check of its own.
  const nlohmann::json& element = array[index];
  if (!element.is_object()) refuse(element_path(where, index), "not an object");
  return element;
}

}  // namespace tovrane::charmodel
