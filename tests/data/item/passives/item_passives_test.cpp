// Item passives on fixture passive records: own, carried, shared and append passives, the map
// they are collected in and its queries.
#include "data/item/passives/item_passives.h"

#include "data/item/item_fixture.h"
#include "support/test_names.h"

namespace item_test {
namespace {

using namespace tovrane::data;
using tovrane::info::passive;

// The parameter of record 0x24800001, and so the key under which its count comes back in
// ParameterQueries.
constexpr std::int32_t kParam = 0x24000014;

// Fixture with a small passive table. item_passives takes an item, the key of the unit asking and
// a flag for taking everything; it looks up records by grant id and collects them in a
// passive_map, each with a count. Entries then reads one kind out of that map.
class ItemPassives : public ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    // The first two fields are the grant id and the kind, then comes the parameter; a last field
    // of 2 marks a shared record. Append 3 leads to 0x24800001 on a weapon and to 0x24400001 on a
    // protector. Both are of kind 3, so tests tell them apart by grant id.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(0x24800001, 3, kParam, 0), Passive(0x24810001, 5, 0, 0), Passive(0x24400001, 3, 7, 0),
        Passive(kSword, 7, 0, 0), Passive(kSword, 8, 0, 2),
        Passive(kSharedSword, 7, 0, 0), Passive(kSharedSword, 8, 0, 2), Passive(kSharedSword, 7, 1, 2),
        Passive(kCharm, 9, 0, 0)}));
  }

  // The owner key makes the item worn. Tests pass the same key to item_passives for the wearer and
  // another one for a unit looking on.
  static item_t Worn(std::int32_t id, std::int32_t key) {
    item_t item = Make(id, 2);
    item.set_owner(key);
    return item;
  }
  // Kind -> the grant ids and counts of its entries, in order.
  static std::vector<std::pair<std::int32_t, unsigned>> Entries(const passive_map& map, std::int32_t kind) {
    std::vector<std::pair<std::int32_t, unsigned>> out;
    for (const auto& [entry, count] : map.equal_range(static_cast<passive>(kind))) out.emplace_back(entry.grant_id, count);
    return out;
  }
  using Grants = std::vector<std::pair<std::int32_t, unsigned>>;
};

TEST_F(ItemPassives, AnAppendInBothSlotsCountsTwice) {
  item_t twin = Worn(kTwinSword, kUnitSword);
  twin.set_append(0, 3);
  twin.set_append(1, 3);
  // The same grant found twice makes one entry with count 2, not two entries.
  EXPECT_EQ(Entries(item_passives(twin, kUnitSword, false), 3), (Grants{{0x24800001, 2}}));
  item_t sword = Worn(kSword, kUnitSword);
  sword.set_append(0, 3);
  sword.set_append(1, 3);
  // The second append is set on the item, but a one-slot sword does not read it.
  EXPECT_EQ(Entries(item_passives(sword, kUnitSword, false), 3), (Grants{{0x24800001, 1}})) << "one slot";
}

TEST_F(ItemPassives, TheExtraAppendAndTheProtectorBit) {
  item_t sword = Worn(kSword, kUnitSword);
  sword.flags |= item_extra_append;
  EXPECT_EQ(Entries(item_passives(sword, kUnitSword, false), 5), (Grants{{0x24810001, 1}}));
  item_t shield = Make(kShield);
  shield.set_append(0, 3);
  // The shield has no owner, so true is needed to collect anything from it.
  EXPECT_EQ(Entries(item_passives(shield, 0, true), 3), (Grants{{0x24400001, 1}}));
  item_t ring = Make(kRing);
  ring.set_append(0, 3);
  ring.flags |= item_extra_append;
  EXPECT_TRUE(item_passives(ring, 0, true).empty()) << "the third type has no append passives";
}

TEST_F(ItemPassives, ACarriedGrantCountsTheStack) {
  const passive_map map = item_passives(Make(kCharm, 0, 5), 0, false);
  EXPECT_EQ(Entries(map, 9), (Grants{{kCharm, 5}}));
  // An empty stack still counts as one.
  EXPECT_EQ(Entries(item_passives(Make(kCharm, 0, 0), kUnitSword, false), 9), (Grants{{kCharm, 1}}));
}

TEST_F(ItemPassives, WornByAnotherUnitOnlySharedPassivesWhenTheMasterAllows) {
  const passive_map shared = item_passives(Worn(kSharedSword, kUnitOther), kUnitSword, false);
  EXPECT_TRUE(map_has_kind(passive{8}, shared));
  EXPECT_FALSE(map_has_kind(passive{9}, shared));
  EXPECT_EQ(Entries(shared, 8), (Grants{{kSharedSword, 1}}));
  // The shared sword has two records of kind 7, and only the one whose last field is 2 reaches
  // another unit. With the record of kind 8 that makes the two entries counted below.
  EXPECT_EQ(Entries(shared, 7), (Grants{{kSharedSword, 1}})) << "only the shared record of kind 7";
  EXPECT_EQ(shared.size(), 2u);
  // This sword has a shared record of kind 8 too, but its master does not allow sharing, so
  // nothing comes through.
  EXPECT_TRUE(item_passives(Worn(kSword, kUnitOther), kUnitSword, false).empty());
}

TEST_F(ItemPassives, UnwornEquipmentGivesNothingUnlessAll) {
  EXPECT_TRUE(item_passives(Make(kSword), kUnitSword, false).empty());
  EXPECT_TRUE(item_passives(Make(kSword), 0, false).empty()) << "key 0 is no wearer";
  const passive_map all = item_passives(Make(kSword), kUnitSword, true);
  ASSERT_EQ(all.groups().size(), 2u);
  EXPECT_EQ(all.groups()[0].first, passive{7}) << "kinds in first-insertion order";
  EXPECT_EQ(all.groups()[1].first, passive{8});
  EXPECT_TRUE(item_passives(Make(kHerb, 0, 3), kUnitSword, true).empty()) << "a stack without the carried bit";
}

TEST_F(ItemPassives, EqualKindsKeepInsertionOrder) {
  passive_map map;
  // Adds each record of the id with the given count, in table order: kinds 7, 8 and 7 here.
  fld_table_select(kSharedSword, map, 3);
  // A count of 0 adds nothing, so the map ends with 3 + 2 = 5 entries.
  fld_table_select(kSword, map, 0);
  fld_table_select(kSword, map, 1);
  EXPECT_EQ(Entries(map, 7), (Grants{{kSharedSword, 3}, {kSharedSword, 3}, {kSword, 1}}));
  // The second entry of kind 7 is the record with parameter 1, so records of one grant also keep
  // their table order.
  EXPECT_EQ(map.equal_range(passive{7})[1].first.record->passive_param(), 1);
  EXPECT_EQ(map.size(), 5u);
}

TEST_F(ItemPassives, ParameterQueries) {
  item_t twin = Make(kTwinSword);
  twin.set_append(0, 3);
  twin.set_append(1, 3);
  // Only the append's record has a parameter other than 0, so the same sword without appends
  // answers false.
  EXPECT_TRUE(item_has_passive_param(twin));
  EXPECT_FALSE(item_has_passive_param(Make(kTwinSword)));
  // Sums are kept per parameter: the two records of kind 7 have parameters 0 and 1 and are not
  // merged.
  const auto sums = item_passive_sums(Worn(kSharedSword, kUnitSword), passive{7}, kUnitSword, false);
  EXPECT_EQ(sums, (std::map<std::int32_t, std::uint32_t>{{0, 1}, {1, 1}}));
  // One parameter met in both slots adds up to 2.
  EXPECT_EQ(item_passive_sums(twin, passive{3}, 0, true), (std::map<std::int32_t, std::uint32_t>{{kParam, 2}}));
}

TEST(PassiveKindTested, ExactlyTheListedKinds) {
  std::vector<std::int32_t> tested;
  // Starts below zero and runs well past 95, the highest kind listed, so that kinds outside the
  // list are tried too.
  for (std::int32_t kind = -1; kind <= 200; ++kind) {
    if (passive_kind_tested(kind)) tested.push_back(kind);
  }
  EXPECT_EQ(tested, (std::vector<std::int32_t>{2, 3, 22, 23, 32, 50, 55, 56, 62, 63, 95}));
}

// The three zero bytes count as well: each one multiplies the hash by the prime once more, so
// hashing only the byte 01 would give another value.
TEST(FnvKeyHash, HashesTheFourLittleEndianBytes) {
  // FNV-1a of the bytes 01 00 00 00.
  EXPECT_EQ(fnv1a_key_hash<std::int32_t>{}(1), 0xFB69B604u);
}

}  // namespace

}  // namespace item_test
