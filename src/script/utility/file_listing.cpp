// _find_file and _find_dir: the names of the files or folders a pattern below the program
// folder matches, in the order the file system gives them.
#include <string>

#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "script/utility/utility_functions.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {
namespace {

// Gives scripts the names of the files or folders that match a pattern, as a Lua array. Both
// script functions share `FindEntries` and differ only in the flag that tells `EntryListed` which
// kind to keep. The pattern is read and turned into a search path before the stack is cleared for
// the result table, so the table is at position 1 when names are stored.
constexpr int kProgramFolderKind = 0;

bool EntryListed(const WIN32_FIND_DATAW& entry, const bool folders) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) return false;
  const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder != folders) return false;
  const std::u16string_view name = entry.cFileName;
  return !(folders && (name == u"." || name == u".."));
}

int FindEntries(lua_State* state, const bool folders) {
  std::u16string pattern = u"*";
  // Without an argument the pattern stays "*"; with several, index -1 takes the last one.
  if (lua_gettop(state) >= 1) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, -1, &length);
    pattern = platform::Utf8ToUtf16(std::string_view(text, length));
  }
  const LPCWSTR path = CreateFileName(ResourceFileNames, kProgramFolderKind, pattern.c_str());
  // A null path becomes an empty search, which skips `FindFirstFileW` and returns the empty table,
  // just as a pattern without matches does.
  const std::u16string search = path ? path : u"";
  lua_settop(state, 0);
  lua_newtable(state);
  WIN32_FIND_DATAW entry{};
  const HANDLE found = search.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(search.c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return 1;
  int key = 0;
  do {
    // In a do-while loop `continue` goes to the condition, so a skipped entry still advances the
    // search. The key grows only for kept names, which leaves no holes in the array.
    if (!EntryListed(entry, folders)) continue;
    const char16_t* name = entry.cFileName[0] ? entry.cFileName : entry.cAlternateFileName;
    const std::string utf8 = platform::Utf16ToUtf8(name);
    lua_pushlstring(state, utf8.data(), utf8.size());
    lua_rawseti(state, 1, ++key);
  } while (FindNextFileW(found, &entry));
  FindClose(found);
  return 1;
}

}  // namespace

int find_file(lua_State* state) { return FindEntries(state, false); }
int find_dir(lua_State* state) { return FindEntries(state, true); }

}  // namespace tovrane::script
