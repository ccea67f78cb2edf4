// The title's file reads.
#include "frontend/title/title_files.h"

#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::frontend {

std::u16string title_data_path(const std::string_view name) {
  const std::u16string wide = platform::Utf8ToUtf16(name);
  return platform::ToU16(CreateFileName(ResourceFileNames, 4, wide.c_str()));
}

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
