// Finding and reading files: loose files beside the program first, then the archives; whole
// files in one block with four zero bytes after the data; text with its encoding detected
// from a byte-order mark or a code-page line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// Reads the code page a text's first line names: the decimal digits, or nothing when the
// line names none.
using CodePageLineReader = std::optional<std::string_view> (*)(std::string_view first_line);
// The script files' code-page comment, "// codepage 932": exactly what the pattern
// ^\s*//\s*codepage\s+(\d+).*$ matches (group 1 is the result), matched by hand because a
// regex engine recurses once per character of a line whose length the file chooses.
std::optional<std::string_view> ReadCodePageComment(std::string_view first_line);

// The text, empty on any failure. Byte-order marks decide (UTF-8, UTF-16LE, UTF-16BE,
// UTF-7; UTF-32 is refused); otherwise, with a code-page line reader, the code page its first
// line names; otherwise the default code page.
std::u16string LoadTextFile(const LocalizedPath& path, UINT default_code_page, CodePageLineReader code_page_line);

namespace tovrane::files {
// The existence test: loose files (relative paths below the program folder), then the
// archives when asked.
bool FileExists(LPCWSTR path, FileInfo* info, DWORD* in_archive, bool search_archives);
}  // namespace tovrane::files
