// JSON and CBOR documents read from outside data into a tree, refusing nesting past a limit so
// the decoder and every later copy or walk of the tree (all recursive) stay off the end of the
// stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

namespace tovrane::text {

// Documents nest a few levels; a deeper one is damaged or hostile.
inline constexpr std::size_t kJsonNestingLimit = 256;

// One strict item of the format (trailing bytes are errors), nested at most `nesting_limit`
// deep. Throws std::runtime_error with a readable reason when the bytes are refused.
nlohmann::json parse_bounded_json(std::span<const std::uint8_t> bytes, nlohmann::json::input_format_t format,
                                  std::size_t nesting_limit = kJsonNestingLimit);

}  // namespace tovrane::text
