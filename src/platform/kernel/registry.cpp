// The registry calls over the registry file. One lock guards the loaded contents and the
// open keys; the file is read again when its size or time changed since this process last
// read or wrote it.
#include "platform/kernel/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/files/folders.h"
#include "platform/kernel/registry_store.h"
#include "platform/kernel/strings.h"

namespace {
// What a handle stands for. Holding the path rather than a pointer to the section lets a handle
// outlive a refresh, which clears and rebuilds the sections.
struct OpenKey {
  std::u16string path;  // folded
  REGSAM access;
};

struct Faults {
  LSTATUS error;
  int successes;
};

// The registry's state, shared by the threads of the process. The mutex is not recursive, so the
// helpers taking a State expect the caller to hold it and must not lock it themselves.
struct State {
  std::mutex mutex;
  std::string file;  // the path the contents came from
  // Together with size, the stamp of the file as last read or written; size is -1 when no file was
  // found.
  timespec time{};
  off_t size = -1;
  platform::RegistryKeys keys;
  std::map<std::uintptr_t, OpenKey> open;
  // Handle numbers grow by 4 and are not reused, so a closed handle does not come to name another
  // key.
  std::uintptr_t next_key = 0x2000;
  std::map<std::string, Faults, std::less<>> faults;
};

State& state() {
  static State s;
  return s;
}

// Says whether a planned failure applies to this call and counts down the calls still let through;
// error is written only on true. With successes at 2, two calls return false and the later ones
// true, as the entry stays in the map. Callers ask before checking their arguments, so a planned
// error wins over a real one.
bool injected(State& s, std::string_view call, LSTATUS& error) {
  const auto found = s.faults.find(call);
  if (found == s.faults.end()) return false;
  if (found->second.successes > 0) {
    --found->second.successes;
    return false;
  }
  error = found->second.error;
  return true;
}

// Brings the contents up to date with the file; called under the lock.
void refresh(State& s) {
  const std::string file = platform::RegistryFilePath();
  struct stat info;
  const bool exists = ::stat(file.c_str(), &info) == 0;
  // The stamp is taken before the file is read. If the file changes in between, the recorded stamp
  // is the older one and the next call reads again.
  const off_t size = exists ? info.st_size : -1;
  const timespec time = exists ? info.st_mtim : timespec{};
  if (file == s.file && size == s.size && time.tv_sec == s.time.tv_sec && time.tv_nsec == s.time.tv_nsec) return;
  s.file = file;
  s.size = size;
  s.time = time;
  // The old contents go even when the file is gone, so a deleted file reads as an empty registry.
  s.keys.clear();
  if (exists) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    s.keys = platform::ParseRegistryText(text.str());
  }
}

// Writes the contents through a temporary file and a rename; called under the lock.
bool store(State& s) {
  // Relies on refresh having set s.file earlier in the same call; the callers change s.keys first
  // and store last.
  const std::string& file = s.file;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
  // The temporary file sits in the same folder because a rename replaces the target in one step
  // only within one file system. The process id keeps two processes from writing the same
  // temporary file.
  const std::string temp = file + ".tmp" + std::to_string(::getpid());
  const std::string text = platform::RegistryText(s.keys);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  struct stat info;
  // Takes over the stamp of the file just written, so that the next refresh does not parse our own
  // change again.
  if (::stat(file.c_str(), &info) == 0) s.size = info.st_size, s.time = info.st_mtim;
  return true;
}

bool is_root(HKEY key) { return key == HKEY_CURRENT_USER; }

// The folded path and access of an open key, or false.
bool key_of(State& s, HKEY key, OpenKey& out) {
  if (is_root(key)) {
    out = OpenKey{u"", KEY_ALL_ACCESS};
    return true;
  }
  const auto found = s.open.find(reinterpret_cast<std::uintptr_t>(key));
  if (found == s.open.end()) return false;
  out = found->second;
  return true;
}

// parent + "\" + sub, both as written; empty parts dropped.
std::u16string join(std::u16string_view parent, LPCWSTR sub) {
  std::u16string path(parent);
  std::u16string_view rest = sub ? std::u16string_view(sub) : std::u16string_view();
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  // The backslash goes in only between two non-empty parts: "Software" and "\Maker\" give
  // "Software\Maker", and a null or empty sub leaves the parent's path.
  if (!rest.empty()) {
    if (!path.empty()) path.push_back(u'\\');
    path += rest;
  }
  return path;
}

// A key exists as the root, by a section of its own, or because a section lies below it. The map
// is sorted, so the first entry not less than the prefix is the only one to check: with only
// "a\b\c" stored, "a\b" is found through the prefix "a\b\". The trailing backslash keeps "a\bc"
// from counting as a child of "a\b".
bool key_exists(const State& s, const std::u16string& folded) {
  if (folded.empty() || s.keys.count(folded)) return true;
  const std::u16string prefix = folded + u"\\";
  const auto next = s.keys.lower_bound(prefix);
  return next != s.keys.end() && next->first.starts_with(prefix);
}

HKEY new_handle(State& s, const std::u16string& folded, REGSAM access) {
  const std::uintptr_t value = s.next_key;
  s.next_key += 4;
  s.open[value] = OpenKey{folded, access};
  return reinterpret_cast<HKEY>(value);
}

// Gives the key's path in its first written spelling, so that new sub-keys extend that spelling; a
// key without a section of its own has only the folded form.
std::u16string written_path(const State& s, const OpenKey& key) {
  const auto found = s.keys.find(key.path);
  return found != s.keys.end() ? found->second.path : key.path;
}
}  // namespace

namespace platform {
std::string RegistryFilePath() { return Utf16ToUtf8(ConfigFolder()) + "/zerin/registry.txt"; }
}  // namespace platform

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD, LPWSTR, DWORD, REGSAM access, const SECURITY_ATTRIBUTES*,
                        PHKEY result, LPDWORD disposition) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegCreateKeyExW", error)) return error;
  OpenKey parent;
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!key_of(s, key, parent)) return key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
  refresh(s);
  const std::u16string path = join(written_path(s, parent), sub_key);
  const std::u16string folded = platform::FoldKeyName(path);
  const bool existed = key_exists(s, folded);
  if (!existed) {
    // Every missing key on the way gets its own section, as each is a key of its own.
    std::size_t at = 0;
    while (true) {
      // For "Software\Maker" the first round makes "Software" and the second, with slash at npos,
      // the whole path. Sections already there keep their spelling.
      const std::size_t slash = path.find(u'\\', at);
      const std::u16string part = path.substr(0, slash);
      auto& section = s.keys[platform::FoldKeyName(part)];
      if (section.path.empty()) section.path = part;
      if (slash == std::u16string::npos) break;
      at = slash + 1;
    }
    if (!store(s)) {
      s.size = -1;  // read the file again next time
      return ERROR_CANTWRITE;
    }
  }
  *result = new_handle(s, folded, access);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD, REGSAM access, PHKEY result) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegOpenKeyExW", error)) return error;
  if (!result) return ERROR_INVALID_PARAMETER;
  OpenKey parent;
  if (!key_of(s, key, parent)) return key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  refresh(s);
  const std::u16string folded = platform::FoldKeyName(join(written_path(s, parent), sub_key));
  if (!key_exists(s, folded)) return ERROR_FILE_NOT_FOUND;
  *result = new_handle(s, folded, access);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegQueryValueExW", error)) return error;
  OpenKey open;
  if (!key_of(s, key, open)) return ERROR_INVALID_HANDLE;
  // The access asked for when the handle was made is enforced here and in the two calls that
  // change values.
  if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  refresh(s);
  const auto section = s.keys.find(open.path);
  if (section == s.keys.end()) return ERROR_FILE_NOT_FOUND;
  const auto value = section->second.values.find(platform::FoldKeyName(name ? name : u""));
  if (value == section->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const auto stored = static_cast<DWORD>(value->second.data.size());
  // The type is given even when the call ends in ERROR_MORE_DATA, since it is set before the size
  // is looked at.
  if (type) *type = value->second.type;
  if (!data) {
    if (size) *size = stored;
    return ERROR_SUCCESS;
  }
  if (*size < stored) {
    *size = stored;
    return ERROR_MORE_DATA;
  }
  if (stored) std::memcpy(data, value->second.data.data(), stored);
  *size = stored;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegSetValueExW", error)) return error;
  OpenKey open;
  if (!key_of(s, key, open)) return ERROR_INVALID_HANDLE;
  // The root takes no values because RegistryText leaves out the section with the empty path, and
  // they would be lost on the next read.
  if (!(open.access & KEY_SET_VALUE) || open.path.empty()) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_NOACCESS;
  refresh(s);
  auto& section = s.keys[open.path];
  if (section.path.empty()) section.path = open.path;
  platform::RegistryValue& value = section.values[platform::FoldKeyName(name ? name : u"")];
  // Only a new value takes the caller's spelling; setting "NAME" over "Name" replaces type and
  // data but still writes "Name".
  if (value.name.empty()) value.name = name ? name : u"";
  value.type = type;
  value.data.assign(data, data + size);
  if (!store(s)) {
    s.size = -1;
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegDeleteValueW", error)) return error;
  OpenKey open;
  if (!key_of(s, key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  refresh(s);
  const auto section = s.keys.find(open.path);
  if (section == s.keys.end() || !section->second.values.erase(platform::FoldKeyName(name ? name : u"")))
    return ERROR_FILE_NOT_FOUND;
  if (!store(s)) {
    s.size = -1;
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR sub_key) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  LSTATUS error;
  if (injected(s, "RegDeleteKeyW", error)) return error;
  OpenKey parent;
  if (!key_of(s, key, parent)) return ERROR_INVALID_HANDLE;
  refresh(s);
  const std::u16string folded = platform::FoldKeyName(join(written_path(s, parent), sub_key));
  if (folded.empty() || !key_exists(s, folded)) return ERROR_FILE_NOT_FOUND;
  const std::u16string prefix = folded + u"\\";
  const auto child = s.keys.lower_bound(prefix);
  // Deletion works from the leaves up. A key known only through its sub-keys also ends here, so
  // the erase below has a section to remove.
  if (child != s.keys.end() && child->first.starts_with(prefix)) return ERROR_ACCESS_DENIED;
  s.keys.erase(folded);
  if (!store(s)) {
    s.size = -1;
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  // The predefined keys are constants and not entries of s.open, so closing them succeeds without
  // effect any number of times.
  if (is_root(key) || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace platform::test {
void FailRegistryCall(std::string_view call, LSTATUS error, int successes) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.faults[std::string(call)] = Faults{error, successes};
}
void ClearRegistryFailures() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.faults.clear();
}
}  // namespace platform::test
