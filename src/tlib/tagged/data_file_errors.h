// Errors of the data-file loaders: raised as standard exceptions with formatted messages, and
// logged in one line per failed load.
#pragma once

#include <exception>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane {

// Throws a std::runtime_error whose message is "<code>:<the other error's message>".
[[noreturn]] void raise_coded_error(unsigned code, const std::exception& cause);
// Formats a wide printf pattern (Microsoft meanings), converts the text to the thread's code
// page and throws it as a std::runtime_error.
[[noreturn]] void raise_format_error(const WCHAR* pattern, ...);
// Writes "deserialize. <message> \"<file name>\"" as an error line of the log stream.
void log_deserialize_error(const WCHAR* file_name, const std::exception& error);

// The thread-code-page text of a wide string.
std::string wide_to_narrow(const std::u16string& text);

}  // namespace tovrane
