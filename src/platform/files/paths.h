// Paths: the engine spells them with backslashes, as Windows would; the host wants '/'.
// HostPath is the one crossing point. The shlwapi-style helpers accept both separators.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace platform {
bool IsSeparator(char16_t c);
// The separator a path already uses: '/' for host paths, else '\\'. Helpers that add a
// separator add this one, so host folders stay readable in logs.
char16_t SeparatorOf(std::u16string_view path);
// The host path (UTF-8) of an engine path: '\' becomes '/', and every component that does not
// exist as spelled is replaced by an existing entry of its folder whose name matches it
// without regard to case. Components that match nothing stay as spelled.
std::string HostPath(std::u16string_view path);
std::string HostPath(const char* utf8_path);
// What HostPath's own looks told of the path it returns: nothing sure; an entry spelled as given
// that is no symbolic link (`info` then holds what ::stat says of it); or nothing there, in a
// folder that exists (::stat would fail with ENOENT).
enum class HostLook { unknown, entry, missing };
// HostPath with what its looks told, so a caller that wants both looks once.
std::string HostPath(std::u16string_view path, struct stat& info, HostLook& look);
// A path as a person on this host reads it, in logs and messages: the host's separator
// throughout. Only for showing; the engine keeps working with its own spelling.
std::u16string DisplayPath(std::u16string_view path);
// A host path as wide text for the engine.
std::u16string FromHostPath(std::string_view host);
// A '*'/'?' pattern match of one name, without regard to case ("*.*" matches every name).
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);
}  // namespace platform

BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
BOOL PathIsRelativeW(LPCWSTR path);
// Removes the last component (and its separator); TRUE when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// Appends '\' when the path does not end in a separator; returns the end of the text.
LPWSTR PathAddBackslashW(LPWSTR path);
LPWSTR PathRemoveBackslashW(LPWSTR path);
// dst = dir + '\' + file (file alone when it is absolute); the result is canonicalised.
LPWSTR PathCombineW(LPWSTR dst, LPCWSTR dir, LPCWSTR file);
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
// Pointers into the given text: the file part, and its extension (or the terminator).
LPWSTR PathFindFileNameW(LPCWSTR path);
LPWSTR PathFindExtensionW(LPCWSTR path);
BOOL PathAddExtensionW(LPWSTR path, LPCWSTR extension);
void PathRemoveExtensionW(LPWSTR path);
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension);
void PathStripPathW(LPWSTR path);
// Removes "." components and folds ".." into its parent.
BOOL PathCanonicalizeW(LPWSTR dst, LPCWSTR src);
