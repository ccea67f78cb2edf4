// Finding and reading files: loose files beside the program first, then the archives; whole
// files in one block with four zero bytes after the data; text with its encoding detected
// from a byte-order mark or a code-page line.
#pragma once

#include <regex>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/files/file_info.h"
#include "tlib/files/localized_path.h"

// Whether the file exists; the in-archive flag is 0 for a loose file and 1 when the
// archives were searched.
bool FindFileInfo(LPCWSTR path, FileInfo* info, DWORD* in_archive);
// A path in the system's ANSI code page.
bool FindFileInfoA(LPCSTR path, FileInfo* info);

// A LocalAlloc block of the file's bytes and four zero bytes (the caller frees it with
// LocalFree), or null. max_size 0 reads the whole file.
BYTE* LoadFile(const LocalizedPath& path, DWORD* out_size, DWORD max_size);
// Resolves the marker, then LoadFile: the common entry of the program.
BYTE* LoadDataFile(LPCWSTR path, DWORD* out_size, DWORD max_size);
// The text, empty on any failure. Byte-order marks decide (UTF-8, UTF-16LE, UTF-16BE,
// UTF-7; UTF-32 is refused); otherwise, with a pattern, group 1 of its match on the first
// line is the code page; otherwise the default code page.
std::u16string LoadTextFile(const LocalizedPath& path, UINT default_code_page, const std::regex* code_page_pattern);

namespace tovrane::files {
// The existence test: loose files (relative paths below the program folder), then the
// archives when asked.
bool FileExists(LPCWSTR path, FileInfo* info, DWORD* in_archive, bool search_archives);
}  // namespace tovrane::files
