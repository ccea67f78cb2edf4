// The title's file reads.
#include "frontend/title/title_files.h"

#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::frontend {

namespace {
constexpr std::size_t kPathCapacity = 0x8000;
}  // namespace

std::u16string title_file_path(const int kind, const std::u16string_view name) {
  const std::u16string terminated(name);
  std::u16string path(kPathCapacity, u'\0');
  if (FAILED(CreateFileNameTo(path.data(), kPathCapacity, ResourceFileNames, kind, terminated.c_str()))) return {};
  path.resize(platform::Length(path.c_str()));
  return path;
}

std::u16string title_data_path(const std::string_view name) { return title_file_path(4, platform::Utf8ToUtf16(name)); }

TitleFile load_title_file(const std::u16string& path) {
  TitleFile file;
  if (!path.empty()) file.block.reset(LoadDataFile(path.c_str(), &file.size, 0));
  return file;
}

bool title_file_exists(const std::u16string& path) {
  FileInfo info;
  DWORD in_archive = 0;
  return !path.empty() && FindFileInfo(path.c_str(), &info, &in_archive);
}

}  // namespace tovrane::frontend
