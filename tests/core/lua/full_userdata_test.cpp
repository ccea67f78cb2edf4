// Program objects in Lua: one metatable per class with its methods registered once, the
// objects kept alive until Lua collects them, a second __gc that releases nothing, and the
// run-once marker of a state. Checked for leaks under ZERIN_ASAN.
#include "core/lua/full_userdata.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>

namespace {

int g_registrations = 0;
int g_alive = 0;

class counter_t : public tovrane::lua::full_userdata_t {
 public:
  counter_t() { ++g_alive; }
  ~counter_t() override { --g_alive; }
  int value = 7;

 protected:
  void register_methods(lua_State* state, const int metatable, const int index_table, int) override {
    ++g_registrations;
    EXPECT_TRUE(lua_istable(state, metatable));
    EXPECT_TRUE(lua_istable(state, index_table));
    lua_pushcfunction(state, [](lua_State* s) {
      const auto* self = static_cast<counter_t*>(tovrane::lua::full_userdata_t::from_stack(s, 1));
      lua_pushinteger(s, self ? self->value : -1);
      return 1;
    });
    lua_setfield(state, index_table, "value");
  }
};

class FullUserdataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_registrations = 0;
    state_ = luaL_newstate();
    luaL_openlibs(state_);
  }
  void TearDown() override {
    if (state_) lua_close(state_);
  }
  lua_State* state_ = nullptr;
};

TEST_F(FullUserdataTest, TwoObjectsOfAClassShareOneMetatableRegisteredOnce) {
  const auto a = std::make_shared<counter_t>();
  const auto b = std::make_shared<counter_t>();
  b->value = 9;
  tovrane::lua::full_userdata_t::push(state_, a.get());
  lua_setfield(state_, LUA_GLOBALSINDEX, "a");
  tovrane::lua::full_userdata_t::push(state_, b.get());
  lua_setfield(state_, LUA_GLOBALSINDEX, "b");
  EXPECT_EQ(lua_gettop(state_), 0);
  EXPECT_EQ(g_registrations, 1);
  ASSERT_EQ(luaL_dostring(state_, "return getmetatable(a) == getmetatable(b), a:value() + b:value()"), 0);
  EXPECT_TRUE(lua_toboolean(state_, -2));
  EXPECT_EQ(lua_tointeger(state_, -1), 16);
}

TEST_F(FullUserdataTest, LuaKeepsTheObjectAliveUntilItIsCollected) {
  g_alive = 0;
  {
    auto object = std::make_shared<counter_t>();
    tovrane::lua::full_userdata_t::push(state_, object.get());
    lua_setfield(state_, LUA_GLOBALSINDEX, "kept");
  }
  EXPECT_EQ(g_alive, 1);
  lua_close(state_);
  state_ = nullptr;
  EXPECT_EQ(g_alive, 0);
}

TEST_F(FullUserdataTest, ASecondGcReleasesNothingAndMethodsThenSeeNull) {
  g_alive = 0;
  {
    auto object = std::make_shared<counter_t>();
    tovrane::lua::full_userdata_t::push(state_, object.get());
    lua_setfield(state_, LUA_GLOBALSINDEX, "o");
  }
  ASSERT_EQ(luaL_dostring(state_, "local gc = getmetatable(o).__gc\ngc(o)\ngc(o)\ngc(5)\nreturn o:value()"), 0);
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(lua_tointeger(state_, -1), -1);
}

TEST_F(FullUserdataTest, NullPushesNilAndAnUnsharedObjectIsRefused) {
  tovrane::lua::full_userdata_t::push(state_, nullptr);
  EXPECT_TRUE(lua_isnil(state_, -1));
  counter_t loose;
  EXPECT_THROW(tovrane::lua::full_userdata_t::push(state_, &loose), std::bad_weak_ptr);
}

TEST_F(FullUserdataTest, TheRunOnceMarkerRunsTheInitialiserOncePerState) {
  int runs = 0;
  lua_pushnil(state_);
  const auto initialise = [&runs](lua_State*) { ++runs; };
  tovrane::bind_to_global_for_lua(state_, "bound_once", initialise);
  tovrane::bind_to_global_for_lua(state_, "bound_once", initialise);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(lua_gettop(state_), 1);
  tovrane::bind_to_global_for_lua(nullptr, "bound_once", initialise);
  EXPECT_EQ(runs, 1);
}

// A script's metatable on the globals table that raises on every read and write neither runs
// nor ends the process: the marker is read and written raw. In a child process, since an error
// outside a protected call would end it.
TEST_F(FullUserdataTest, TheMarkerIgnoresARaisingMetatableOnTheGlobals) {
  // Other tests leave threads behind: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(luaL_dostring(state_, "setmetatable(_G, {__index = function() error('read') end,\n"
                                  "                  __newindex = function() error('write') end})"),
            0);
  EXPECT_EXIT(
      {
        int runs = 0;
        const auto initialise = [&runs](lua_State*) { ++runs; };
        tovrane::bind_to_global_for_lua(state_, "strict_marker", initialise);
        tovrane::bind_to_global_for_lua(state_, "strict_marker", initialise);
        lua_pushstring(state_, "strict_marker");
        lua_rawget(state_, LUA_GLOBALSINDEX);
        std::exit(runs == 1 && lua_islightuserdata(state_, -1) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
