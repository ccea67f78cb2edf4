// Resolving the language marker of a path: the current language's folder, no folder, or the
// "lang_en-US" folder, whichever exists first as a loose file; and the search of scripts'
// _is_exist for a file in any of those places.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/files/file_info.h"

// Filled by the probing of LocalizePath when given.
struct LocalizeProbe {
  FileInfo* info = nullptr;
  DWORD* in_archive = nullptr;
  BYTE marker_present = 0;
  BYTE found_while_probing = 0;
};

// A resolved path; null when there was nothing to resolve.
class LocalizedPath {
 public:
  LocalizedPath() = default;
  // Resolves the marker without probing.
  explicit LocalizedPath(LPCWSTR path);
  static LocalizedPath Of(std::u16string path) {
    LocalizedPath result;
    result.path_ = std::move(path);
    result.null_ = false;
    return result;
  }

  bool is_null() const { return null_; }
  const std::u16string& text() const { return path_; }
  // The path, or null.
  LPCWSTR c_str() const { return null_ ? nullptr : path_.c_str(); }

 private:
  std::u16string path_;
  bool null_ = true;
};

// Without a path, the holder's text is resolved (and its ownership passes to the result).
LocalizedPath LocalizePath(LPCWSTR path, LocalizeProbe* probe, std::u16string* holder = nullptr);

// 0: an existing file was found and its full path written; 1: the path was written back
// unchanged. E_INVALIDARG, STRSAFE_E_INSUFFICIENT_BUFFER, or the range error when the
// output is too small (output emptied).
HRESULT FindLocalizedFile(WCHAR* out, std::size_t size, LPCWSTR path);
