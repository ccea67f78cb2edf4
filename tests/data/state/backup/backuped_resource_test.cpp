// The backed-up battle resource holds its resources exactly as long as Lua refers to it.
#include "data/state/backup/backuped_resource.h"

#include "device/d3d/graphic_texture.h"

#include <gtest/gtest.h>

namespace {

using tovrane::data::btl_backuped_resource_t;

// A texture that never loads anything.
class IdleTexture final : public tovrane::graphic::texture_t {
 public:
  void load() override {}
};

TEST(BackupedResource, TheGlobalKeepsTheTexturesUntilItIsClearedAndCollected) {
  auto first = std::make_shared<IdleTexture>();
  auto second = std::make_shared<IdleTexture>();
  lua_State* const L = luaL_newstate();
  {
    // This inner scope holds the only shared_ptr the test itself keeps on the resource. Once it
    // closes, just the userdata stored in the global can keep the resource alive.
    std::shared_ptr<btl_backuped_resource_t> resource = btl_backuped_resource_t::make({first, second});
    ASSERT_EQ(resource->resources().size(), 2u);
    tovrane::lua::full_userdata_t::push(L, resource.get());
    lua_setfield(L, LUA_GLOBALSINDEX, "btl_backuped_resource");
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  // One count belongs to the local shared_ptr and one to the copy inside the resource, so 2 proves
  // that the collection above left the resource alone.
  EXPECT_EQ(first.use_count(), 2) << "held while the global refers to it";
  EXPECT_EQ(second.use_count(), 2);
  lua_getfield(L, LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_NE(tovrane::lua::full_userdata_t::from_stack(L, -1), nullptr);
  // The userdata fetched above still sits on the stack, which the collector treats as a reference
  // too. Without emptying it, clearing the global would free nothing.
  lua_settop(L, 0);
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, "btl_backuped_resource");
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(first.use_count(), 1);
  EXPECT_EQ(second.use_count(), 1);
  lua_close(L);
}

}  // namespace
