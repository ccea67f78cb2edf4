// LocalizePath and FindLocalizedFile.
#include "tlib/files/localized_path.h"

#include <algorithm>
#include <vector>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace {

// Finds the file that suits the current language, trying the current language's folder, then no
// folder, then the fallback folder. LocalizePath puts each choice in place of a marker in the
// path, while FindLocalizedFile takes a path without a marker and inserts folder names below the
// program folder. Both ask for the folder names anew on each call and keep nothing between calls.
// FindLocalizedFile hands its answers back through WriteOut, which guards the caller's buffer.
constexpr std::size_t kScratchUnits = 32768;
const std::u16string_view kMarker(LanguageMarker, LanguageMarkerLength);

std::u16string Candidate(std::u16string_view prefix, const std::u16string& folder, std::u16string_view suffix) {
  std::u16string path;
  path.reserve(prefix.size() + folder.size() + suffix.size() + 2);
  path.append(prefix);
  if (!folder.empty()) {
    path.append(folder);
    path += u'\\';
  }
  path.append(suffix);
  return path;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view start) {
  return text.size() >= start.size() && platform::EqualsFolded(text.substr(0, start.size()), start);
}

// Whether the relative path already names a language folder: at its start or between separators.
bool NamesLanguageFolder(std::u16string_view relative, const std::u16string& folder) {
  for (std::size_t at = 0; at <= relative.size(); ++at) {
    if (at > 0 && !platform::IsSeparator(relative[at - 1])) continue;
    const std::u16string_view rest = relative.substr(at);
    // A separator must follow the name, so with the folder "lang_en-US" the path
    // "ui\lang_en-US\a.txt" matches at position 3, but "lang_en-USx\a.txt" and a path that ends in
    // the bare name do not.
    if (StartsWithFolded(rest, folder) && rest.size() > folder.size() && platform::IsSeparator(rest[folder.size()]))
      return true;
  }
  return false;
}

HRESULT WriteOut(WCHAR* out, std::size_t size, const std::u16string& path, HRESULT result) {
  // The terminator needs a unit of its own, so a path of 10 units needs a size of 11. Emptying the
  // output writes out[0], so callers must rule out a size of 0 first.
  if (path.size() >= size) {
    out[0] = 0;
    return tovrane::files::ResultFromErrno(34);
  }
  std::copy(path.begin(), path.end(), out);
  out[path.size()] = 0;
  return result;
}

}  // namespace

// Passing no probe only drops the reporting; the candidates are still tested for existence.
LocalizedPath::LocalizedPath(LPCWSTR path) : LocalizedPath(LocalizePath(path, nullptr)) {}

LocalizedPath LocalizePath(LPCWSTR path, LocalizeProbe* probe, std::u16string* holder) {
  // A given path wins and leaves the holder untouched; otherwise the holder's text is moved out.
  std::u16string text = path ? std::u16string(path) : holder ? std::move(*holder) : std::u16string();
  if (probe) probe->marker_present = probe->found_while_probing = 0;
  // Only a null path with no held text gives a null result; an empty but non-null path gives an
  // empty, non-null one.
  if (path == nullptr && text.empty()) return LocalizedPath();
  const std::size_t at = text.find(kMarker);
  if (at == std::u16string::npos) return LocalizedPath::Of(std::move(text));
  // The prefix and suffix are views into text, so text must stay unchanged until the last
  // Candidate call.
  const std::u16string_view whole(text);
  const std::u16string_view prefix = whole.substr(0, at), suffix = whole.substr(at + kMarker.size());
  if (probe) probe->marker_present = 1;
  const std::u16string folders[3] = {tovrane::files::CurrentLanguageFolder(), std::u16string(),
                                     tovrane::files::FallbackLanguageFolder()};
  for (int i = 0; i < 3; ++i) {
    // Without a fallback folder the third candidate would repeat the second.
    if (i == 2 && folders[2].empty()) break;
    std::u16string candidate = Candidate(prefix, folders[i], suffix);
    if (tovrane::files::FileExists(candidate.c_str(), probe ? probe->info : nullptr, probe ? probe->in_archive : nullptr,
                                   false)) {
      if (probe) probe->found_while_probing = 1;
      return LocalizedPath::Of(std::move(candidate));
    }
  }
  // When no candidate exists the caller still gets a usable name, the one without a folder, and
  // found_while_probing stays 0.
  return LocalizedPath::Of(Candidate(prefix, std::u16string(), suffix));
}

HRESULT FindLocalizedFile(WCHAR* out, std::size_t size, LPCWSTR path) {
  if (out == nullptr || path == nullptr) return E_INVALIDARG;
  if (size == 0) return STRSAFE_E_INSUFFICIENT_BUFFER;
  const std::u16string program = tovrane::files::ProgramFolder();
  std::u16string absolute;
  std::u16string_view relative;
  if (PathIsRelativeW(path)) {
    // The strings are joined without a separator, so this relies on the program folder ending in
    // one.
    absolute = program + path;
  } else {
    absolute = path;
    // A path outside the program folder has no place for a language folder, so it goes back as it
    // came.
    if (tovrane::files::FolderPrefixLength(absolute, program) == 0) return WriteOut(out, size, absolute, 1);
  }
  if (absolute.size() >= kScratchUnits) return STRSAFE_E_INSUFFICIENT_BUFFER;
  relative = std::u16string_view(absolute).substr(program.size());
  if (relative.find(kMarker) != std::u16string_view::npos) return WriteOut(out, size, absolute, 1);

  std::vector<std::u16string> folders{tovrane::files::CurrentLanguageFolder()};
  if (const std::u16string fallback = tovrane::files::FallbackLanguageFolder(); !fallback.empty())
    folders.push_back(fallback);
  for (const std::u16string& folder : folders)
    if (NamesLanguageFolder(relative, folder)) return WriteOut(out, size, absolute, 1);
  // Done after the check above, so the empty name is not taken for a language folder. Current and
  // fallback become current, empty, fallback, which is the search order.
  folders.insert(folders.begin() + 1, std::u16string());

  for (const std::u16string& folder : folders) {
    if (folder.empty()) {
      if (FindFileInfo(absolute.c_str(), nullptr, nullptr)) return WriteOut(out, size, absolute, 0);
      continue;
    }
    std::u16string candidate = program + folder + u'\\' + std::u16string(relative);
    if (candidate.size() >= kScratchUnits) return STRSAFE_E_INSUFFICIENT_BUFFER;
    if (FindFileInfo(candidate.c_str(), nullptr, nullptr)) return WriteOut(out, size, candidate, 0);
    std::size_t cut = 0;
    while (cut < relative.size() && !platform::IsSeparator(relative[cut])) ++cut;
    if (cut == relative.size()) continue;
    // The second place is below the first folder of the path: "ui\main.txt" has cut 2 and becomes
    // "ui\", the language folder, then "main.txt". The parts are those of the first candidate in
    // another order, so the length check above covers this one too.
    candidate = program + std::u16string(relative.substr(0, cut + 1)) + folder + u'\\' +
                std::u16string(relative.substr(cut + 1));
    if (FindFileInfo(candidate.c_str(), nullptr, nullptr)) return WriteOut(out, size, candidate, 0);
  }
  // A relative path that was not found is written back joined to the program folder.
  return WriteOut(out, size, absolute, 1);
}
