// Loading a tagged-value data file by name.
#include "tlib/tagged/deserialize.h"

#include "tlib/tagged/data_file_errors.h"
#include "tlib/tagged/fld_file.h"

namespace tovrane {

// Loads the bytes, parses them from the start into a tree and returns both together, so the
// scalars in the tree keep the bytes they point to.
deserialized_file deserialize_file(const WCHAR* name, bool lower_keys, bool must_exist) {
  deserialized_file result;
  DWORD size = 0;
  result.buffer = load_data_file_bytes(name, size);
  if (result.buffer && size > 0) {
    const std::uint8_t* cursor = result.buffer.get();
    result.root = parse_value(cursor, result.buffer.get() + size, lower_keys);
    if (must_exist && !result.root.is_array() && !result.root.is_object())
      raise_format_error(u"can't deserialize. %s", name);
    return result;
  }
  if (must_exist) raise_format_error(u"can't load. %s", name);
  // A buffer of size zero is dropped too, so the caller sees no file.
  result.buffer = nullptr;
  return result;
}

}  // namespace tovrane
