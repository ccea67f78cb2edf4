// Reading a master-data table's file: the data-file kind of the file names, loaded from loose
// files or the archives.
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane {

namespace {
constexpr int kDataFileKind = 4;  // "data\%s" with the data extension, in the language folder
}  // namespace

std::shared_ptr<std::uint8_t[]> load_data_file_bytes(const WCHAR* name, DWORD& size) {
  size = 0;
  const WCHAR* const path = CreateFileName(ResourceFileNames, kDataFileKind, name);
  BYTE* const bytes = path && *path ? LoadDataFile(path, &size, 0) : nullptr;
  if (!bytes) {
    size = 0;
    return nullptr;
  }
  return std::shared_ptr<std::uint8_t[]>(bytes, [](std::uint8_t* block) { LocalFree(block); });
}

fld_records read_fld_file(const WCHAR* file_name, bool has_header, std::uint32_t record_size) {
  DWORD size = 0;
  std::shared_ptr<std::uint8_t[]> image = load_data_file_bytes(file_name, size);
  return fld_records_from_image(std::move(image), size, file_name, has_header, record_size);
}

}  // namespace tovrane
