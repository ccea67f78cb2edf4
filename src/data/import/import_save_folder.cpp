/*
 * Builds a wildcard path under the user's Documents folder, asks the file system whether a plain
 * file matches it, and remembers the outcome per folder name so that the disk is searched once
 * until the cache is cleared.
 */
#include "data/import/import_save_folder.h"

#include <map>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "tlib/sys/product.h"

namespace tovrane::data {
namespace {
std::map<std::u16string, std::u16string>& Cache() {
  static std::map<std::u16string, std::u16string> cache;
  return cache;
}

bool AnySaveFile(const std::u16string& pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool file = false;
  // The pattern can also match a directory, so the search goes on until it meets the first plain
  // file.
  do {
    file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  } while (!file && FindNextFileW(search, &found));
  FindClose(search);
  return file;
}
}  // namespace

std::u16string find_import_save_folder(const std::u16string& folder) {
  if (const auto it = Cache().find(folder); it != Cache().end()) return it->second;
  WCHAR documents[MAX_PATH] = {};
  std::u16string result;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents))) {
    const std::u16string relative = std::u16string(MakerFolder) + u"\\" + folder;
    if (AnySaveFile(std::u16string(documents) + u"\\" + relative + u"\\save\\save???.dat")) result = relative;
  }
  // An empty result is stored too: saves that appear later stay unnoticed until the cache is
  // cleared.
  Cache()[folder] = result;
  return result;
}

namespace test {
void ClearImportSaveFolderCache() { Cache().clear(); }
}  // namespace test

}  // namespace tovrane::data
