// The walk over a precompiled chunk follows Lua 5.1's own reader (lundump.c): a 12-byte header,
// then the main function: source, line numbers, four bytes, then the code, the constants, the
// nested functions, the line info, the locals and the upvalue names, each a count followed by
// its items. Lua reads only chunks with its own header, whose widths the walk uses too.
#include "script/engine/chunk_load.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/lua/call.h"

namespace tovrane::script {
namespace {

constexpr std::size_t kHeaderSize = 12;
// Lua's own limit on nested functions while loading (LUAI_MAXCCALLS).
constexpr int kMaxNesting = 200;

int AppendTo(lua_State*, const void* bytes, std::size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// The header this Lua writes, and so the only one it reads: the start of an empty function's dump.
const std::string& OwnHeader() {
  static const std::string header = [] {
    std::string dump;
    lua_State* const state = luaL_newstate();
    if (state && luaL_loadstring(state, "") == 0) lua_dump(state, AppendTo, &dump);
    if (state) lua_close(state);
    dump.resize(std::min(dump.size(), kHeaderSize));
    return dump;
  }();
  return header;
}

class ChunkWalk {
 public:
  ChunkWalk(const std::uint8_t* bytes, std::size_t size) : at_(bytes), left_(size) {}

  // False for a header other than this Lua's own, which Lua refuses itself.
  bool ReadHeader() {
    const std::string& own = OwnHeader();
    if (own.size() != kHeaderSize || left_ < kHeaderSize) return false;
    if (std::memcmp(at_, own.data(), kHeaderSize) != 0) return false;
    int_size_ = at_[7];
    size_t_size_ = at_[8];
    instruction_size_ = at_[9];
    number_size_ = at_[10];
    return Skip(kHeaderSize);
  }

  bool Function(int depth) {
    if (depth > kMaxNesting) return false;
    std::uint64_t count = 0;
    if (!String() || !Skip(2 * int_size_ + 4)) return false;
    if (!Count(count, instruction_size_) || !Skip(count * instruction_size_)) return false;
    if (!Count(count, 1)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
      if (!Constant()) return false;
    if (!Count(count, 1)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
      if (!Function(depth + 1)) return false;
    if (!Count(count, int_size_) || !Skip(count * int_size_)) return false;
    if (!Count(count, 1)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
      if (!String() || !Skip(2 * int_size_)) return false;
    if (!Count(count, 1)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
      if (!String()) return false;
    return true;
  }

 private:
  bool Skip(std::uint64_t bytes) {
    if (bytes > left_) return false;
    at_ += bytes;
    left_ -= static_cast<std::size_t>(bytes);
    return true;
  }
  // A field of `width` bytes in this machine's order (little-endian), as Lua wrote it.
  bool Field(std::size_t width, std::uint64_t& value) {
    if (width > left_) return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{at_[i]} << (8 * i);
    return Skip(width);
  }
  // A count of items of at least `item_size` bytes each: not negative, and the items fit.
  bool Count(std::uint64_t& count, std::size_t item_size) {
    if (!Field(int_size_, count)) return false;
    if (count >> (8 * int_size_ - 1)) return false;  // negative, which Lua refuses as well
    return count <= left_ / item_size;
  }
  bool String() {
    std::uint64_t length = 0;
    return Field(size_t_size_, length) && Skip(length);
  }
  bool Constant() {
    if (left_ == 0) return false;
    const int type = *at_;
    Skip(1);
    switch (type) {
      case LUA_TNIL: return true;
      case LUA_TBOOLEAN: return Skip(1);
      case LUA_TNUMBER: return Skip(number_size_);
      case LUA_TSTRING: return String();
      default: return false;
    }
  }

  const std::uint8_t* at_;
  std::size_t left_;
  std::size_t int_size_ = 0, size_t_size_ = 0, instruction_size_ = 0, number_size_ = 0;
};

// How Lua names a precompiled chunk in its messages: "@file" and "=name" without their mark.
std::string ChunkTitle(const char* chunk_name) {
  if (!chunk_name) return "?";
  if (*chunk_name == '@' || *chunk_name == '=') return chunk_name + 1;
  if (*chunk_name == LUA_SIGNATURE[0]) return "binary string";
  return chunk_name;
}

// Pushes the damaged chunk's error text; the chunk's title comes as the light userdata argument.
int PushDamagedChunkText(lua_State* state) {
  lua_pushfstring(state, "%s: damaged precompiled chunk", static_cast<const char*>(lua_touserdata(state, 1)));
  return 1;
}

}  // namespace

bool PrecompiledChunkFits(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t signature = sizeof LUA_SIGNATURE - 1;
  if (!bytes || size < signature || std::memcmp(bytes, LUA_SIGNATURE, signature) != 0) return true;
  ChunkWalk walk(bytes, size);
  if (!walk.ReadHeader()) return true;
  return walk.Function(0);
}

int LoadChunk(lua_State* state, const void* data, std::size_t size, const char* chunk_name) {
  if (!PrecompiledChunkFits(data, size)) {
    // Made under a protected call: making a text may run a collector step, whose finalisers
    // may raise. Either the text or the error that came instead lies on top.
    const std::string title = ChunkTitle(chunk_name);
    if (lua::push_kept_function(state, PushDamagedChunkText) == 0) {
      lua_pushlightuserdata(state, const_cast<char*>(title.c_str()));
      lua_pcall(state, 1, 1, 0);
    }
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(state, static_cast<const char*>(data), size, chunk_name);
}

}  // namespace tovrane::script
