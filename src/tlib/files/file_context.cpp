// The program folder and language folders seen by the file services, with the test overrides.
#include "tlib/files/file_context.h"

#include <mutex>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "tlib/language/localize.h"
#include "tlib/sys/result_codes.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::files {
namespace {

// Answers which folders the file services work in. Each getter looks at a test override first and
// falls back to the real program folder or the localisation info when that override is empty. The
// two override strings are shared state: setters and getters touch them only under override_lock,
// and the getters return copies, so no caller holds a reference that a later setter could change.
std::mutex override_lock;
std::u16string program_override;
std::u16string language_override;

}  // namespace

std::u16string ProgramFolder() {
  const std::lock_guard<std::mutex> hold(override_lock);
  return program_override.empty() ? std::u16string(GetProgramFolder()) : program_override;
}

std::u16string UpperProgramFolder() { return UpperName(ProgramFolder()); }

// The inner block ends the lock before get_localize_info is called, so the lock covers only the
// override.
std::u16string CurrentLanguageFolder() {
  {
    const std::lock_guard<std::mutex> hold(override_lock);
    if (!language_override.empty()) return language_override;
  }
  return get_localize_info().folder;
}

// With lang_ja-JP current this gives lang_en-US; with LANG_EN-us current it gives an empty text,
// as the comparison ignores case.
std::u16string FallbackLanguageFolder() {
  static const std::u16string english = u"lang_en-US";
  return platform::EqualsFolded(CurrentLanguageFolder(), english) ? std::u16string() : english;
}

std::string ResultText(HRESULT code) { return GetHResultText(code); }

HRESULT ResultFromErrno(int error) { return HResultFromErrno(error); }

// Compares unit by unit, so "C:/Game/a.dat" against "c:\game\" gives 8. The folder needs its
// trailing separator: "c:\game" would also cover "c:\gamedata".
std::size_t FolderPrefixLength(std::u16string_view path, std::u16string_view folder) {
  if (folder.empty() || path.size() < folder.size()) return 0;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const char16_t a = path[i], b = folder[i];
    if (platform::IsSeparator(a) && platform::IsSeparator(b)) continue;
    if (platform::FoldCase(a) != platform::FoldCase(b)) return 0;
  }
  return folder.size();
}

std::u16string UpperName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& unit : upper) unit = platform::ToUpper(unit);
  return upper;
}

}  // namespace tovrane::files

namespace tovrane::files::test {
void SetProgramFolder(const std::u16string& folder) {
  const std::lock_guard<std::mutex> hold(override_lock);
  program_override = folder;
}
void SetLanguageFolder(const std::u16string& folder) {
  const std::lock_guard<std::mutex> hold(override_lock);
  language_override = folder;
}
}  // namespace tovrane::files::test
