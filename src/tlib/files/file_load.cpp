// The existence test, FindFileInfo and the whole-file loaders.
#include "tlib/files/file_load.h"

#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/archive.h"
#include "tlib/files/cfile.h"
#include "tlib/files/file_context.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace {

// Finds a file on disk first and in the archives second, and loads it whole into one LocalAlloc
// block. The public calls pass their path through LocalizePath, then FileExists joins a relative
// path to the program folder and tests the disk before it asks the archive index. LoadFile uses
// the in-archive flag from that test to choose its reader: the full path stored in the FileInfo
// for a loose file, or the joined path built again for an archive entry.
bool IsUncPath(LPCWSTR path) { return platform::IsSeparator(path[0]) && platform::IsSeparator(path[1]); }

// "data\a.dat" gains the program folder in front; a path with a drive or two leading separators is
// returned as it is.
std::u16string JoinedToProgramFolder(LPCWSTR path) {
  if (IsUncPath(path) || !PathIsRelativeW(path)) return path;
  return tovrane::files::ProgramFolder() + path;
}

// Also matches "..\" and "../", since both contain the shorter form.
bool HasDotSeparator(const std::u16string& path) {
  return path.find(u".\\") != std::u16string::npos || path.find(u"./") != std::u16string::npos;
}

// The archive lookup gets a path with its dot parts resolved, while the disk calls resolve them by
// themselves. When the call fails, the path is used as given.
std::u16string Canonical(const std::u16string& path) {
  if (!HasDotSeparator(path)) return path;
  std::u16string canonical(33028, u'\0');
  if (!PathCanonicalizeW(canonical.data(), path.c_str())) return path;
  canonical.resize(platform::Length(canonical.c_str()));
  return canonical;
}

// A path naming one file: no wildcards, and no ending that FindFirstFileW reads as a pattern of
// its own (a separator, a dot).
bool NamesOneFile(const std::u16string& path) {
  return !path.empty() && path.find_first_of(u"*?") == std::u16string::npos && !platform::IsSeparator(path.back()) &&
         path.back() != u'.';
}

// Its size and time, read where the file is opened, without listing its folder.
bool AttributesOnDisk(const std::u16string& path, FileInfo& info) {
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return false;
  info.name = path;
  // The cast comes before the shift, because shifting the 32-bit high half by 32 would be
  // undefined. High 1 and low 5 give 4294967301.
  info.size = (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
  info.last_write = attributes.ftLastWriteTime;
  return true;
}

bool FindOnDisk(const std::u16string& path, FileInfo* info) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  // Only the first match matters, so the search handle is closed before the record is filled.
  FindClose(search);
  if (info) {
    info->name = path;
    info->size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    info->last_write = found.ftLastWriteTime;
  }
  return true;
}

// A caller that wants no record gets the cheaper attribute test, and there a directory does not
// count as a file.
bool OnDisk(const std::u16string& path, FileInfo* info) {
  if (info) return NamesOneFile(path) ? AttributesOnDisk(path, *info) : FindOnDisk(path, info);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // Only these two errors prove that the file is absent. Others, such as the one a wildcard path
  // raises, leave the question open, so a folder search decides.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  return FindOnDisk(path, nullptr);
}

void LogWithPath(const WCHAR* message, LPCWSTR path) { 
  LogPrintfW(u"%s \"%s\"", message, path ? platform::DisplayPath(path).c_str() : u"(NULL)");
}

}  // namespace

namespace tovrane::files {

bool FileExists(LPCWSTR path, FileInfo* info, DWORD* in_archive, bool search_archives) {
  if (path == nullptr || path[0] == 0) return false;
  const std::u16string joined = JoinedToProgramFolder(path);
  if (OnDisk(joined, info)) {
    if (in_archive) *in_archive = 0;
    return true;
  }
  if (!search_archives) return false;
  // Set before the lookup, so the flag is 1 even when the archives do not hold the file either.
  if (in_archive) *in_archive = 1;
  return FindArchiveEntry(info, Canonical(joined).c_str());
}

}  // namespace tovrane::files

// The probe carries the caller's own output pointers into LocalizePath. When it reports a file
// found on the way, the second search is skipped.
bool FindFileInfo(LPCWSTR path, FileInfo* info, DWORD* in_archive) {
  LocalizeProbe probe;
  probe.info = info;
  probe.in_archive = in_archive;
  const LocalizedPath resolved = LocalizePath(path, &probe);
  if (probe.found_while_probing) return true;
  return tovrane::files::FileExists(resolved.c_str(), info, in_archive, true);
}

bool FindFileInfoA(LPCSTR path, FileInfo* info) {
  if (path == nullptr) return false;
  // A length of -1 makes the count include the terminator, so a valid empty text still gives 1 and
  // only a failed conversion gives 0.
  const int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (units <= 0) return false;
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), units);
  return FindFileInfo(wide.c_str(), info, nullptr);
}

FileInfoA ToFileInfoA(const FileInfo& info) {
  return {TRANS_CODE::WstringToCodePageString(info.name, CP_ACP, false), info.size, info.last_write};
}

// A missing file is logged and leaves out_size untouched; after a read attempt out_size holds the
// bytes read, even if the result is null.
BYTE* LoadFile(const LocalizedPath& path, DWORD* out_size, DWORD max_size) {
  FileInfo info;
  DWORD in_archive = 0;
  if (!tovrane::files::FileExists(path.c_str(), &info, &in_archive, true)) {
    LogWithPath(u"File not found.", path.c_str());
    return nullptr;
  }
  // The data and its four zero bytes must be countable in 32 bits: 0xFFFFFFFB + 4 is 0xFFFFFFFF,
  // the largest count.
  if (info.size > 0xFFFFFFFBull && (max_size == 0 || max_size > 0xFFFFFFFBu)) return nullptr;
  DWORD size = static_cast<DWORD>(info.size);
  if (max_size != 0 && max_size < size) size = max_size;
  BYTE* const block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(size) + 4));
  if (block == nullptr) return nullptr;
  for (int i = 0; i < 4; ++i) block[size + i] = 0;

  DWORD read = 0;
  bool loaded = false;
  if (in_archive == 0) {
    _CFile file;
    // info.name is the joined path that was tested, so the file opened is the one that was found.
    if (file.open(info.name.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL)) {
      loaded = ReadFile(file.handle(), block, size, &read, nullptr) != 0;
      file.close(false);
    }
  } else {
    // For an archive entry info.name lacks the folders, so the full path is built again in the
    // form FileExists looked up.
    loaded = ReadArchiveFile(Canonical(JoinedToProgramFolder(path.c_str())).c_str(), block, size, &read) != 0;
  }
  if (out_size) *out_size = read;
  if (!loaded) {
    LocalFree(block);
    return nullptr;
  }
  // The read may stop short of size, so the zero bytes go directly after the data that arrived.
  // They stay inside the block because read is at most size.
  block[read] = block[read + 1] = block[read + 2] = block[read + 3] = 0;
  return block;
}

BYTE* LoadDataFile(LPCWSTR path, DWORD* out_size, DWORD max_size) {
  return LoadFile(LocalizePath(path, nullptr), out_size, max_size);
}
