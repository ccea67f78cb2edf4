// The rules every reader of the runtime's JSON files shares: a document is parsed within a size
// and nesting limit, each value is checked for its type and for finite numbers, and the first
// broken rule refuses the whole file with a text naming where and what.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tovrane::charmodel {

// The largest file any reader takes.
inline constexpr std::size_t kLargestFile = 8u << 20;

// A broken rule; what() is "<where>: <rule>".
class FileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a value sits in its document, as "Drawables[2].Keys[0]".
std::string member_path(std::string_view parent, std::string_view key);
std::string element_path(std::string_view parent, std::size_t index);

[[noreturn]] void refuse(std::string_view where, std::string_view rule);

// The document's root object.
nlohmann::json parse_document(const void* bytes, std::size_t size);

// Members of an object; `fallback` (when given) answers for a missing member.
double read_number(const nlohmann::json& object, std::string_view key, std::string_view where,
                   std::optional<double> fallback = std::nullopt);
std::int64_t read_integer(const nlohmann::json& object, std::string_view key, std::string_view where,
                          std::optional<std::int64_t> fallback = std::nullopt);
std::string read_text(const nlohmann::json& object, std::string_view key, std::string_view where,
                      std::optional<std::string> fallback = std::nullopt);
bool read_flag(const nlohmann::json& object, std::string_view key, std::string_view where, bool fallback);
// An array member (an empty one when missing and `required` is false) of at most `limit` elements.
const nlohmann::json& read_array(const nlohmann::json& object, std::string_view key, std::string_view where,
                                 std::size_t limit, bool required = false);
// An array of finite numbers.
std::vector<float> read_numbers(const nlohmann::json& object, std::string_view key, std::string_view where,
                                std::size_t limit, bool required = true);
// The elements of an array, each a finite number.
std::vector<float> numbers_of(const nlohmann::json& array, std::string_view where);
// An element that must be an object.
const nlohmann::json& object_at(const nlohmann::json& array, std::size_t index, std::string_view where);

}  // namespace tovrane::charmodel
