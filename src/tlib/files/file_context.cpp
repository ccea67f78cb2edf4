// The program folder and language folders seen by the file services, with the test overrides.
#include "tlib/files/file_context.h"

#include <mutex>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "tlib/localize.h"

namespace tovrane::files {
namespace {

std::mutex override_lock;
std::u16string program_override;
std::u16string language_override;

const std::u16string& RealProgramFolder() {
  static const std::u16string folder = INTERNATIONAL::ProgramFolder();
  return folder;
}

}  // namespace

std::u16string ProgramFolder() {
  const std::lock_guard<std::mutex> hold(override_lock);
  return program_override.empty() ? RealProgramFolder() : program_override;
}

std::u16string UpperProgramFolder() { return UpperName(ProgramFolder()); }

std::u16string CurrentLanguageFolder() {
  {
    const std::lock_guard<std::mutex> hold(override_lock);
    if (!language_override.empty()) return language_override;
  }
  return get_localize_info().folder;
}

std::u16string FallbackLanguageFolder() {
  static const std::u16string english = u"lang_en-US";
  return platform::EqualsFolded(CurrentLanguageFolder(), english) ? std::u16string() : english;
}

std::string ResultText(HRESULT code) {
  switch (code) {
    case S_OK: return "S_OK";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    default: break;
  }
  return code > 0 ? "Success" : platform::Format("Error (0x%08x)", static_cast<unsigned>(code));
}

HRESULT ResultFromErrno(int error) {
  switch (error) {
    case 0: return S_OK;
    case 22: return E_INVALIDARG;
    case 34: return HRESULT_FROM_WIN32(534);
    case 12: return HRESULT_FROM_WIN32(14);
    default: return E_FAIL;
  }
}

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
