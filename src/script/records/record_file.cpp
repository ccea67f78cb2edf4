// The records' user files: first load, whole reads and safe writes.
#include "script/records/record_file.h"

#include "platform/kernel/local_memory.h"
#include "script/save/save_image.h"
#include "tlib/files/file_load.h"
#include "tlib/files/save_file.h"
#include "tlib/sys/log.h"

namespace tovrane::script::records {

// Moves record bytes between user files and memory. The once-only loader checks that the file
// exists and calls the record's own load function, which comes back to the whole-file reader here
// with its parser. A refused parse still counts as a successful read, so only an unreadable file
// stops a record from being used.
bool load_record_file(const std::u16string& path, const RecordParser& parse) {
  DWORD size = 0;
  BYTE* const raw = path.empty() ? nullptr : LoadDataFile(path.c_str(), &size, 0);
  if (!raw) return false;
  // A damaged file counts as missing.
  if (!parse(raw, size)) LogPrintfW(u"%s: damaged record, read as empty", path.c_str());
  LocalFree(raw);
  return true;
}

bool load_user_record_once(std::uint8_t& loaded, const int file, bool (*const load)(const std::u16string& path)) {
  if (loaded) return true;
  const std::u16string path = save_file_path(file);
  // A missing file or an empty path skips the load and still counts as loaded, so a first run
  // starts with an empty record.
  if (!path.empty() && FindFileInfo(path.c_str(), nullptr, nullptr) && !load(path)) return false;
  loaded = 1;
  return true;
}

bool save_record_file(const std::u16string& path, const std::vector<std::uint8_t>& bytes) {
  if (path.empty()) return false;
  return SaveBufferToFile(path.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), false) != 0;
}

}  // namespace tovrane::script::records
