// File reading and log output for the sound code, until the file loading and the log exist.
#include "device/sound/sound_io.h"

#include <atomic>
#include <cstdio>
#include <fstream>

namespace tovrane {
namespace {
std::atomic<std::vector<std::u16string>*> captured_lines{nullptr};

std::string HostPath(LPCWSTR path) {
  std::string host = Utf8FromWide(path);
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}
}  // namespace

std::string Utf8FromWide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool ReadSoundFile(LPCWSTR path, DWORD max_bytes, std::vector<BYTE>* bytes, DWORD* file_size) {
  if (!path || !bytes || !file_size) return false;
  std::ifstream in(HostPath(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > 0xFFFFFFFFll) return false;
  *file_size = static_cast<DWORD>(size);
  const DWORD wanted = max_bytes && max_bytes < *file_size ? max_bytes : *file_size;
  bytes->resize(wanted);
  in.seekg(0);
  if (wanted && !in.read(reinterpret_cast<char*>(bytes->data()), wanted)) return false;
  return true;
}

void WriteSoundLog(std::u16string_view line) {
  if (auto* lines = captured_lines.load()) lines->emplace_back(line);
  const std::string text = Utf8FromWide(line) + "\n";
  std::fputs(text.c_str(), stderr);
}

namespace test {
void CaptureSoundLog(std::vector<std::u16string>* lines) { captured_lines.store(lines); }
}  // namespace test

}  // namespace tovrane
