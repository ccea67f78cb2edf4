// The two outside services sound decoding stands on: reading a sound file into memory (the
// data files, loose or in the archives) and writing a line to the program log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane {

// Reads at most `max_bytes` bytes (0 = all) of the file at the engine path `path` (backslashes,
// case as stored). `file_size` receives the whole file's size. False when the file cannot be
// read.
bool ReadSoundFile(LPCWSTR path, DWORD max_bytes, std::vector<BYTE>* bytes, DWORD* file_size);

// Writes one finished line to the log (a printf-style entry, so the log switch gates it).
void WriteSoundLog(std::u16string_view line);

// UTF-8 form of wide text, for paths and the debug output.
std::string Utf8FromWide(std::u16string_view text);

namespace test {
// While set, log lines are appended here as well.
void CaptureSoundLog(std::vector<std::u16string>* lines);
}  // namespace test

}  // namespace tovrane
