// File names by kind: a caller names a file by a kind and the printf arguments of that
// kind's pattern; the tables turn the pair into a full path under the program folder or a
// per-user base folder. Localised kinds carry the language marker, resolved later by
// LocalizePath. A kind may fall back to another when no file of the first exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

inline constexpr const WCHAR* LanguageMarker = u"@LOCALIZAE_POINT@|\\";
inline constexpr std::size_t LanguageMarkerLength = 19;
// A kind that is not in the table.
inline constexpr HRESULT FileKindNotFound = static_cast<HRESULT>(0x8007054Fu);

struct FileNameRow {
  std::int32_t kind;                 // negative ends the table
  const WCHAR* localise_prefix;      // null: not localised
  const WCHAR* pattern;
  const WCHAR* default_extension;    // or null
  std::int32_t fallback;             // -1: none
};

// Base folders: 1 the per-user folder, 2 the temporary folder, 3 the save-source folder.
struct UserFileNameRow {
  std::int32_t kind;
  std::uint32_t base_folder;
  const WCHAR* pattern;
  const WCHAR* default_extension;
  std::int32_t fallback;
};

extern const FileNameRow ResourceFileNames[];
// The resource kind of script files ("script\%s" with ".scb", localised).
inline constexpr int ScriptFileKind = 6;
// Sound effects ("sound\%s", ".ogg" then ".wav") and voices ("voice\%s", likewise).
inline constexpr int SoundFileKind = 8;
inline constexpr int VoiceFileKind = 10;
extern const UserFileNameRow UserFileNames[];

// Builds both kind maps and stores the per-user and save-source sub-folders (each below the
// Documents folder).
void InitFileSystem(LPCWSTR user_subfolder, LPCWSTR save_source_subfolder);
void SetSaveSourceFolder(LPCWSTR subfolder);

// The path in a work buffer; empty for an unknown kind or a failed build (which is logged).
LPCWSTR CreateFileName(const FileNameRow* table, int kind, ...);
// 0, FileKindNotFound (not logged), or the logged error of the build with the output emptied.
HRESULT CreateFileNameTo(WCHAR* out, std::size_t size, const FileNameRow* table, int kind, ...);
LPCWSTR CreateUserFileName(const UserFileNameRow* table, int kind, ...);
HRESULT CreateUserFileNameTo(WCHAR* out, std::size_t size, const UserFileNameRow* table, int kind, ...);

// The log's path ("zerin_1.log" in the per-user folder), built into the log's path buffer once.
LPCWSTR GetLogFilePath();

// Narrow names for the "%s" arguments: into the caller's 514-unit buffer, or a work buffer.
LPCWSTR MultiByteToWideFixed(UINT code_page, WCHAR* out, const char* text);
LPCWSTR MultiByteToWideAlloc(UINT code_page, const char* text);
