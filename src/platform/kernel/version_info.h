// The program's version resource: the fixed part as Windows lays it out, and the calls that
// read it. The block is compiled into the program from the build's project version; tests
// may replace or remove it.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x3F;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_APP = 1;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// Only the program's own file has a version block; other files answer
// ERROR_RESOURCE_TYPE_NOT_FOUND (ERROR_FILE_NOT_FOUND when they do not exist).
DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, void* data);
// "\" gives the VS_FIXEDFILEINFO (length in bytes), "\VarFileInfo\Translation" the
// {language, code page} word pairs (length in bytes), "\StringFileInfo\llllcccc\Name" the
// text (length in characters, terminator included). Keys compare case-insensitively.
BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** value, UINT* length);

namespace platform {
// The contents of a version resource: four 16-bit numbers (major, minor, build, revision)
// used for both the file and the product version, the translations as {language, code page}
// and the strings of each translation.
struct VersionString {
  std::u16string name, value;
};
struct VersionTranslation {
  WORD language, code_page;
  std::vector<VersionString> strings;
};
struct VersionResource {
  WORD version[4];
  std::vector<VersionTranslation> translations;
};
// The record compiled into the program.
const VersionResource& BuiltInVersionResource();

namespace test {
// Replaces the program's version resource with a copy of record; null removes it.
void SetVersionResource(const VersionResource* record);
// Back to the compiled-in record.
void RestoreVersionResource();
}  // namespace test
}  // namespace platform
