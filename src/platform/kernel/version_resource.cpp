// The version resource calls over a record compiled into the program. The block handed to
// callers is our own flat layout (they only reach it through VerQueryValueW):
//   0 total size, 4 reserved, 8 VS_FIXEDFILEINFO, 60 translation count n, 64 n words,
//   then the string count and per string {key units, value units, key, value}, each entry
//   padded to 4 bytes. Keys are the full query paths; units include the terminators.
#include "platform/kernel/version_info.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/kernel/strings.h"

#ifndef ZERIN_VERSION_MAJOR
// Only the major number is tested, so a build defines all three numbers or none; with none the
// version is 0.0.0.0.
#define ZERIN_VERSION_MAJOR 0
#define ZERIN_VERSION_MINOR 0
#define ZERIN_VERSION_PATCH 0
#endif
#ifndef ZERIN_PRODUCT_NAME
#define ZERIN_PRODUCT_NAME "zerin"
#endif

namespace platform {
namespace {

// The writer (BuildBlock) and the readers (FindString, VerQueryValueW) share these offsets, so a
// layout change must reach all of them. The fixed part is 52 bytes, which puts the translation
// count at 8 + 52 = 60.
constexpr std::size_t kFixedOffset = 8;
constexpr std::size_t kTranslationCountOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);

// Widens char by char, which is right only for 7-bit text.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

VersionResource MakeBuiltIn() {
  const std::u16string product = Ascii(ZERIN_PRODUCT_NAME);
  // The braces reject narrowing, so a version number above 65535 fails to compile instead of
  // wrapping.
  VersionResource record{{ZERIN_VERSION_MAJOR, ZERIN_VERSION_MINOR, ZERIN_VERSION_PATCH, 0}, {}};
  record.translations.push_back({0x0409, 0x04B0,
                                 {{u"ProductName", product},
                                  {u"CompanyName", u"HalvicorWorks"},
                                  {u"FileDescription", product},
                                  {u"CopyrightYear", u"2026"},
                                  {u"LegalCopyright", u"Copyright (C) 2026 HalvicorWorks"},
                                  {u"VersionSuffix", u""}}});
  return record;
}

// Overwrites four bytes that must already exist; it never grows the block. The copy avoids any
// need for an aligned address.
void Put32(std::vector<BYTE>& block, std::size_t offset, DWORD value) { std::memcpy(&block[offset], &value, 4); }
DWORD Get32(const BYTE* block, std::size_t offset) {
  DWORD value;
  std::memcpy(&value, block + offset, 4);
  return value;
}
// Rounds up to a multiple of 4: 61 becomes 64, and 64 stays.
void Pad4(std::vector<BYTE>& block) { block.resize((block.size() + 3) & ~std::size_t{3}, 0); }
void AppendUnits(std::vector<BYTE>& block, const std::u16string& text) {
  const std::size_t at = block.size();
  // The extra unit is left zero by the resize and becomes the terminator, so empty text still
  // takes two bytes.
  block.resize(at + (text.size() + 1) * 2, 0);
  std::memcpy(&block[at], text.data(), text.size() * 2);
}

// Fills from the right and keeps leading zeros: 0x0409 gives 0409. The digits are lower case,
// which queries need not match because SameKey ignores ASCII case.
std::u16string Hex4(WORD value) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string text(4, u'0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
  return text;
}

// Lays the record out front to back, growing the block as it goes. Every part before the strings
// is a multiple of 4 bytes and each string entry is padded, so each entry header starts on a
// 4-byte boundary, where FindString looks for it.
std::vector<BYTE> BuildBlock(const VersionResource& record) {
  std::vector<BYTE> block(kTranslationCountOffset + 4, 0);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = fixed.dwProductVersionMS = (DWORD{record.version[0]} << 16) | record.version[1];
  fixed.dwFileVersionLS = fixed.dwProductVersionLS = (DWORD{record.version[2]} << 16) | record.version[3];
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  fixed.dwFileType = VFT_APP;
  std::memcpy(&block[kFixedOffset], &fixed, sizeof fixed);
  Put32(block, kTranslationCountOffset, static_cast<DWORD>(record.translations.size()));
  DWORD strings = 0;
  for (const VersionTranslation& translation : record.translations) {
    block.resize(block.size() + 4);
    // Language goes in the low half so that, on a little-endian host, callers reading word pairs
    // meet it before the code page.
    Put32(block, block.size() - 4, DWORD{translation.language} | (DWORD{translation.code_page} << 16));
    strings += static_cast<DWORD>(translation.strings.size());
  }
  block.resize(block.size() + 4);
  Put32(block, block.size() - 4, strings);
  for (const VersionTranslation& translation : record.translations) {
    const std::u16string prefix =
        u"\\StringFileInfo\\" + Hex4(translation.language) + Hex4(translation.code_page) + u"\\";
    for (const VersionString& string : translation.strings) {
      const std::u16string key = prefix + string.name;
      const std::size_t at = block.size();
      block.resize(at + 8);
      Put32(block, at, static_cast<DWORD>(key.size() + 1));
      Put32(block, at + 4, static_cast<DWORD>(string.value.size() + 1));
      AppendUnits(block, key);
      AppendUnits(block, string.value);
      Pad4(block);
    }
  }
  // Written last because the size is known only now; readers use it as their bound.
  Put32(block, 0, static_cast<DWORD>(block.size()));
  return block;
}

// The lock guards both fields. removed wins over replacement, and with neither set the built-in
// record is used.
struct ResourceState {
  std::mutex lock;
  std::optional<VersionResource> replacement;
  bool removed = false;
};
ResourceState& State() {
  static ResourceState state;
  return state;
}

// The block of the program's file, or nothing (last error set) for any other file.
std::optional<std::vector<BYTE>> BlockOf(LPCWSTR file) {
  if (file == nullptr || *file == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  WCHAR own[32768];
  GetModuleFileNameW(nullptr, own, 32768);
  // The whole path is compared, ignoring case, so a caller must pass the program's path as
  // GetModuleFileNameW reports it.
  if (lstrcmpiW(own, file) != 0) {
    SetLastError(GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND
                                                                      : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  ResourceState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  if (state.removed) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  // Built while the lock is held, since the replacement is read in place and a test could
  // otherwise swap it midway.
  return BuildBlock(state.replacement ? *state.replacement : BuiltInVersionResource());
}

// Folds only A to Z; other letters must match exactly.
bool SameKey(const char16_t* a, std::size_t a_units, const std::u16string& b) {
  if (a_units != b.size()) return false;
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (std::size_t i = 0; i < a_units; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The text entry named key: its value and the value's units, terminator included.
bool FindString(const BYTE* block, const std::u16string& key, void** value, UINT* length) {
  const DWORD total = Get32(block, 0);
  std::size_t at = kTranslationCountOffset + 4 + std::size_t{Get32(block, kTranslationCountOffset)} * 4;
  if (at + 4 > total) return false;
  const DWORD count = Get32(block, at);
  at += 4;
  for (DWORD i = 0; i < count && at + 8 <= total; ++i) {
    const std::size_t key_units = Get32(block, at), value_units = Get32(block, at + 4);
    const std::size_t key_at = at + 8, value_at = key_at + key_units * 2;
    const std::size_t end = value_at + value_units * 2;
    // Both counts include a terminator, so zero is never valid, and key_units - 1 below would wrap
    // around.
    if (key_units == 0 || value_units == 0 || end > total) return false;
    if (SameKey(reinterpret_cast<const char16_t*>(block + key_at), key_units - 1, key)) {
      *value = const_cast<BYTE*>(block + value_at);
      *length = static_cast<UINT>(value_units);
      return true;
    }
    // The same rounding as Pad4; the two must stay in step or the next header is read from the
    // wrong place.
    at = (end + 3) & ~std::size_t{3};
  }
  return false;
}

}  // namespace

const VersionResource& BuiltInVersionResource() {
  static const VersionResource record = MakeBuiltIn();
  return record;
}

namespace test {
// Holds a copy, so the caller's record may go away afterwards. Blocks already handed out do not
// change.
void SetVersionResource(const VersionResource* record) {
  ResourceState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.removed = record == nullptr;
  if (record) state.replacement = *record;
  else state.replacement.reset();
}
void RestoreVersionResource() {
  ResourceState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.removed = false;
  state.replacement.reset();
}
}  // namespace test
}  // namespace platform

// Zero means failure, with the last error set by BlockOf. The block is built anew on each call, so
// the size holds only while the record stays the same.
DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle) {
  if (handle) *handle = 0;
  const auto block = platform::BlockOf(file);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, void* data) {
  // At least 64 bytes are required, so that the fixed part and the translation count are present;
  // VerQueryValueW reads both without a bounds check.
  if (data == nullptr || size < platform::kTranslationCountOffset + 4) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto block = platform::BlockOf(file);
  if (!block) return FALSE;
  // A short buffer keeps what fits; the recorded size then stops the readers at its end.
  const std::size_t copied = std::min<std::size_t>(size, block->size());
  platform::Put32(*block, 0, static_cast<DWORD>(copied));
  std::memcpy(data, block->data(), copied);
  return TRUE;
}

// Hands out pointers into the caller's block, which must outlive them. A failed query returns
// FALSE without setting the last error here.
BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** value, UINT* length) {
  if (block == nullptr || sub_block == nullptr || value == nullptr || length == nullptr) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(block);
  const std::u16string key(sub_block);
  if (key.empty() || key == u"\\") {
    *value = const_cast<BYTE*>(bytes + platform::kFixedOffset);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (platform::SameKey(key.data(), key.size(), u"\\VarFileInfo\\Translation")) {
    const DWORD count = platform::Get32(bytes, platform::kTranslationCountOffset);
    // The count comes from the full record, so a shortened buffer may not hold all the pairs; then
    // the query fails instead of returning part of them.
    if (count == 0 || platform::kTranslationCountOffset + 4 + std::size_t{count} * 4 > platform::Get32(bytes, 0))
      return FALSE;
    *value = const_cast<BYTE*>(bytes + platform::kTranslationCountOffset + 4);
    *length = count * 4;
    return TRUE;
  }
  return platform::FindString(bytes, key, value, length) ? TRUE : FALSE;
}
