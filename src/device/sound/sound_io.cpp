// File reading and log output for the sound code: the data files (loose or in the archives)
// and the program log.
#include "device/sound/sound_io.h"

#include <atomic>
#include <string>

#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {
std::atomic<std::vector<std::u16string>*> captured_lines{nullptr};
}  // namespace

std::string Utf8FromWide(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

bool ReadSoundFile(LPCWSTR path, DWORD max_bytes, std::vector<BYTE>* bytes, DWORD* file_size) {
  if (!path || !bytes || !file_size) return false;
  // The whole file's size bounds what a WAVE header may claim when only its head is read.
  FileInfo info;
  if (!FindFileInfo(path, &info, nullptr)) return false;
  DWORD read = 0;
  BYTE* const block = LoadDataFile(path, &read, max_bytes);
  if (!block) return false;
  bytes->assign(block, block + read);
  LocalFree(block);
  *file_size = info.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(info.size);
  return true;
}

void WriteSoundLog(std::u16string_view line) {
  if (auto* lines = captured_lines.load()) lines->emplace_back(line);
  const std::u16string text(line);
  LogPrintfW(u"%s", text.c_str());
}

namespace test {
void CaptureSoundLog(std::vector<std::u16string>* lines) { captured_lines.store(lines); }
}  // namespace test

}  // namespace tovrane
