// The battle system's valet functions as scripts call them: the valet list, the build-up cost
// preview, the youriki-rank previews with their defaults, and the stub without results.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camp/script/battle_functions.h"
#include "data/progress/progress_fixture.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/state/tables/value_stores.h"

namespace battle_valet_functions_test {
namespace {

using progress_test::FldRecord;
using progress_test::ProgressTest;

// Calls the valet functions from Lua and compares all their results as one line of text. SetUp
// writes small level, unit, master and configuration tables and registers the functions in a new
// Lua state. A test then puts valets into the shared valet table and money-like limits into the
// value store, and Call wraps an expression, runs it and returns its results or the error.
constexpr std::int32_t kValetA = 3, kValetB = 0x10000005;

// A master record teaching one skill from youriki rank 1 to 5.
FldRecord RankMaster(std::int32_t id) {
  FldRecord record(128);
  record.Set<std::int32_t>(0, id).Set<std::int32_t>(8, 100).Set<std::int16_t>(12, 32767).Set<std::int16_t>(14, 5);
  return record;
}

// Levels 1-6 with the valet cap at 5; three youriki ranks needing 10, 30, 20 and costing 100,
// 200, 400. Valets A and B; a fresh Lua state with the group registered.
class BattleValetFunctions : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The index is the level, so the first entry is unused: level 2 begins at 50, level 4 at 100
    // and level 5, the valets' cap, at 150.
    WriteLevels({0, 0, 50, 60, 100, 150, 200});
    WriteUnits({progress_test::Unit(kValetA, 1), progress_test::Unit(kValetB, 1)});
    WriteTable("btMaster", test_support::Fld1(128, {RankMaster(kValetA)}));
    WriteRealConfig(205, {{6, 100}, {7, 5}, {10, 6}, {11, 600}, {12, 0.5}, {13, 0}, {198, 3}, {199, 10},
                          {200, 100}, {201, 30}, {202, 200}, {203, 20}, {204, 400}});
    state_.reset(luaL_newstate());
    luaL_openlibs(state_.get());
    tovrane::camp::register_battle_functions(state_.get());
  }

  // Runs the chunk and answers its results joined by spaces (tables as {a,b,...}), or the error.
  std::string Call(const std::string& chunk) {
    lua_State* const state = state_.get();
    // The chunk is pasted in as the arguments of pack, so it has to be an expression. The count
    // comes from select, which also counts nil results: no result gives an empty text, while a
    // single nil gives "nil".
    const std::string source =
        "local function show(v) if type(v) == 'table' then local t = {} for i = 1, #v do t[i] = tostring(v[i]) end "
        "return '{' .. table.concat(t, ',') .. '}' end return tostring(v) end "
        "local function pack(...) return {n = select('#', ...), ...} end "
        "local r = pack(" + chunk + ") local out = {} "
        "for i = 1, r.n do out[i] = show(r[i]) end return table.concat(out, ' ')";
    // Loading and running both leave their message on top of the stack, so one branch serves both
    // failures.
    if (luaL_loadstring(state, source.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
      const std::string error = lua_tostring(state, -1);
      lua_settop(state, 0);
      return "error: " + error;
    }
    // The text is copied before the stack is cleared, because the pointer belongs to Lua and may
    // go stale once its value is popped.
    std::string result = lua_tostring(state, -1);
    lua_settop(state, 0);
    return result;
  }

  // A valet whose experience puts it at the level beginning there.
  static void ValetAt(std::int32_t id, std::int32_t exp) {
    // The entry has to exist before the next line, which dereferences the looked-up record without
    // a check.
    tovrane::data::valet_table_emplace(id, 1);
    tovrane::data::valet_record_t& record = *tovrane::data::valet_record_mut(id);
    tovrane::data::set_level_exp(record.level, exp, tovrane::data::valet_max_level());
  }

  struct state_closer_t {
    void operator()(lua_State* state) const { lua_close(state); }
  };
  std::unique_ptr<lua_State, state_closer_t> state_;
};

TEST_F(BattleValetFunctions, TheValetListIsAscendingForIdZeroAndAtMostOneValetOtherwise) {
  EXPECT_EQ(Call("BTL_GetValets()"), "{}");
  tovrane::data::valet_table_emplace(kValetB, 1);
  tovrane::data::valet_table_emplace(kValetA, 1);
  // Valet B was added first, yet 3 comes first, so the order is that of the ids. 268435461 is
  // 0x10000005 in decimal.
  EXPECT_EQ(Call("BTL_GetValets()"), "{3,268435461}");
  EXPECT_EQ(Call("BTL_GetValets(0)"), "{3,268435461}");
  EXPECT_EQ(Call("BTL_GetValets(3)"), "{3}");
  EXPECT_EQ(Call("BTL_GetValets(99)"), "{}");
  EXPECT_EQ(Call("BTL_GetValets('x')"), "{3,268435461}") << "a wrong argument takes the default";
  EXPECT_EQ(Call("BTL_GetValets(0/0)"), "{3,268435461}") << "NaN counts as absent";
}

TEST_F(BattleValetFunctions, BuildUpCostsLeaveOutTheLevelNotRaised) {
  ValetAt(kValetA, 100);
  EXPECT_EQ(Call("BTL_GetBuildUpCost(3)"), "{300}") << "one level below the cap";
  ValetAt(kValetB, 50);
  // Experience 50 is level 2, which leaves levels 3, 4 and 5. The costs are running totals: 70,
  // then 70 + 150 = 220, then 220 + 300 = 520. The last step equals the 300 of valet A above.
  EXPECT_EQ(Call("BTL_GetBuildUpCost(268435461)"), "{70,220,520}");
  tovrane::data::set_ivalue(3, 250);
  // With true as second argument, totals above the stored 250 are left out: 70 and 220 stay, 520
  // goes.
  EXPECT_EQ(Call("BTL_GetBuildUpCost(268435461, true)"), "{70,220}");
  EXPECT_EQ(Call("BTL_GetBuildUpCost(99)"), "{}");
  EXPECT_EQ(Call("BTL_GetBuildUpCost()"), "{}");
}

TEST_F(BattleValetFunctions, YourikiPreviewsDefaultToOneRankUpAndToRankZero) {
  tovrane::data::valet_table_emplace(kValetA, 1);
  tovrane::data::set_valet_youriki(kValetA, tovrane::data::valet_youriki(kValetA), 30);
  tovrane::data::set_valet_youriki_rank(kValetA, 1);
  tovrane::data::set_ivalue(3, 1000);
  // The last three results are the rank reached, the youriki that rank needs and the cost. From
  // rank 1 the default leads to rank 2, which needs 30 and costs 200.
  EXPECT_EQ(Call("BTL_TryAddValetYourikiRank(3)"), "1 2 30 200");
  EXPECT_EQ(Call("BTL_TrySetValetYourikiRank(3)"), "1 0 0 0");
  EXPECT_EQ(Call("BTL_TrySetValetYourikiRank(3, 1)"), "0 1 10 0") << "no change";
  // Nine ranks up is cut to rank 3. The cost adds both steps, 200 + 400 = 600, while the need of
  // 20 is that of rank 3 alone.
  EXPECT_EQ(Call("BTL_TryAddValetYourikiRank(3, 9)"), "-1 3 20 600") << "clamped to the valet's limit";
  EXPECT_EQ(tovrane::data::valet_youriki_rank(kValetA), 1) << "a preview changes nothing";
  EXPECT_EQ(Call("BTL_TryAddValetYourikiRank()"), "0 0 0 0");
  EXPECT_EQ(Call("BTL_TrySetValetYourikiRank(0, 2)"), "0 0 0 0");
}

TEST_F(BattleValetFunctions, TheStubsAnswerAsBefore) {
  // An empty text means that no result came back at all, which Call tells apart from a nil.
  EXPECT_EQ(Call("BTL_ResetDisableZako(1, 2, 3)"), "");
  EXPECT_EQ(Call("BTL_GetZakoLevel()"), "0 0");
  EXPECT_EQ(Call("_BTL_GetDungeonReminiscences()"), "0 0");
  EXPECT_EQ(Call("_BTL_GetReminiscenceNumbers()"), "{}");
  EXPECT_EQ(Call("BTL_GetCannotImportItems()"), "{}");
  EXPECT_EQ(Call("_BTL_CarryEnemy(5)"), "false") << "no battle runs";
  EXPECT_EQ(Call("type(BTL_AddValet)"), "function");
}

}  // namespace
}  // namespace battle_valet_functions_test
