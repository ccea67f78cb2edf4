// Tagged-value data files loaded by name (the data-file kind of the file names). The root
// node's scalars point into the file buffer, so the two are kept together.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/types.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane {

struct deserialized_file {
  value_node root;
  std::shared_ptr<std::uint8_t[]> buffer;
};

// Loads and parses the file `name` (no folder, no extension). With `must_exist`, a missing or
// empty file raises "can't load. <name>" and a file without a container at its root raises
// "can't deserialize. <name>"; otherwise those give an empty root.
deserialized_file deserialize_file(const WCHAR* name, bool lower_keys, bool must_exist);

}  // namespace tovrane
