// The stored form of item records and of the item containers, byte for byte.
#include "data/item/record/item_stored.h"

#include <string>

#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_tables.h"
#include "data/item/item_fixture.h"
#include "support/test_names.h"

namespace item_test {
namespace {

using namespace tovrane::data;
using test_support::TaggedDocument;

// Writes one record into a root array and returns the bytes as a string, so they compare directly
// with what TaggedDocument builds.
std::string Written(const item_t& item) {
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  write_item(root, item);
  const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(root);
  return {bytes.begin(), bytes.end()};
}

// The root array itself is the record: id, flags, then the values, without a container around it.
item_t Read(const std::string& bytes) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  const tovrane::value_node root = data_test::Parse(data);
  return read_item(*root.array());
}

// The item and the expected bytes are functions because kWrites is built before any test runs.
// They are called inside the test, after the fixture has been set up and the masters can be found.
struct WriteCase {
  std::string name;
  std::function<item_t()> item;
  std::function<TaggedDocument()> expected;
};

class ItemWritten : public ItemTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ItemWritten, Bytes) { EXPECT_EQ(Written(GetParam().item()), GetParam().expected().Bytes()); }

// The order is id, flags, then for a stack the count and a rot other than 0. Equipment writes only
// the values its flags announce: 0x02 for the owner, 0x04 for the level, 0x40 for the appends.
const WriteCase kWrites[] = {
    {"equipment with level 0 no owner no appends", [] { return Make(kSword, 2); },
     [] { return std::move(TaggedDocument::Array().Signed(kSword).Unsigned(0x11)); }},
    {"a stack with rot 0", [] { return Make(kHerb, 0, 3); },
     [] { return std::move(TaggedDocument::Array().Signed(kHerb).Unsigned(0).Signed(3)); }},
    {"a stack with a rot", [] {
       // A rot of 0 is left out, as in the case above, so only a different value adds a fourth
       // element. It is written in single precision.
       item_t herb = Make(kHerb, 1, 3);
       herb.set_rot(0.5f);
       return herb;
     }, [] { return std::move(TaggedDocument::Array().Signed(kHerb).Unsigned(0x08).Signed(3).Single(0.5f)); }},
    {"equipment with owner level and one append writes both slots", [] {
       // 0x57 is 0x11 for identified equipment plus 0x02, 0x04 and 0x40 for the owner, level and
       // appends that follow.
       item_t sword = Make(kSword, 2);
       sword.set_owner(kUnitSword);
       sword.set_level(-2);
       sword.set_append(0, 3);
       return sword;
     }, [] { return std::move(TaggedDocument::Array().Signed(kSword).Unsigned(0x57).Signed(kUnitSword).Signed(-2).Signed(3).Signed(0)); }},
    {"equipment keeps locked script and high bits", [] {
       // 0x102E9 is made of 0x01 and 0x08 from making the sword in mode 1, 0x2A0 for the three
       // named flags, 0x10000, and 0x40 because an append is present. The empty slot 0 is written
       // as 0 so that the 9 keeps its place.
       item_t sword = Make(kSword, 1);
       sword.flags |= item_locked | item_script_flag | item_extra_append | 0x10000;
       sword.set_append(1, 9);
       return sword;
     }, [] { return std::move(TaggedDocument::Array().Signed(kSword).Unsigned(0x102E9).Signed(0).Signed(9)); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ItemWritten, ::testing::ValuesIn(kWrites), test_support::ByName());

class ItemRead : public ItemTest {};

// A missing count stays 0: reading limits a stack from above but does not raise it to 1.
TEST_F(ItemRead, MissingElementsReadZero) {
  const item_t herb = Read(TaggedDocument::Array().Signed(kHerb).Bytes());
  EXPECT_EQ(herb.info, tovrane::info::unitinf_find(kHerb));
  EXPECT_EQ(herb.flags, 0u);
  EXPECT_EQ(herb.stack(), 0);
  EXPECT_EQ(herb.rot(), 0.0f);
}

// Values are taken by position, and a nested array or object uses up one position. The array
// stands for the flags, so the 4 after it is still the count, and the object stands for the rot.
TEST_F(ItemRead, AnArrayForANumberReadsZero) {
  const item_t herb = Read(TaggedDocument::Array().Signed(kHerb).OpenArray().Signed(1).Close().Signed(4).OpenObject().Close().Bytes());
  EXPECT_EQ(herb.flags, 0u);
  EXPECT_EQ(herb.stack(), 4);
  EXPECT_EQ(herb.rot(), 0.0f);
}

// The limit comes from the master of the stored id. A count equal to it is kept, the coin's limit
// leaves INT32_MAX whole, and id 999 without a master is held to 1.
TEST_F(ItemRead, AStackAboveItsKindsLimitReadsAsTheLimit) {
  const std::int32_t limit = item_stack_limit(tovrane::info::unitinf_find(kHerb));
  EXPECT_EQ(Read(TaggedDocument::Array().Signed(kHerb).Unsigned(0).Signed(INT32_MAX).Bytes()).stack(), limit);
  EXPECT_EQ(Read(TaggedDocument::Array().Signed(kHerb).Unsigned(0).Signed(limit).Bytes()).stack(), limit);
  EXPECT_EQ(Read(TaggedDocument::Array().Signed(kCoin).Unsigned(0).Signed(INT32_MAX).Bytes()).stack(), INT32_MAX);
  EXPECT_EQ(Read(TaggedDocument::Array().Signed(999).Unsigned(0x10).Signed(INT32_MAX).Bytes()).stack(), 1);
}

// The record is kept although its id is unknown, so info can be null after reading. The rot may be
// stored as a double; 0.25 is exact in both widths, so plain equality holds.
TEST_F(ItemRead, AnUnknownIdLeavesNoMaster) {
  const item_t unknown = Read(TaggedDocument::Array().Signed(999).Unsigned(0).Signed(2).Double(0.25).Bytes());
  EXPECT_EQ(unknown.id, 999);
  EXPECT_EQ(unknown.info, nullptr);
  EXPECT_EQ(unknown.stack(), 1) << "a kind without a master record stacks to 1";
  EXPECT_EQ(unknown.rot(), 0.25f);
}

TEST_F(ItemRead, PresenceBitsChooseTheValuesAndNeverStay) {
  // 0x10055 announces a level (0x04) and appends (0x40) but no owner (0x02), so -3 is the level
  // and 3 and 4 fill the slots. Once used, both bits are removed, leaving 0x10011.
  const item_t sword = Read(TaggedDocument::Array().Signed(kSword).Unsigned(0x10055).Signed(-3).Signed(3).Signed(4).Bytes());
  EXPECT_EQ(sword.flags, 0x10011u);
  EXPECT_EQ(sword.owner(), 0) << "no owner bit";
  EXPECT_EQ(sword.level(), -3);
  EXPECT_EQ(sword.append(0), 3);
  EXPECT_EQ(sword.append(1), 4);
  // 0x43 announces an owner and appends, but only one value follows: the owner takes the 7 and the
  // slots read 0.
  const item_t short_sword = Read(TaggedDocument::Array().Signed(kSword).Unsigned(0x43).Signed(7).Bytes());
  EXPECT_EQ(short_sword.owner(), 7);
  EXPECT_EQ(short_sword.append(0), 0);
  EXPECT_EQ(short_sword.flags, 0x01u);
  // Without the equipment bit the presence bits do not shift the values, so the 1 stands where the
  // count belongs. The bits are still stripped.
  const item_t stack = Read(TaggedDocument::Array().Signed(kHerb).Unsigned(0x46).Signed(1).Bytes());
  EXPECT_EQ(stack.flags, 0u);
}

class ItemTables : public ItemTest {};

TEST_F(ItemTables, ContainersRoundTrip) {
  item_container_t& bag = item_table_for_change(item_box::belongings);
  item_t sword = Make(kSword, 1);
  sword.set_owner(kUnitSword);
  sword.set_append(1, 5);
  item_t herb = Make(kHerb, 2, 4);
  herb.set_rot(-1.5f);
  // The empty record sits in the middle so that leaving it out shifts the later ones: herb and
  // stone come back at indexes 1 and 2.
  bag.records = {sword, item_t{}, herb, Make(kStone, 0, 5)};
  bag.limit = 40;
  const std::string stored = data_test::Stored(item_tables().belongings);

  // The tables are reset first, so what is compared below can only come from the stored bytes.
  item_tables() = {};
  data_test::Load(item_tables().belongings, stored);
  const item_container_t& read = item_table(item_box::belongings);
  EXPECT_EQ(read.limit, 40u);
  ASSERT_EQ(read.records.size(), 3u) << "the empty record is not stored";
  EXPECT_TRUE(item_equal(read.records[0], sword));
  EXPECT_EQ(read.records[0].append(1), 5);
  EXPECT_TRUE(item_equal(read.records[1], herb));
  EXPECT_EQ(read.records[2].info, tovrane::info::unitinf_find(kStone));
  EXPECT_EQ(data_test::Stored(item_tables().belongings), stored) << "read, not changed: the same bytes";
}

// A bag stored with a stack of a kind that has no master record: every stored count costs at
// most one record, so storing all keeps the bag within its limit at once.
TEST_F(ItemTables, AStoredStackOfAnUnknownKindStoresAsOneRecord) {
  // The leading 40 is the limit and each array after it a record. The count of 2000 is read as 1,
  // because id 999 has no master, while the stone's 5 is within its limit.
  data_test::Load(item_tables().belongings, TaggedDocument::Array()
                                                .Unsigned(40)
                                                .OpenArray().Signed(999).Unsigned(0x10).Signed(2000).Close()
                                                .OpenArray().Signed(kStone).Unsigned(0).Signed(5).Close()
                                                .Bytes());
  ASSERT_EQ(item_table(item_box::belongings).records.size(), 2u);
  EXPECT_EQ(item_table(item_box::belongings).records[0].stack(), 1);
  // The count in the message is 1 because only the unknown stack was cut.
  EXPECT_NE(Log().find(u"item table: 1 stored stacks above their kind's limit were read as the limit."),
            std::u16string::npos);
  item_table_for_change(item_box::storage).limit = 40;
  EXPECT_EQ(tovrane::data::can_store_all(1), 0);
  EXPECT_TRUE(tovrane::data::store_all(1));
  EXPECT_EQ(item_table(item_box::belongings).records.size(), 2u) << "both stay, one record each";
}

TEST_F(ItemTables, EmptyRootOrLeadingArrayGivesLimitZero) {
  data_test::Load(item_tables().storage, TaggedDocument::Array().Bytes());
  EXPECT_EQ(item_table(item_box::storage).limit, 0u);
  // The first element is a record where the limit belongs. The limit becomes 0, but the array is
  // still read as a record, so a container can hold more than its limit after loading.
  data_test::Load(item_tables().belongings,
                  TaggedDocument::Array().OpenArray().Signed(kHerb).Unsigned(0).Signed(2).Close().Bytes());
  EXPECT_EQ(item_table(item_box::belongings).limit, 0u);
  EXPECT_EQ(item_table(item_box::belongings).records.size(), 1u);
}

// The 7 is the limit because it comes first. The later 5, the text and the null make no record and
// leave no gap, so the herb has index 1.
TEST_F(ItemTables, NonArraysAreSkipped) {
  data_test::Load(item_tables().storage, TaggedDocument::Array()
                                             .Unsigned(7).Signed(5).String("x")
                                             .OpenArray().Signed(kSword).Unsigned(0x11).Close()
                                             .Null()
                                             .OpenArray().Signed(kHerb).Unsigned(0).Signed(2).Close()
                                             .Bytes());
  const item_container_t& storage = item_table(item_box::storage);
  EXPECT_EQ(storage.limit, 7u);
  ASSERT_EQ(storage.records.size(), 2u);
  EXPECT_EQ(storage.records[1].stack(), 2);
}

// Storage reads an empty root as limit 0. The delivery box gets item_no_limit both then and when a
// 4 is stored.
TEST_F(ItemTables, TheDeliveryBoxReadsNoLimitWhateverIsStored) {
  data_test::Load(item_tables().delivery, TaggedDocument::Array().Unsigned(4).Bytes());
  EXPECT_EQ(item_table(item_box::delivery).limit, item_no_limit);
  data_test::Load(item_tables().delivery, TaggedDocument::Array().Bytes());
  EXPECT_EQ(item_table(item_box::delivery).limit, item_no_limit);
}

// The first two checks read item_tables() directly, so they see the starting state before
// item_table has been asked for any container.
TEST_F(ItemTables, AProcessStartsWithUnparsedUnlimitedContainers) {
  EXPECT_EQ(item_tables().belongings.parsed, 0);
  EXPECT_EQ(item_tables().storage.table.limit, item_no_limit);
  EXPECT_EQ(item_table(item_box::delivery).records.size(), 0u);
}

}  // namespace

}  // namespace item_test
