// Loading chunks: precompiled chunks load and run like their source; a precompiled chunk whose
// counts its bytes cannot hold is refused before Lua allocates for them; every chunk cut short
// is refused.
#include "script/engine/chunk_load.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "script/engine/script_call.h"
#include "script/script_test_fixture.h"

namespace {

using tovrane::script::LoadChunk;
using tovrane::script::PrecompiledChunkFits;

constexpr const char* kSource = "local t = {'x', 1.5, true}\nreturn #t, t[1], function() return t[2] end";

int AppendTo(lua_State*, const void* bytes, std::size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// kSource precompiled, named "=t".
std::string Precompiled() {
  lua_State* state = luaL_newstate();
  EXPECT_EQ(luaL_loadbuffer(state, kSource, std::strlen(kSource), "=t"), 0);
  std::string bytes;
  lua_dump(state, AppendTo, &bytes);
  lua_close(state);
  return bytes;
}

// Offsets in the main function of Precompiled(): the header (12), the source's length (8) and
// its text "=t" with its NUL (3), two line numbers and four bytes (12), then the code count.
constexpr std::size_t kSourceLengthAt = 12;
constexpr std::size_t kCodeCountAt = 12 + 8 + 3 + 12;

std::size_t ConstantCountAt(const std::string& chunk) {
  std::int32_t code = 0;
  std::memcpy(&code, chunk.data() + kCodeCountAt, 4);
  return kCodeCountAt + 4 + 4 * static_cast<std::size_t>(code);
}

class LuaState : public ::testing::Test {
 protected:
  ~LuaState() override { lua_close(state_); }
  std::string Message() const { return lua_tostring(state_, -1) ? lua_tostring(state_, -1) : ""; }
  lua_State* state_ = luaL_newstate();
};

TEST_F(LuaState, PrecompiledChunkLoadsAndRunsLikeItsSource) {
  const std::string chunk = Precompiled();
  ASSERT_TRUE(PrecompiledChunkFits(chunk.data(), chunk.size()));
  ASSERT_EQ(LoadChunk(state_, chunk.data(), chunk.size(), "@script/t.scb"), 0);
  ASSERT_EQ(lua_pcall(state_, 0, 3, 0), 0);
  EXPECT_EQ(lua_tointeger(state_, -3), 3);
  EXPECT_STREQ(lua_tostring(state_, -2), "x");
  ASSERT_EQ(lua_pcall(state_, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(state_, -1), 1.5);
}

struct DamagedCount {
  const char* name;
  std::size_t (*at)(const std::string& chunk);
  std::uint64_t value;
  std::size_t width;
};

class DamagedCountTest : public LuaState, public ::testing::WithParamInterface<DamagedCount> {};

// Before the check, Lua set aside room for the count first: 16 bytes per constant, gigabytes
// for a chunk of a few hundred bytes.
TEST_P(DamagedCountTest, IsRefusedBeforeLuaReadsIt) {
  std::string chunk = Precompiled();
  const DamagedCount& damage = GetParam();
  std::memcpy(chunk.data() + damage.at(chunk), &damage.value, damage.width);
  EXPECT_FALSE(PrecompiledChunkFits(chunk.data(), chunk.size()));
  EXPECT_EQ(LoadChunk(state_, chunk.data(), chunk.size(), "@script/t.scb"), LUA_ERRSYNTAX);
  EXPECT_EQ(Message(), "script/t.scb: damaged precompiled chunk");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DamagedCountTest,
    ::testing::Values(DamagedCount{"SourceLength", [](const std::string&) { return kSourceLengthAt; }, 1u << 30, 8},
                      DamagedCount{"CodeCount", [](const std::string&) { return kCodeCountAt; }, 0x3FFFFFFF, 4},
                      DamagedCount{"ConstantCount", ConstantCountAt, 0x3FFFFFFF, 4},
                      DamagedCount{"NegativeConstantCount", ConstantCountAt, 0xFFFFFFFF, 4}),
    [](const ::testing::TestParamInfo<DamagedCount>& info) { return std::string(info.param.name); });

TEST_F(LuaState, EveryCutOfAPrecompiledChunkIsRefused) {
  const std::string chunk = Precompiled();
  for (std::size_t length = 1; length < chunk.size(); ++length) {
    EXPECT_NE(LoadChunk(state_, chunk.data(), length, "=t"), 0) << length;
    lua_settop(state_, 0);
  }
}

TEST_F(LuaState, SourceAndForeignHeadersAreLeftToLua) {
  EXPECT_TRUE(PrecompiledChunkFits(kSource, std::strlen(kSource)));
  std::string chunk = Precompiled();
  chunk[8] = 3;  // a size_t of three bytes, which this Lua never writes
  EXPECT_TRUE(PrecompiledChunkFits(chunk.data(), chunk.size()));
  EXPECT_EQ(LoadChunk(state_, chunk.data(), chunk.size(), "=t"), LUA_ERRSYNTAX);
  EXPECT_NE(Message().find("bad header"), std::string::npos) << Message();
}

class ExecuteDamagedChunkTest : public script_test::ScriptTest {};

TEST_F(ExecuteDamagedChunkTest, IsALoadErrorOfTheBuffer) {
  StartEngine();
  std::string chunk = Precompiled();
  const std::uint32_t count = 0x3FFFFFFF;
  std::memcpy(chunk.data() + ConstantCountAt(chunk), &count, 4);
  EXPECT_FALSE(tovrane::script::ExecuteBuffer(chunk.data(), chunk.size(), u"script/t.scb"));
  EXPECT_EQ(LogCount("script/t.scb: damaged precompiled chunk"), 1u) << LogText();
}

}  // namespace
