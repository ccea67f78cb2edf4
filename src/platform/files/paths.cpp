// Host paths with case-insensitive resolution, and the shlwapi path helpers.
#include "platform/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/kernel/strings.h"

namespace platform {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t SeparatorOf(std::u16string_view path) {
  return path.find(u'/') != std::u16string_view::npos && path.find(u'\\') == std::u16string_view::npos ? u'/' : u'\\';
}

namespace {
bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Whether the path exists as spelled: an entry when it is no symbolic link (its lstat is then
// what stat would say); missing when lstat found nothing by that name.
bool exists(const std::string& path, struct stat& info, HostLook& look) {
  if (::lstat(path.c_str(), &info) != 0) {
    look = errno == ENOENT ? HostLook::missing : HostLook::unknown;
    return false;
  }
  look = S_ISLNK(info.st_mode) ? HostLook::unknown : HostLook::entry;
  return true;
}

// The entry of folder whose name folds to the same text as name, or empty.
std::string find_folded(const std::string& folder, const std::string& name) {
  DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  const std::u16string wanted = Utf8ToUtf16(name);
  std::string match;
  while (const dirent* entry = ::readdir(dir)) {
    if (EqualsFolded(Utf8ToUtf16(entry->d_name), wanted)) {
      match = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return match;
}

// The host path; `info` and `look` as the public HostPath with them says.
std::string HostPathLooked(const char* utf8_path, struct stat& info, HostLook& look) {
  look = HostLook::unknown;
  std::string raw = utf8_path ? utf8_path : "";
  for (char& c : raw)
    if (c == '\\') c = '/';
  if (raw.empty()) return raw;
  HostLook spelled = HostLook::unknown;
  if (struct stat seen; exists(raw, seen, spelled)) {
    if (spelled == HostLook::entry) info = seen;
    look = spelled;
    return raw;
  }
  // A folder that exists as spelled (a file not made yet, or one spelled in another case):
  // every component before the last stands as spelled, as the walk below would find one lstat
  // each, so only the last is searched for.
  if (const std::size_t slash = raw.rfind('/');
      slash != std::string::npos && slash > 0 && slash + 1 < raw.size() && raw.find("//") == std::string::npos) {
    const std::string folder = raw.substr(0, slash + 1);
    const std::string name = raw.substr(slash + 1);
    if (name != "." && name != ".." && exists(folder)) {
      const std::string match = find_folded(folder, name);
      // No entry by that name, nor one in another case: the folder lacks it.
      if (match.empty() && spelled == HostLook::missing) look = HostLook::missing;
      return folder + (match.empty() ? name : match);
    }
  }
  // Walk the components; resolve the first that does not exist as spelled, and go on from it.
  std::string result = raw[0] == '/' ? "/" : "";
  std::size_t pos = raw[0] == '/' ? 1 : 0;
  bool resolving = true;
  while (pos <= raw.size()) {
    std::size_t next = raw.find('/', pos);
    if (next == std::string::npos) next = raw.size();
    const std::string component = raw.substr(pos, next - pos);
    if (!component.empty()) {
      if (!result.empty() && result.back() != '/') result.push_back('/');
      const std::string folder = result;
      std::string candidate = folder + component;
      if (resolving && component != "." && component != ".." && !exists(candidate)) {
        const std::string match = find_folded(folder.empty() ? "." : folder, component);
        if (match.empty()) resolving = false;
        else candidate = folder + match;
      }
      result = candidate;
    }
    if (next == raw.size()) {
      if (!raw.empty() && raw.back() == '/' && (result.empty() || result.back() != '/')) result.push_back('/');
      break;
    }
    pos = next + 1;
  }
  return result;
}
}  // namespace

std::string HostPath(const char* utf8_path) {
  struct stat info;
  HostLook look;
  return HostPathLooked(utf8_path, info, look);
}

std::string HostPath(std::u16string_view path) { return HostPath(Utf16ToUtf8(path).c_str()); }

std::string HostPath(std::u16string_view path, struct stat& info, HostLook& look) {
  return HostPathLooked(Utf16ToUtf8(path).c_str(), info, look);
}

std::u16string FromHostPath(std::string_view host) { return Utf8ToUtf16(host); }

std::u16string DisplayPath(std::u16string_view path) {
  std::u16string shown(path);
  for (char16_t& c : shown)
    if (c == u'\\') c = u'/';
  return shown;
}

namespace {

// '*' and '?' against a name, case folded, backtracking to the last '*'. With `keep_dots`
// neither wildcard may stand for a '.', so the name has no extension the pattern does not spell.
bool MatchesWildcardText(std::u16string_view pattern, std::u16string_view name, bool keep_dots) {
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    const bool wild_ok = !keep_dots || name[n] != u'.';
    if (p < pattern.size() && ((pattern[p] == u'?' && wild_ok) || (pattern[p] != u'?' && pattern[p] != u'*' &&
                                                                    FoldCase(pattern[p]) == FoldCase(name[n])))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos && (!keep_dots || name[resume] != u'.')) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*" || pattern == u"*") return true;
  if (MatchesWildcardText(pattern, name, false)) return true;
  // A pattern ending in '.' ("*.", "name.") also matches names without an extension, as on
  // Windows: the wildcards of the rest may then not stand for a '.'.
  if (pattern.size() > 1 && pattern.back() == u'.')
    return MatchesWildcardText(pattern.substr(0, pattern.size() - 1), name, true);
  return false;
}

}  // namespace platform

using platform::IsSeparator;
using platform::Length;

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat info;
  return ::stat(platform::HostPath(path).c_str(), &info) == 0;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat info;
  return ::stat(platform::HostPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

BOOL PathIsRelativeW(LPCWSTR path) {
  if (!path || !*path) return TRUE;
  if (IsSeparator(path[0])) return FALSE;
  return (path[1] == u':') ? FALSE : TRUE;
}

LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p)
    if ((IsSeparator(*p) || *p == u':') && p[1] && !IsSeparator(p[1])) name = p + 1;
  return const_cast<LPWSTR>(name);
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    if (IsSeparator(*p) || *p == u' ') dot = nullptr;
    else if (*p == u'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !*path) return FALSE;
  const std::size_t n = Length(path);
  std::size_t cut = std::u16string::npos;
  for (std::size_t i = 0; i < n; ++i)
    if (IsSeparator(path[i])) cut = i;
  if (cut == std::u16string::npos) {
    path[0] = 0;
    return TRUE;
  }
  if (cut == 0) {  // keep the root separator
    const BOOL removed = path[1] != 0;
    path[1] = 0;
    return removed;
  }
  if (cut == 2 && path[1] == u':') ++cut;  // "C:\"
  const BOOL removed = cut < n;
  path[cut] = 0;
  return removed;
}

LPWSTR PathAddBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  std::size_t n = Length(path);
  if (n > 0 && !IsSeparator(path[n - 1])) {
    const char16_t separator = platform::SeparatorOf(std::u16string_view(path, n));
    path[n++] = separator;
    path[n] = 0;
  }
  return path + n;
}

LPWSTR PathRemoveBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  std::size_t n = Length(path);
  if (n > 1 && IsSeparator(path[n - 1]) && !(n == 3 && path[1] == u':')) path[--n] = 0;
  return path + (n > 0 ? n - 1 : 0);
}

BOOL PathCanonicalizeW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return FALSE;
  std::u16string text(src);
  std::vector<std::u16string> parts;
  std::u16string root;
  std::size_t pos = 0;
  if (!text.empty() && IsSeparator(text[0])) root.push_back(text[0]), pos = 1;
  std::u16string part;
  char16_t separator = u'\\';
  auto flush = [&] {
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != u"." && !part.empty()) {
      parts.push_back(part);
    }
    part.clear();
  };
  for (; pos < text.size(); ++pos) {
    if (IsSeparator(text[pos])) separator = text[pos], flush();
    else part.push_back(text[pos]);
  }
  const bool trailing = !text.empty() && IsSeparator(text.back());
  flush();
  std::u16string result = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) result.push_back(separator);
    result += parts[i];
  }
  if (trailing && !parts.empty()) result.push_back(separator);
  if (result.empty()) result = u"\\";
  std::memcpy(dst, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

LPWSTR PathCombineW(LPWSTR dst, LPCWSTR dir, LPCWSTR file) {
  if (!dst || (!dir && !file)) return nullptr;
  std::u16string joined;
  if (file && *file && !PathIsRelativeW(file)) {
    joined = file;
  } else {
    joined = dir ? dir : u"";
    if (file && *file) {
      if (!joined.empty() && !IsSeparator(joined.back())) joined.push_back(platform::SeparatorOf(joined));
      joined += file;
    }
  }
  std::vector<WCHAR> temp(joined.size() + 2);
  PathCanonicalizeW(temp.data(), joined.c_str());
  lstrcpyW(dst, temp.data());
  return dst;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  while (IsSeparator(*more)) ++more;
  std::u16string joined(path);
  if (!joined.empty() && !IsSeparator(joined.back())) joined.push_back(platform::SeparatorOf(joined));
  joined += more;
  std::vector<WCHAR> temp(joined.size() + 2);
  PathCanonicalizeW(temp.data(), joined.c_str());
  lstrcpyW(path, temp.data());
  return TRUE;
}

BOOL PathAddExtensionW(LPWSTR path, LPCWSTR extension) {
  if (!path) return FALSE;
  if (*PathFindExtensionW(path)) return FALSE;
  lstrcatW(path, extension && *extension ? extension : u".exe");
  return TRUE;
}

void PathRemoveExtensionW(LPWSTR path) {
  if (path) *PathFindExtensionW(path) = 0;
}

BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension) {
  if (!path || !extension) return FALSE;
  PathRemoveExtensionW(path);
  lstrcatW(path, extension);
  return TRUE;
}

void PathStripPathW(LPWSTR path) {
  if (!path) return;
  const LPWSTR name = PathFindFileNameW(path);
  if (name != path) std::memmove(path, name, (Length(name) + 1) * sizeof(WCHAR));
}
