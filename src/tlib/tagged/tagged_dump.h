// A JSON-like text of a tagged-value tree, for logs. Strings are not escaped.
#pragma once

#include <string>

#include "tlib/tagged/tagged_value.h"

namespace tovrane {

void dump_value(const value_node& node, std::u16string& out);

}  // namespace tovrane
