// FindFirstFileW and friends: a search is a snapshot of the matching names of one folder,
// taken when it starts, in case-folded name order.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/strings.h"

namespace {
// One match, with its name and stat result captured while the folder is read. Later steps work
// from this copy alone, so FindNextFileW never goes back to the disk.
struct Entry {
  std::u16string name;
  struct stat info;
};

// State behind a find handle. FindFirstFileW fills and sorts entries before registering the
// object, and never registers an empty one; afterwards only next moves, as the index of the entry
// to hand out.
class Search final : public platform::KernelObject {
 public:
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// Read-only reflects the owner's write bit alone. A folder named ".x" with mode 0555 gives 0x10 |
// 0x1 | 0x2 = 0x13.
DWORD attributes_of(const std::u16string& name, const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  // NORMAL is reported only when no other attribute applies, never combined with one.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The name is copied without a terminator: the zeroed record supplies it, which relies on
// FindFirstFileW having dropped names of MAX_PATH units or more.
void fill(const Entry& entry, WIN32_FIND_DATAW* data) {
  *data = WIN32_FIND_DATAW{};
  data->dwFileAttributes = attributes_of(entry.name, entry.info);
  data->ftCreationTime = platform::FileTimeFromTimespec(entry.info.st_mtim);
  data->ftLastAccessTime = platform::FileTimeFromTimespec(entry.info.st_atim);
  data->ftLastWriteTime = platform::FileTimeFromTimespec(entry.info.st_mtim);
  // Folders report size 0. A 5 GiB file is 0x140000000, split into high 1 and low 0x40000000.
  const auto size = static_cast<std::uint64_t>(S_ISDIR(entry.info.st_mode) ? 0 : entry.info.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  std::copy(entry.name.begin(), entry.name.end(), data->cFileName);
}

void to_narrow(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* data) {
  *data = WIN32_FIND_DATAA{};
  data->dwFileAttributes = wide.dwFileAttributes;
  data->ftCreationTime = wide.ftCreationTime;
  data->ftLastAccessTime = wide.ftLastAccessTime;
  data->ftLastWriteTime = wide.ftLastWriteTime;
  data->nFileSizeHigh = wide.nFileSizeHigh;
  data->nFileSizeLow = wide.nFileSizeLow;
  const std::string name = platform::Utf16ToUtf8(wide.cFileName);
  // The limit counts UTF-8 bytes, not characters, and leaves the last zeroed byte as terminator.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), MAX_PATH - 1), data->cFileName);
}
}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data || !*pattern) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (platform::InjectedFileFailure("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  const std::u16string text(pattern);
  // Ends just past the last separator, or at 0 without one: "saves\*.dat" gives 6, so folder
  // "saves\" and pattern "*.dat". A pattern ending in a separator leaves an empty name pattern,
  // which matches nothing.
  std::size_t split = text.size();
  while (split > 0 && !platform::IsSeparator(text[split - 1])) --split;
  const std::u16string name_pattern = text.substr(split);
  const std::string folder = split == 0 ? std::string(".") : platform::HostPath(std::u16string_view(text).substr(0, split));
  DIR* const dir = ::opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<Search>();
  while (const dirent* entry = ::readdir(dir)) {
    std::u16string name = platform::Utf8ToUtf16(entry->d_name);
    if (name.size() >= MAX_PATH || !platform::MatchesWildcard(name_pattern, name)) continue;
    Entry found{std::move(name), {}};
    // Built from the raw d_name, not the converted name, so stat sees the exact bytes on disk. As
    // stat follows links, a link is described by its target.
    const std::string full = folder + (folder.back() == '/' ? "" : "/") + entry->d_name;
    if (::stat(full.c_str(), &found.info) != 0) continue;  // dangling link
    search->entries.push_back(std::move(found));
  }
  ::closedir(dir);
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir promises no order. Names that fold alike fall back to plain comparison, so "Save"
  // comes before "save" and the order stays deterministic.
  std::sort(search->entries.begin(), search->entries.end(), [](const Entry& a, const Entry& b) {
    const int order = platform::CompareFolded(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  fill(search->entries[0], data);
  // Entry 0 has just been delivered along with the handle.
  search->next = 1;
  return platform::RegisterObject(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  const auto search = platform::LookupAs<Search>(handle);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // next stays at the end, so further calls keep failing the same way.
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  fill(search->entries[search->next++], data);
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW wide;
  // A null pattern becomes an empty one, which FindFirstFileW rejects.
  const std::u16string text = platform::Utf8ToUtf16(pattern ? pattern : "");
  const HANDLE handle = FindFirstFileW(text.c_str(), &wide);
  if (handle != INVALID_HANDLE_VALUE) to_narrow(wide, data);
  return handle;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  WIN32_FIND_DATAW wide;
  // Testing data first keeps a null pointer from using up an entry.
  if (!data || !FindNextFileW(handle, &wide)) return FALSE;
  to_narrow(wide, data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // Handles that are not searches are refused here instead of being closed.
  if (!platform::LookupAs<Search>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}
