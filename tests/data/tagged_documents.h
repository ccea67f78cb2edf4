// Tagged-value documents for the game-data tests: written with the engine's writer and read
// back with its parser.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace data_test {

using bytes = std::vector<std::uint8_t>;

// A document whose root array holds what `write` puts there.
inline bytes write_array(const std::function<void(tovrane::value_writer&)>& write) {
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  write(writer);
  return tovrane::value_writer_take(writer);
}

// The tree of the document's first `size` bytes; the document must outlive it.
inline tovrane::value_node parse_document(const bytes& document, std::size_t size) {
  const std::uint8_t* cursor = document.data();
  return tovrane::parse_value(cursor, document.data() + size, false);
}
inline tovrane::value_node parse_document(const bytes& document) { return parse_document(document, document.size()); }

}  // namespace data_test
