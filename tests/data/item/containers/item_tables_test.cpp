// The containers' limits after a reset, answered by a real Lua state behind the story engine's
// record, the storage settings' one request per reset, the new game and the selection.
#include "data/item/containers/item_tables.h"

#include <lua.hpp>

#include "data/item/containers/item_selection.h"
#include "data/item/containers/storage_settings.h"
#include "data/state/reset/game_data_reset.h"
#include "data/state/reset/new_game.h"
#include "data/item/item_fixture.h"
#include "support/test_names.h"

namespace item_test {
namespace {

using namespace tovrane::data;

// The story engine's record points to a Lua state that lives as long as the test. Each test
// defines the script functions it needs through Run before the game code asks for them.
class WithScripts : public ItemTest {
 protected:
  // The standard libraries are needed because one limit case calls Lua's error function.
  void SetUp() override {
    ItemTest::SetUp();
    state_ = luaL_newstate();
    luaL_openlibs(state_);
    tovrane::story::story_engine().state = state_;
  }
  void TearDown() override {
    // The engine lets go of the state before it is closed, so the base class's cleanup can't reach
    // a closed state.
    tovrane::story::story_engine() = {};
    lua_close(state_);
    ItemTest::TearDown();
  }
  // A failed assertion here ends only this helper; the calling test goes on.
  void Run(const char* script) { ASSERT_EQ(luaL_dostring(state_, script), 0); }
  // How often the scripts were asked for the storage settings.
  lua_Integer Asked() {
    // lua_getglobal pushes the value, so it is popped again to leave the stack as it was. A
    // missing global would read as 0.
    lua_getglobal(state_, "asked");
    const lua_Integer count = lua_tointeger(state_, -1);
    lua_pop(state_, 1);
    return count;
  }
  lua_State* state_ = nullptr;
};

struct LimitCase {
  std::string name;
  std::string script;
  std::uint32_t limit;
};

class BelongingsLimit : public WithScripts, public ::testing::WithParamInterface<LimitCase> {};

// The script has to be loaded first because new_game_setup asks for the limit. The final stack
// check covers failing scripts too: an error message left behind would show up as a top above 0.
TEST_P(BelongingsLimit, IsItemMaxInitAtLeast3) {
  Run(GetParam().script.c_str());
  new_game_setup();
  EXPECT_EQ(item_table(item_box::belongings).limit, GetParam().limit);
  EXPECT_EQ(lua_gettop(state_), 0);
}

// The limit never falls below 3: an answer of 2 is raised, 7 is kept, and a text, an error or a
// missing function ends at 3.
INSTANTIATE_TEST_SUITE_P(Answers, BelongingsLimit,
                         ::testing::Values(LimitCase{"2", "function ItemMaxInit() return 2 end", 3},
                                           LimitCase{"7", "function ItemMaxInit() return 7 end", 7},
                                           LimitCase{"text", "function ItemMaxInit() return 'many' end", 3},
                                           LimitCase{"error", "function ItemMaxInit() error('no') end", 3},
                                           LimitCase{"no_function", "", 3}),
                         test_support::ByName());

// The script must return three numbers. With two the request counts as made but failed, and the
// storage limit becomes 0.
TEST_F(WithScripts, TwoNumbersLeaveTheSettingsUnavailableUntilTheNextReset) {
  Run("asked = 0 function DAT_GetStorageSettings() asked = asked + 1 return 50, 200 end");
  new_game_setup();
  EXPECT_EQ(item_table(item_box::storage).limit, 0u);
  EXPECT_FALSE(storage_settings().available);
  EXPECT_EQ(storage_settings().maximum, 1) << "the values stay";
  EXPECT_EQ(Asked(), 1);
  // A new game alone does not permit another request; only discard_game_data further down does.
  new_game_setup();
  EXPECT_EQ(Asked(), 1) << "no retry after a failure";
  // The new function leaves the counter alone, so the count goes on from 1.
  Run("function DAT_GetStorageSettings() asked = asked + 1 return 50, 200, 10 end");
  discard_game_data();
  EXPECT_EQ(Asked(), 1) << "the reset only asks for a new request";
  // Reading the settings is what sends the request, so the count rises to 2 only after this line.
  EXPECT_TRUE(storage_settings().available);
  EXPECT_EQ(Asked(), 2);
  EXPECT_EQ(storage_settings().base, 50);
  EXPECT_EQ(storage_settings().maximum, 200);
  EXPECT_EQ(storage_settings().per_expansion, 10);
}

// The fourth value is ignored. Base 60 becomes the storage limit, not the maximum of 240, and the
// delivery container stays unlimited.
TEST_F(WithScripts, ThreeNumbersMakeBaseTheStorageLimit) {
  Run("asked = 0 function DAT_GetStorageSettings() asked = asked + 1 return 60, 240, 10, 'more' end");
  new_game_setup();
  EXPECT_EQ(item_table(item_box::storage).limit, 60u);
  EXPECT_EQ(item_table(item_box::delivery).limit, item_no_limit);
  EXPECT_EQ(Asked(), 1);
}

// Having no engine differs from a failed answer: the request stays open. Once a state is
// installed, the next read gets the settings without any reset in between.
TEST_F(ItemTest, WithoutAnEngineTheSettingsAreAskedAgainLater) {
  new_game_setup();
  EXPECT_EQ(item_table(item_box::storage).limit, 0u);
  EXPECT_EQ(item_table(item_box::belongings).limit, 3u);
  EXPECT_FALSE(storage_settings().available);

  lua_State* state = luaL_newstate();
  ASSERT_EQ(luaL_dostring(state, "function DAT_GetStorageSettings() return 5, 9, 1 end"), 0);
  tovrane::story::story_engine().state = state;
  EXPECT_TRUE(storage_settings().available);
  EXPECT_EQ(storage_settings().base, 5);
  tovrane::story::story_engine() = {};
  lua_close(state);
}

// The selected item is a made one that belongs to no container, so emptying the containers would
// not be enough to clear it.
TEST_F(ItemTest, ANewGameEmptiesTheContainersAndTheSelection) {
  item_table_for_change(item_box::storage).records = {Make(kSword)};
  item_selection_set_made(Make(kHerb));
  new_game_setup();
  EXPECT_TRUE(item_table(item_box::storage).records.empty());
  EXPECT_EQ(item_tables().storage.parsed, 1);
  EXPECT_EQ(item_tables().storage.valid, 0);
  EXPECT_EQ(selected_item(), nullptr);
}

// The selection holds either a made item or a place in a container. Setting one drops the other,
// which the test checks in both directions.
TEST_F(ItemTest, SelectionPrefersTheMadeItemAndReleasesIt) {
  item_table_for_change(item_box::delivery).records = {Make(kSword), Make(kShield)};
  item_selection_set(item_box::delivery, 1);
  ASSERT_NE(selected_item(), nullptr);
  EXPECT_EQ(selected_item()->id, kShield);
  item_selection_set_made(Make(kHerb));
  EXPECT_FALSE(item_selection().container.has_value());
  EXPECT_EQ(selected_item()->id, kHerb);
  item_selection_set(item_box::delivery, 0);
  EXPECT_EQ(item_selection().made, nullptr);
  EXPECT_EQ(selected_item()->id, kSword);
  // Two records give the indexes 0 and 1, so 2 is the first one outside.
  item_selection_set(item_box::delivery, 2);
  EXPECT_EQ(selected_item(), nullptr) << "outside the container: no container";

  item_selection_set(item_box::delivery, 0);
  // The valid mark can be 0 without a change, as after a new game. Asking for the stored form
  // first makes the later check depend on the change itself.
  lazy_stored(item_tables().delivery);
  selected_item_for_change()->flags |= item_script_flag;
  EXPECT_EQ(item_tables().delivery.valid, 0) << "a change marks the container";
  clear_item_selection();
  EXPECT_EQ(selected_item(), nullptr);
}

}  // namespace

}  // namespace item_test
