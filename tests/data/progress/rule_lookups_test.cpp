// The level caps by kind, with and without their configuration entries, and the categories
// of item master records.
#include "data/progress/rule_lookups.h"

#include <cstring>
#include <string>

#include "data/progress/progress_fixture.h"
#include "support/test_names.h"

namespace rule_lookups_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;

// Kind 0 takes its cap from entry 6, kinds 1 and 3 share entry 8, and kind 2 is 0x7FFF whatever
// the configuration holds.
struct CapCase {
  std::string name;
  std::int32_t kind;
  bool with_ids;  // entries 6 and 8 hold 60 and 80
  std::int32_t cap;
};

class LevelCaps : public ProgressTest, public testing::WithParamInterface<CapCase> {};

TEST_P(LevelCaps, ByKind) {
  const CapCase& c = GetParam();
  if (c.with_ids) {
    // The values differ so that a kind reading the wrong entry would fail.
    WriteConfigEntries(9, {{6, 60}, {8, 80}});
  } else {
    // Six entries are ids 0 to 5. Entries 6 and 8 are then absent, not 0, and that is what selects
    // the default of 100.
    WriteConfigEntries(6, {});
  }
  EXPECT_EQ(level_cap(c.kind), c.cap);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelCaps,
                         testing::Values(CapCase{"player", 0, true, 60}, CapCase{"player default", 0, false, 100},
                                         CapCase{"kind 1", 1, true, 80}, CapCase{"kind 1 default", 1, false, 100},
                                         CapCase{"kind 2", 2, true, 0x7FFF}, CapCase{"kind 2 default", 2, false, 0x7FFF},
                                         CapCase{"kind 3", 3, true, 80}, CapCase{"kind 3 default", 3, false, 100}),
                         test_support::ByName());

struct CategoryCase {
  std::string name;
  std::int32_t id;
  std::int32_t type;
  std::int32_t classes;
  std::int32_t category;
};

// Needs no tables or game state: the category follows from three fields of the record alone.
class ItemCategories : public testing::TestWithParam<CategoryCase> {};

TEST_P(ItemCategories, ByTypeClassAndId) {
  const CategoryCase& c = GetParam();
  // Id, type and class bits sit at byte offsets 0, 12 and 24. The bytes are copied whole into the
  // unit, so the record must be at least as long as unit.bytes.
  test_support::FldRecord bytes(76);
  bytes.Set<std::int32_t>(0, c.id).Set<std::int32_t>(12, c.type).Set<std::int32_t>(24, c.classes);
  tovrane::info::unitinf_t unit;
  std::memcpy(unit.bytes, bytes.Bytes().data(), sizeof unit.bytes);
  EXPECT_EQ(item_category(unit), c.category);
}

// The type is looked at first: 6, 8 and 9 decide on their own. For type 7 the lowest class bit
// counts, so 0x0C (bits 2 and 3) gives 2 + 1 = 3 and 0x30 gives 4 + 1 = 5. 0x40 is not a class
// bit, so that weapon is sorted by id, as type 1 is. An id that matches no group gives 13:
// 0x21000024 is 5, but 0x21000025 is 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemCategories,
    testing::Values(CategoryCase{"type 6", 0x21000099, 6, 0, 6}, CategoryCase{"weapon class bits 0x0C", 0, 7, 0x0C, 3},
                    CategoryCase{"weapon class bit 4", 0, 7, 0x30, 5},
                    CategoryCase{"weapon without class bits by id", 0x21000062, 7, 0x40, 11},
                    CategoryCase{"type 8", 0, 8, 0, 7}, CategoryCase{"type 9", 0, 9, 0, 8},
                    CategoryCase{"id 0x21000020", 0x21000020, 1, 0, 1}, CategoryCase{"id 0x21000024", 0x21000024, 1, 0, 5},
                    CategoryCase{"id 0x21000030", 0x21000030, 1, 0, 7}, CategoryCase{"id 0x21000081", 0x21000081, 1, 0, 8},
                    CategoryCase{"id 0x21000050", 0x21000050, 1, 0, 6}, CategoryCase{"id 0x21000063", 0x21000063, 1, 0, 12},
                    CategoryCase{"any other id", 0x21000025, 1, 0, 13}),
    test_support::ByName());

}  // namespace

}  // namespace rule_lookups_test
