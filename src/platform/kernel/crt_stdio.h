// C stdio streams on engine paths: _wfopen turns the wide engine path into the host path (as
// every file call does) and opens it with the C library.
#pragma once

#include <cstdio>

#include "platform/kernel/types.h"

// Null when the file cannot be opened; close with fclose.
std::FILE* _wfopen(LPCWSTR path, LPCWSTR mode);
