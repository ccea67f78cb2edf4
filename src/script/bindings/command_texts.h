// The texts the command bodies receive from tolua++: nil (a null pointer) reads as an empty text.
#pragma once

#include <string>

#include "tlib/text/trans_code.h"

namespace tovrane::script::command_texts {

inline std::string Narrow(const char* const text) { return text ? std::string(text) : std::string(); }
inline std::u16string Wide(const char* const text) { return text ? TRANS_CODE::utf8_to_wide(text) : std::u16string(); }

}  // namespace tovrane::script::command_texts
