// Text conversions for the dialogs: wide text from UTF-8 or from the thread's code page (in a
// work buffer, valid until its buffers are refreshed; empty when the conversion fails), and
// narrow text in the thread's code page.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

const WCHAR* Utf8ToWide(const char* text);
const WCHAR* AnsiToWide(const char* text);
std::string WideToAnsiString(const WCHAR* text);

}  // namespace tovrane::shell
