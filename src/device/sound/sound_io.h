// The two outside services sound decoding stands on: reading a sound file into memory and
// writing a line to the program log. Each is one small function so that the file loading and
// the log, when they arrive, replace its body and nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace tovrane {

// Reads at most `max_bytes` bytes (0 = all) of the file at the engine path `path` (backslashes,
// case as stored). `file_size` receives the whole file's size. False when the file cannot be
// read. For now this reads through std::ifstream; the file loading's LoadDataFile takes over.
bool ReadSoundFile(LPCWSTR path, DWORD max_bytes, std::vector<BYTE>* bytes, DWORD* file_size);

// Writes one finished line to the log. For now the line goes to the debug output (stderr).
void WriteSoundLog(std::u16string_view line);

// UTF-8 form of wide text, for paths and the debug output.
std::string Utf8FromWide(std::u16string_view text);

namespace test {
// While set, log lines are appended here as well.
void CaptureSoundLog(std::vector<std::u16string>* lines);
}  // namespace test

}  // namespace tovrane
