// The traceback of a script error. It runs inside the message handler, so it reads tables
// raw (no metamethod may raise a second error) and bounds how deep it writes nested tables.
// Its size is bounded as it is built: each string, each table's entries, the message and the
// whole text, so that errors re-raised with their traceback cannot grow it level by level.
#include "script/engine/traceback.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_call.h"
#include "tlib/files/file_names.h"
#include "tlib/files/localized_path.h"

namespace tovrane::script {
namespace {

constexpr int kTableDepthLimit = 8;
constexpr std::size_t kStringLimit = 256;         // UTF-16 units of one string value
constexpr int kTableEntryLimit = 32;              // entries written per table
constexpr int kTableVisitLimit = 1024;            // entries a table walk looks at
constexpr std::size_t kMessageLimit = 4096;       // UTF-16 units of the error message
constexpr std::size_t kLevelsLimit = 12 * 1024;   // UTF-16 units of the call levels
constexpr std::size_t kPathLimit = 1024;         // UTF-16 units of a level's file path
constexpr const char16_t* kCut = u"...";

// At most `limit` units of UTF-8 `text` as UTF-16, with "..." when something was left out.
// Only a prefix is converted, so a huge string costs no more than a short one.
std::u16string BoundedWide(const std::string_view text, const std::size_t limit) {
  std::u16string wide = platform::Utf8ToUtf16(text.substr(0, limit * 3));
  if (wide.size() <= limit && text.size() <= limit * 3) return wide;
  wide.resize(std::min(wide.size(), limit));
  if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  return wide + kCut;
}

std::u16string Ascii(const char* text) {
  std::u16string result;
  for (; *text; ++text) result.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return result;
}

std::u16string Hex(const void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
  return Ascii(text);
}

std::u16string Decimal(const double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return Ascii(text);
}

class ValueWriter {
 public:
  // Stops writing values once the text reaches `limit` units.
  explicit ValueWriter(lua_State* state, const std::size_t limit = kLevelsLimit) : state_(state), limit_(limit) {}

  void Write(int index, std::u16string& out, int depth);

 private:
  void WriteUserdata(int index, std::u16string& out);
  void WriteTable(int index, std::u16string& out, int depth);

  lua_State* state_;
  std::size_t limit_;
  std::unordered_set<const void*> open_tables_;
};

void ValueWriter::Write(int index, std::u16string& out, const int depth) {
  if (out.size() >= limit_) {
    out += kCut;
    return;
  }
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state_) + index + 1;
  switch (lua_type(state_, index)) {
    case LUA_TNONE:
      out += u"none";
      return;
    case LUA_TNIL:
      out += u"nil";
      return;
    case LUA_TBOOLEAN:
      out += lua_toboolean(state_, index) ? u"true" : u"false";
      return;
    case LUA_TLIGHTUSERDATA:
      out += u"<" + Hex(lua_touserdata(state_, index)) + u">";
      return;
    case LUA_TNUMBER:
      out += Decimal(lua_tonumber(state_, index));
      return;
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(state_, index, &length);
      out += text ? u"\"" + BoundedWide(std::string_view(text, length), kStringLimit) + u"\"" : u"(NULL)";
      return;
    }
    case LUA_TFUNCTION:
      out += u"fun(" + Hex(lua_topointer(state_, index)) + u")";
      return;
    case LUA_TTHREAD:
      out += u"co(" + Hex(lua_topointer(state_, index)) + u")";
      return;
    case LUA_TUSERDATA:
      WriteUserdata(index, out);
      return;
    case LUA_TTABLE:
      WriteTable(index, out, depth);
      return;
    default:
      out += u"unknown";
  }
}

void ValueWriter::WriteUserdata(const int index, std::u16string& out) {
  out += u"<" + Hex(lua_touserdata(state_, index)) + u"," + Decimal(static_cast<double>(lua_objlen(state_, index)));
  if (lua_checkstack(state_, 3) && luaL_getmetafield(state_, index, "__tostring")) {
    if (lua_isfunction(state_, -1)) {
      lua_pushvalue(state_, index);
      if (lua_pcall(state_, 1, 1, 0) == 0 && lua_type(state_, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(state_, -1, &length);
        out += u"," + BoundedWide(std::string_view(text, length), kStringLimit);
      }
    }
    lua_pop(state_, 1);
  }
  out += u">";
}

void ValueWriter::WriteTable(const int index, std::u16string& out, const int depth) {
  const void* table = lua_topointer(state_, index);
  if (depth >= kTableDepthLimit || open_tables_.count(table) || !lua_checkstack(state_, 4)) {
    out += u"{...}";
    return;
  }
  open_tables_.insert(table);
  out += u"{";
  const int length = static_cast<int>(lua_objlen(state_, index));
  int written = 0;
  for (int i = 1; i <= length && written < kTableEntryLimit; ++i, ++written) {
    if (i > 1) out += u",";
    lua_rawgeti(state_, index, i);
    Write(-1, out, depth + 1);
    lua_pop(state_, 1);
  }
  bool first_other = true;
  bool cut = written < length;
  int visited = 0;
  lua_pushnil(state_);
  while (lua_next(state_, index) != 0) {
    const int key = lua_gettop(state_) - 1;
    bool listed = false;
    if (lua_type(state_, key) == LUA_TNUMBER) {
      const lua_Number number = lua_tonumber(state_, key);
      listed = number >= 1 && number <= length && number == static_cast<lua_Number>(static_cast<int>(number));
    }
    if (++visited > kTableVisitLimit || (!listed && written >= kTableEntryLimit)) {
      lua_pop(state_, 2);
      cut = true;
      break;
    }
    if (listed) {
      lua_pop(state_, 1);
      continue;
    }
    out += first_other ? (length > 0 ? u", " : u"") : u",";
    first_other = false;
    ++written;
    Write(key, out, depth + 1);
    out += u"=";
    Write(-1, out, depth + 1);
    lua_pop(state_, 1);
  }
  if (cut) out += written > 0 ? u",..." : u"...";
  out += u"}";
  open_tables_.erase(table);
}

bool Shown(const char* name) { return name && *name && *name != '(' && *name != '_'; }

// The source of a level: a file chunk ("@path") as its script path, any other as its short
// source in quotes.
std::u16string SourceText(const lua_Debug& level) {
  if (!level.source || level.source[0] != '@') return u"\"" + platform::Utf8ToUtf16(level.short_src) + u"\"";
  std::u16string path = NormaliseSeparators(BoundedWide(level.source + 1, kPathLimit));
  if (PathIsRelativeW(path.c_str())) {
    const LocalizedPath resolved(CreateFileName(ResourceFileNames, ScriptFileKind, path.c_str()));
    if (!resolved.is_null()) path = resolved.text();
  }
  return path;
}

void WriteLevel(lua_State* state, lua_Debug& level, ValueWriter& writer, std::u16string& out) {
  out += SourceText(level);
  if (level.currentline > 0) out += u"(" + Decimal(level.currentline) + u")";
  out += u":";
  if (level.name) out += u" " + platform::Utf8ToUtf16(level.name) + u"()";
  const int function = lua_gettop(state);
  for (int i = 1; i <= level.nups; ++i) {
    const char* name = lua_getupvalue(state, function, i);
    if (!name) break;
    if (Shown(name)) {
      out += u" " + platform::Utf8ToUtf16(name) + u"=";
      writer.Write(-1, out, 0);
    }
    lua_pop(state, 1);
  }
  for (int i = 1;; ++i) {
    const char* name = lua_getlocal(state, &level, i);
    if (!name) break;
    if (Shown(name)) {
      out += u" " + platform::Utf8ToUtf16(name) + u"=";
      writer.Write(-1, out, 0);
    }
    lua_pop(state, 1);
  }
}

}  // namespace

std::u16string NormaliseSeparators(const std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'/') {
      result.push_back(text[i]);
      continue;
    }
    result.push_back(u'\\');
    if (i + 1 < text.size() && text[i + 1] == u'\\') ++i;
  }
  return result;
}

std::u16string ScriptValueText(lua_State* state, const int index) {
  ValueWriter writer(state);
  std::u16string out;
  writer.Write(index, out, 0);
  return out;
}

std::u16string ScriptCallStackText(lua_State* state) {
  std::u16string out;
  if (!lua_checkstack(state, 8)) return out;
  ValueWriter writer(state, kLevelsLimit);
  bool written = false;
  lua_Debug level;
  for (int depth = 0; lua_getstack(state, depth, &level); ++depth) {
    if (out.size() >= kLevelsLimit) {
      out += u"\r\n...";
      break;
    }
    if (!lua_getinfo(state, "Slnuf", &level)) continue;
    const bool tail = std::strcmp(level.what, "tail") == 0;
    const bool native = std::strcmp(level.what, "C") == 0;
    // The program's own entry (a call by name) is no level of the script's.
    const bool entry = native && lua_tocfunction(state, -1) == CallByNameEntry;
    if (!tail && !entry && !(native && !written)) {
      if (written) out += u"\r\n";
      written = true;
      WriteLevel(state, level, writer, out);
    }
    lua_pop(state, 1);  // the level's function
  }
  return out;
}

std::string ScriptTraceback(lua_State* state) {
  std::u16string text;
  const int type = lua_type(state, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::size_t length = 0;
    const char* message = lua_tolstring(state, -1, &length);
    text = NormaliseSeparators(BoundedWide(std::string_view(message, length), kMessageLimit)) + u"\r\n";
  } else {
    text = u"unknown error\r\n";
  }
  text += u"-- Lua call stack\r\n";
  const std::u16string levels = ScriptCallStackText(state);
  text += levels;
  if (!levels.empty()) text += u"\r\n";
  text += u"--\r\n";
  return platform::Utf16ToUtf8(text);
}

int ScriptMessageHandler(lua_State* state) {
  const std::string text = ScriptTraceback(state);
  lua_settop(state, 0);
  lua_pushlstring(state, text.data(), text.size());
  return 1;
}

}  // namespace tovrane::script
