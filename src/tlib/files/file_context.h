// What the file services read from the rest of the program: the program folder, the current
// and the fallback language folders, and the texts of result codes. Tests replace the folders
// through tovrane::files::test.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace tovrane::files {

// The program folder with a trailing separator.
std::u16string ProgramFolder();
// The same, upper-cased, as the archive lookup compares paths.
std::u16string UpperProgramFolder();
// "lang_" + the current language's tag.
std::u16string CurrentLanguageFolder();
// "lang_en-US", or empty when that is the current language's folder.
std::u16string FallbackLanguageFolder();

// The log text of a result code, and the result of a C-runtime error number (the names of
// the foundation, kept here so that the file code reads them in one place).
std::string ResultText(HRESULT code);
HRESULT ResultFromErrno(int error);

// How much of path the folder covers (compared without regard to case, either separator
// matching either), or 0 when the path does not begin with it.
std::size_t FolderPrefixLength(std::u16string_view path, std::u16string_view folder);

// Upper-cases a name the way archive keys are upper-cased.
std::u16string UpperName(std::u16string_view name);

}  // namespace tovrane::files

namespace tovrane::files::test {
// Empty texts return to the real folders.
void SetProgramFolder(const std::u16string& folder);
void SetLanguageFolder(const std::u16string& folder);
}  // namespace tovrane::files::test
