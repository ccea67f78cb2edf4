// Display names of pad buttons as engine strings.
#include "data/config/key_codes.h"

#include "device/input/input_state.h"

namespace tovrane::data {

wstring_t button_name_string(const int code) {
  const std::u16string name = DIApplication::GetButtonName(code, 0);
  return to_basic_string_t(name);
}

}  // namespace tovrane::data
