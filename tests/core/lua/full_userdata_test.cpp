// Program objects in Lua: one metatable per class with its methods registered once, the
// objects kept alive until Lua collects them, a second __gc that releases nothing, and the
// run-once marker of a state; methods refuse objects of other classes, and a registration that
// raises leaves neither a leak nor a class without methods. Checked for leaks under
// ZERIN_SANITIZE.
#include "core/lua/full_userdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Counters watch what Lua does with the objects: one rises with each registration of counter_t's
// methods, the other follows the live objects of both test classes. The fixture gives every test
// its own Lua state; the object tests push shared objects into it, store them as globals and call
// their methods from Lua chunks. The counters outlive the states, so set-up zeroes the
// registrations, and a test that reads the live count zeroes that itself first.
int g_registrations = 0;
int g_alive = 0;

class counter_t : public tovrane::lua::full_userdata_t {
 public:
  counter_t() { ++g_alive; }
  ~counter_t() override { --g_alive; }
  int value = 7;

 protected:
  // Both stack indices have to be absolute: once the function is pushed, a relative index would
  // name another slot in lua_setfield.
  void register_methods(lua_State* state, const int metatable, const int index_table, int) override {
    ++g_registrations;
    EXPECT_TRUE(lua_istable(state, metatable));
    EXPECT_TRUE(lua_istable(state, index_table));
    lua_pushcfunction(state, [](lua_State* s) {
      // An emptied userdata gives null here, reported as -1; a value of the wrong kind raises a
      // Lua error instead of returning.
      const auto* self = tovrane::lua::full_userdata_t::check<counter_t>(s, 1);
      lua_pushinteger(s, self ? self->value : -1);
      return 1;
    });
    lua_setfield(state, index_table, "value");
  }
};

// Another class; its registration raises while `g_refuse_registration` is set.
bool g_refuse_registration = false;

class other_t : public tovrane::lua::full_userdata_t {
 public:
  other_t() { ++g_alive; }
  ~other_t() override { --g_alive; }

 protected:
  void register_methods(lua_State* state, int, const int index_table, int) override {
    lua_pushcfunction(state, [](lua_State* s) {
      lua_pushboolean(s, tovrane::lua::full_userdata_t::check<other_t>(s, 1) != nullptr);
      return 1;
    });
    lua_setfield(state, index_table, "alive");
    // The method is already in the table when this raises, so the class is left half registered
    // and the next push has to register it again.
    if (g_refuse_registration) luaL_error(state, "registration refused");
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
    // Tests that close the state themselves set the pointer to null, which prevents a second close
    // here.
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
  // lua_setfield pops the value it stores, so an empty stack shows that each push left exactly one
  // value.
  EXPECT_EQ(lua_gettop(state_), 0);
  EXPECT_EQ(g_registrations, 1);
  ASSERT_EQ(luaL_dostring(state_, "return getmetatable(a) == getmetatable(b), a:value() + b:value()"), 0);
  EXPECT_TRUE(lua_toboolean(state_, -2));
  // The sum is 7 + 9 = 16, so each call reached its own object through the shared method.
  EXPECT_EQ(lua_tointeger(state_, -1), 16);
}

TEST_F(FullUserdataTest, LuaKeepsTheObjectAliveUntilItIsCollected) {
  g_alive = 0;
  {
    auto object = std::make_shared<counter_t>();
    tovrane::lua::full_userdata_t::push(state_, object.get());
    lua_setfield(state_, LUA_GLOBALSINDEX, "kept");
  }
  // The local owner is gone, so the one live object is held by the userdata alone.
  EXPECT_EQ(g_alive, 1);
  // Closing a state runs __gc for all its remaining userdata, so no explicit collection is needed.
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
  // The global still refers to the userdata, so the method can be called on the emptied block.
  // gc(5) passes something that is no userdata; an error from it would make the chunk fail.
  ASSERT_EQ(luaL_dostring(state_, "local gc = getmetatable(o).__gc\ngc(o)\ngc(o)\ngc(5)\nreturn o:value()"), 0);
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(lua_tointeger(state_, -1), -1);
}

TEST_F(FullUserdataTest, NullPushesNilAndAnUnsharedObjectIsRefused) {
  tovrane::lua::full_userdata_t::push(state_, nullptr);
  EXPECT_TRUE(lua_isnil(state_, -1));
  // No shared_ptr owns this stack object, so there is no ownership that Lua could share.
  counter_t loose;
  EXPECT_THROW(tovrane::lua::full_userdata_t::push(state_, &loose), std::bad_weak_ptr);
}

TEST_F(FullUserdataTest, TheRunOnceMarkerRunsTheInitialiserOncePerState) {
  int runs = 0;
  // A value already on the stack shows that the marker check leaves the caller's stack as it was:
  // the top is still 1 after two calls.
  lua_pushnil(state_);
  const auto initialise = [&runs](lua_State*) { ++runs; };
  tovrane::bind_to_global_for_lua(state_, "bound_once", initialise);
  tovrane::bind_to_global_for_lua(state_, "bound_once", initialise);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(lua_gettop(state_), 1);
  tovrane::bind_to_global_for_lua(nullptr, "bound_once", initialise);
  EXPECT_EQ(runs, 1);
}

TEST_F(FullUserdataTest, AMethodRefusesAnObjectOfAnotherClassOrAForeignValue) {
  const auto counter = std::make_shared<counter_t>();
  const auto other = std::make_shared<other_t>();
  tovrane::lua::full_userdata_t::push(state_, counter.get());
  lua_setfield(state_, LUA_GLOBALSINDEX, "counter");
  tovrane::lua::full_userdata_t::push(state_, other.get());
  lua_setfield(state_, LUA_GLOBALSINDEX, "other");
  // Another library's userdata of our block's size, its bytes not a pointer of ours.
  void* const foreign = lua_newuserdata(state_, sizeof(void*) + sizeof(std::shared_ptr<int>));
  std::memset(foreign, 0x41, sizeof(void*) + sizeof(std::shared_ptr<int>));
  // The block gets a metatable, though not a class's, so having the right size and some metatable
  // is not enough to pass.
  lua_newtable(state_);
  lua_setmetatable(state_, -2);
  lua_setfield(state_, LUA_GLOBALSINDEX, "foreign");
  // The dot instead of the colon lets each chunk choose the self argument, so one class's method
  // meets another's object.
  for (const char* const call : {"return counter.value(other)", "return counter.value(foreign)",
                                 "return counter.value({})", "return counter.value(5)",
                                 "return other.alive(counter)"}) {
    ASSERT_NE(luaL_dostring(state_, call), 0) << call;
    EXPECT_NE(std::string(lua_tostring(state_, -1)).find("bad argument #1"), std::string::npos) << call;
    lua_pop(state_, 1);
  }
  ASSERT_EQ(luaL_dostring(state_, "return counter:value(), other:alive()"), 0);
  EXPECT_EQ(lua_tointeger(state_, -2), 7);
  EXPECT_TRUE(lua_toboolean(state_, -1));
}

TEST_F(FullUserdataTest, ARegistrationThatRaisesLeaksNothingAndIsRetried) {
  g_alive = 0;
  g_refuse_registration = true;
  {
    auto refused = std::make_shared<other_t>();
    // The push runs inside a C function under lua_pcall, because an error raised outside a
    // protected call would end in Lua's panic handler.
    lua_pushcfunction(state_, [](lua_State* s) {
      tovrane::lua::full_userdata_t::push(s, static_cast<other_t*>(lua_touserdata(s, 1)));
      return 0;
    });
    // A light userdata carries just the address and owns nothing. It must be an other_t*, the type
    // the function casts it back to.
    lua_pushlightuserdata(state_, refused.get());
    EXPECT_NE(lua_pcall(state_, 1, 0, 0), 0);
    lua_settop(state_, 0);
  }
  EXPECT_EQ(g_alive, 1);  // Lua's userdata holds it until collected
  g_refuse_registration = false;
  const auto kept = std::make_shared<other_t>();
  tovrane::lua::full_userdata_t::push(state_, kept.get());
  lua_setfield(state_, LUA_GLOBALSINDEX, "kept");
  // If the failed attempt had marked the class as registered without its methods, this call would
  // find no `alive`.
  ASSERT_EQ(luaL_dostring(state_, "return kept:alive()"), 0) << lua_tostring(state_, -1);
  EXPECT_TRUE(lua_toboolean(state_, -1));
  // At most two objects live at this point, the refused one and `kept`. Closing drops Lua's
  // references to both, and only the second has another owner.
  lua_close(state_);
  state_ = nullptr;
  EXPECT_EQ(g_alive, 1);  // only `kept` is left, held here
}

}  // namespace
