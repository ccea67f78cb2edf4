// SaveFile and its direct, block and packed forms.
#include "tlib/files/save_file.h"

#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/zip.h"
#include "tlib/sys/log.h"

namespace {

constexpr DWORD kSequentialNormal = FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;

int RunWriter(const SaveWriter& writer, _CFile& file) {
  if (!writer) return 0;
  try {
    return writer(file);
  } catch (...) {
    return 0;
  }
}

void LogTemporaryName(const std::u16string& name) { LogPrintfW(u" + \"%s\"", platform::DisplayPath(name).c_str()); }

void LogWhenSwitchedOn(const char* text) {
  if (GetLogSwitch()) WriteLogA(CP_THREAD_ACP, text, true);
}

bool TargetExists(LPCWSTR target) { return GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES; }

// The target's folder, without a trailing separator.
std::u16string FolderOf(LPCWSTR target) {
  std::u16string folder(target, static_cast<std::size_t>(PathFindFileNameW(target) - target));
  folder.resize(folder.size() + 1, u'\0');
  if (folder.size() > 1) PathRemoveBackslashW(folder.data());
  folder.resize(platform::Length(folder.c_str()));
  return folder;
}

// The direct save, when it is allowed: only a target that does not exist yet is written in place.
int DirectSaveIfNew(LPCWSTR target, const SaveWriter& writer, bool write_through) {
  if (TargetExists(target)) return 0;
  const int saved = SaveFileNoTmp(target, writer, write_through);
  if (!saved) DeleteFileW(target);  // nothing was there before: leave nothing half-written
  return saved;
}

// A new empty temporary file in the target's folder; false when none can be made.
bool MakeTemporaryBeside(LPCWSTR target, std::u16string& temporary) {
  temporary.assign(32768, u'\0');
  if (GetTempFileNameW(FolderOf(target).c_str(), u"HLV", 0, temporary.data()) == 0) return false;
  temporary.resize(platform::Length(temporary.c_str()));
  return true;
}

// The complete temporary file replaces the target in one move; a failed move leaves the target
// as it was and the temporary file goes. 1 or 0, the move's error kept as the last error.
int MoveIntoPlace(const std::u16string& temporary, LPCWSTR target, bool write_through, const char* caller) {
  const DWORD move_flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | (write_through ? MOVEFILE_WRITE_THROUGH : 0);
  if (MoveFileExW(temporary.c_str(), target, move_flags)) return 1;
  const DWORD error = GetLastError();
  LogPrintfA("%s:MoveFileEx: error. %lu", caller, error);
  LogTemporaryName(temporary);
  DeleteFileW(temporary.c_str());
  SetLastError(error);
  return 0;
}

}  // namespace

int StandardWriter::operator()(_CFile& file) const {
  if (data == nullptr) return 1;
  if (file.write(data, count, nullptr)) return 1;
  LogPrintfA("StandardWriter:_CFile::write: error. %lu", file.last_error());
  return 0;
}

int SaveFile(LPCWSTR target, const SaveWriter& writer, bool write_through) {
  if (!writer) {
    LogWhenSwitchedOn("SaveFile:writer: error. --");
    return 0;
  }
  std::u16string temporary;
  if (!MakeTemporaryBeside(target, temporary)) return DirectSaveIfNew(target, writer, write_through);

  _CFile file;
  if (!file.open(temporary.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, kSequentialNormal)) {
    LogPrintfA("SaveFile:_CFile::open: error. %lu", file.last_error());
    LogTemporaryName(temporary);
    DeleteFileW(temporary.c_str());
    return DirectSaveIfNew(target, writer, write_through);
  }
  const int written = RunWriter(writer, file);
  file.close(write_through);
  if (!written) {
    LogWhenSwitchedOn("SaveFile:writer: error. --");
    LogTemporaryName(temporary);
    DeleteFileW(temporary.c_str());
    return 0;
  }
  return MoveIntoPlace(temporary, target, write_through, "SaveFile");
}

int SaveCopyOfFile(LPCWSTR target, LPCWSTR source, bool write_through) {
  std::u16string temporary;
  if (!MakeTemporaryBeside(target, temporary)) {
    // No temporary file: only a target that does not exist yet is written directly.
    if (TargetExists(target)) {
      SetLastError(ERROR_FILE_EXISTS);
      return 0;
    }
    if (CopyFileW(source, target, TRUE)) return 1;
    const DWORD error = GetLastError();
    DeleteFileW(target);  // nothing was there before: leave nothing half-written
    SetLastError(error);
    return 0;
  }
  if (!CopyFileW(source, temporary.c_str(), FALSE)) {
    const DWORD error = GetLastError();
    LogPrintfA("SaveCopyOfFile:CopyFile: error. %lu", error);
    LogTemporaryName(temporary);
    DeleteFileW(temporary.c_str());
    SetLastError(error);
    return 0;
  }
  return MoveIntoPlace(temporary, target, write_through, "SaveCopyOfFile");
}

int SaveFileNoTmp(LPCWSTR target, const SaveWriter& writer, bool write_through) {
  _CFile file;
  if (!file.open(target, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, kSequentialNormal)) {
    LogPrintfA("SaveFileNoTmp:_CFile::open: error. %lu", file.last_error());
    return 0;
  }
  const int written = RunWriter(writer, file);
  file.close(write_through);
  if (!written) {
    LogWhenSwitchedOn("SaveFileNoTmp:writer: error. --");
    return 0;
  }
  return 1;
}

int SaveBufferToFile(LPCWSTR target, const void* data, DWORD count, bool write_through) {
  return SaveFile(target, StandardWriter{data, count}, write_through);
}

int SaveZippedFile(LPCWSTR target, const void* data, DWORD count, bool write_through) {
  DWORD total = 0;
  BYTE* const packed = ByteToZip(-1, data, count, &total);
  if (packed == nullptr) {
    LogWhenSwitchedOn("SaveZippedFile:ByteToZip: error. --");
    return 0;
  }
  const int saved = SaveFile(target, StandardWriter{packed, total}, write_through);
  if (!saved) LogWhenSwitchedOn("SaveZippedFile:SaveFile: error. --");
  LocalFree(packed);
  return saved;
}
