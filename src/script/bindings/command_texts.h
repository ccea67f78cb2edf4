// The texts the command bodies receive from tolua++: nil (a null pointer) reads as an empty text.
#pragma once

#include <string>

#include "platform/kernel/codepage.h"
#include "script/engine/engine_calls.h"
#include "tlib/files/file_names.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script::command_texts {

// The file kind of pictures of the "bmp" folder (".png", else ".jpg").
inline constexpr int kPictureFileKind = 17;

inline std::string Narrow(const char* const text) { return text ? std::string(text) : std::string(); }
inline std::u16string Wide(const char* const text) { return text ? TRANS_CODE::utf8_to_wide(text) : std::u16string(); }

// The script file of a name read in the thread's ANSI code page ("script\<name>.scb").
inline std::u16string AnsiScriptPath(const char* const name) {
  WCHAR wide[514];
  return ScriptPath(MultiByteToWideFixed(CP_THREAD_ACP, wide, name));
}

}  // namespace tovrane::script::command_texts
