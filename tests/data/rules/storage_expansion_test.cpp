// Storage expansions: the row of the next expansion, and the storage limit raised by the
// bought expansions as the scripts' settings allow.
#include "data/rules/storage_expansion.h"

#include <lua.hpp>

#include "data/item/containers/item_tables.h"
#include "data/item/containers/storage_settings.h"
#include "data/progress/progress_fixture.h"
#include "data/state/tables/value_stores.h"
#include "support/test_names.h"

namespace storage_expansion_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;
using test_support::FldRecord;

// Three bought expansions with a gap after bit 13: the storage limit counts all three bits, while
// the next-expansion index stops at the gap.
constexpr std::uint32_t kBits12_13_20 = (1u << 12) | (1u << 13) | (1u << 20);

class StorageExpansion : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    state_ = luaL_newstate();
    tovrane::story::story_engine().state = state_;
    WriteTable("btExpansion", test_support::Fld1(4, {FldRecord(4).Set(0, 10), FldRecord(4).Set(0, 20)}));
  }
  // The engine lets go of the Lua state before it is closed, so it never holds a pointer to a
  // closed state.
  void TearDown() override {
    tovrane::story::story_engine() = {};
    lua_close(state_);
    ProgressTest::TearDown();
  }
  // The answer is the Lua return list: starting capacity, maximum, and growth per expansion. A
  // failed ASSERT leaves just this helper, and the calling test goes on.
  void Settings(const char* answer) {
    const std::string script = std::string("function DAT_GetStorageSettings() return ") + answer + " end";
    ASSERT_EQ(luaL_dostring(state_, script.c_str()), 0);
  }
  static std::uint32_t Limit() { return item_table(item_box::storage).limit; }
  lua_State* state_ = nullptr;
};

// Bits 12 and 14 give 1, because the run ends at the missing bit 13. Bits 12 and 13 give 2, but
// the table has just rows 0 and 1, so the answer is -1; a value with all bits set ends the same
// way.
TEST_F(StorageExpansion, TheIndexIsTheRunOfBitsFrom12) {
  set_ivalue(17, (1 << 12) | (1 << 14));
  EXPECT_EQ(expansion_index(), 1);
  set_ivalue(17, 0);
  EXPECT_EQ(expansion_index(), 0);
  set_ivalue(17, 3 << 12);
  EXPECT_EQ(expansion_index(), -1) << "past the rows";
  set_ivalue(17, -1);
  EXPECT_EQ(expansion_index(), -1);
}

struct CapacityCase {
  std::string name;
  const char* settings;
  std::uint32_t bits;
  std::uint32_t limit;
};

class Capacity : public StorageExpansion, public ::testing::WithParamInterface<CapacityCase> {};

// The limit starts at 0 because larger limits are kept, and `valid` starts at 1 so that its reset
// shows. The result reports the bits that counted, 12 to 30, under the mask 0x7FFFF000.
TEST_P(Capacity, RaisesTheStorageLimit) {
  Settings(GetParam().settings);
  item_table_for_change(item_box::storage).limit = 0;
  item_tables().storage.valid = 1;
  const storage_expansion_result_t result = apply_storage_expansions(GetParam().bits);
  EXPECT_EQ(result, (storage_expansion_result_t{GetParam().bits & 0x7FFFF000u, true}));
  EXPECT_EQ(Limit(), GetParam().limit);
  EXPECT_EQ(item_tables().storage.valid, 0);
}

// The limit is capacity plus growth per set bit, held between 0 and the maximum: 50 + 3 * 10 = 80,
// cut to 60 by a maximum of 60. In the third case just bit 30 counts, giving 50 + 10. The huge
// case adds 2147483647 nineteen times, far beyond 32 bits, and -100 + 30 ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, Capacity,
    ::testing::Values(CapacityCase{"three expansions", "50, 200, 10", kBits12_13_20, 80},
                      CapacityCase{"at the maximum", "50, 60, 10", kBits12_13_20, 60},
                      CapacityCase{"bits outside 12 to 30 ignored", "50, 200, 10", 0x80000FFFu | (1u << 30), 60},
                      CapacityCase{"negative maximum", "50, -5, 10", kBits12_13_20, 0},
                      CapacityCase{"huge growth saturates at the maximum", "2147483647, 2147483647, 2147483647",
                                   0x7FFFF000u, 2147483647},
                      CapacityCase{"negative capacity", "-100, 200, 10", kBits12_13_20, 0}),
    test_support::ByName());

// The limit is compared as an unsigned number. Read as signed, 0xFFFFFFF0 would be -16 and the
// computed 80 would replace it.
TEST_F(StorageExpansion, ALargerLimitIsKept) {
  Settings("50, 200, 10");
  item_table_for_change(item_box::storage).limit = 0xFFFFFFF0u;
  EXPECT_TRUE(apply_storage_expansions(kBits12_13_20).ok);
  EXPECT_EQ(Limit(), 0xFFFFFFF0u);
}

// Two numbers instead of three make the settings unusable. The limit and `valid` then keep their
// values, and the result reports no bits although three were passed in.
TEST_F(StorageExpansion, UnavailableSettingsChangeNothing) {
  Settings("50, 200");
  item_table_for_change(item_box::storage).limit = 7;
  item_tables().storage.valid = 1;
  EXPECT_EQ(apply_storage_expansions(kBits12_13_20), (storage_expansion_result_t{0, false}));
  EXPECT_EQ(Limit(), 7u);
  EXPECT_EQ(item_tables().storage.valid, 1);
}

}  // namespace

}  // namespace storage_expansion_test
