// What the file services tell about one loose file or archive entry.
#pragma once

#include <string>

#include "platform/kernel/types.h"

// For a loose file the name is the full path that was tested; for an archive entry the
// upper-cased name of the entry alone, without its folders.
struct FileInfo {
  std::u16string name;
  ULONGLONG size = 0;
  FILETIME last_write{};
};

// The same record with the name in the system's ANSI code page.
struct FileInfoA {
  std::string name;
  ULONGLONG size = 0;
  FILETIME last_write{};
};
FileInfoA ToFileInfoA(const FileInfo& info);
