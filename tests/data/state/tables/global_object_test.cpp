// The dungeon-visit state: its inline ten-element form, read onto a fresh state, and the
// reservation records with their factories, remap and stored form.
#include "data/state/tables/global_object.h"

#include <functional>

#include "data/state/state_fixture.h"
#include "support/test_names.h"

namespace global_object_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// Checks the dungeon-visit state's ten-element form and the reservation records in its last
// element. Written serialises a state as the only element of a root array; Loaded parses such
// bytes, loads the inner array and returns the installed state, so a round trip is
// Loaded(Written(state)). Tests of a single element use FormWith to put nulls before it. TearDown
// drops the installed state, which the base fixture does not clear.
class GlobalObject : public data_test::GameStateTest {
 protected:
  void TearDown() override {
    global_object_install(nullptr);
    GameStateTest::TearDown();
  }
  // The state's inline form as the only element of a root array.
  static std::vector<std::uint8_t> Written(const global_object_t& state) {
    tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
    write_global_object(state, root);
    return tovrane::value_writer_take(root);
  }
  // The state a load makes of `bytes` (a root array holding the inline form).
  static global_object_t& Loaded(const std::vector<std::uint8_t>& bytes) {
    const tovrane::value_node root = data_test::Parse(bytes);
    load_global_object(*(*root.array())[0].array());
    return *find_global_object();
  }
  static global_object_t& Loaded(TaggedDocument doc) {
    const std::string text = doc.Bytes();
    // The vector lives only until the inner Loaded returns. That is enough, because the reference
    // handed back is to the installed state and not into the bytes.
    return Loaded(std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // A document whose inline form holds nulls up to index `index` and then what `fill` adds.
  static TaggedDocument FormWith(int index, const std::function<void(TaggedDocument&)>& fill) {
    TaggedDocument doc = TaggedDocument::Array();
    doc.OpenArray();
    for (int k = 0; k < index; ++k) doc.Null();
    fill(doc);
    return doc;
  }
};

TEST_F(GlobalObject, AFreshStateRoundTrips) {
  const global_object_t& back = Loaded(Written(global_object_t{}));
  EXPECT_EQ(back.head_value, 2147483647);
  EXPECT_EQ(back.ref_id, 0xFFFFFFFFu);
  EXPECT_EQ(back.ref_value, -1);
  EXPECT_TRUE(back.pair_table.empty());
  EXPECT_TRUE(back.reservations.empty());
}

TEST_F(GlobalObject, AFilledStateRoundTrips) {
  global_object_t state;
  // The five plain numbers all differ, so a field that is written at one place and read from
  // another would show.
  state.head_value = 3;
  state.step_flag = true;
  state.step_count = 4;
  state.step_count_b = 5;
  state.ref_id = 6;
  state.ref_value = 7;
  state.pair_table = {{1, 2}, {-3, 4}};
  state.id_queue = {9, 8};
  state.step_map = {{2, {10, -11}}};
  const global_object_t& back = Loaded(Written(state));
  EXPECT_EQ(back.head_value, 3);
  EXPECT_TRUE(back.step_flag);
  EXPECT_EQ(back.step_count, 4);
  EXPECT_EQ(back.step_count_b, 5);
  EXPECT_EQ(back.ref_id, 6u);
  EXPECT_EQ(back.ref_value, 7);
  EXPECT_EQ(back.pair_table, state.pair_table);
  EXPECT_EQ(back.id_queue, state.id_queue);
  EXPECT_EQ(back.step_map, state.step_map);
}

TEST_F(GlobalObject, ShortRecordsTakeTheirKindsDefaults) {
  const global_object_t& back = Loaded(FormWith(9, [](TaggedDocument& doc) {
    // A kind number comes first and the arrays after it are records of that kind. Three elements
    // do not reach the fields that a kind adds, which keep their defaults: 0 for kind 2, and -1
    // twice for kind 3.
    doc.OpenArray().Signed(3).OpenArray().Signed(1).Signed(2).Signed(3).Close();
    doc.Signed(2).OpenArray().Signed(4).Signed(5).Signed(6).Close().Close();
  }));
  ASSERT_EQ(back.reservations.size(), 2u);
  // A cast to a reference throws if the factory made another type, so a wrong record type fails
  // the test.
  const auto& two = dynamic_cast<const reserve_t<2>&>(*back.reservations.find(2)->second);
  const auto& three = dynamic_cast<const reserve_t<3>&>(*back.reservations.find(3)->second);
  EXPECT_EQ(two.extra_a, 0);
  EXPECT_EQ(three.reserve_id, 1);
  EXPECT_EQ(three.extra_a, -1);
  EXPECT_EQ(three.extra_b, -1);
}

TEST_F(GlobalObject, RemapChangesOnlyAMappedId) {
  reserve_t<1> record;
  record.reserve_id = 5;
  // The map leads from old id to new. It has no entry for 5, so the id stays.
  record.remap({{6, 60}});
  EXPECT_EQ(record.reserve_id, 5);
  record.remap({{5, 50}});
  EXPECT_EQ(record.reserve_id, 50);
}

TEST_F(GlobalObject, RecordsAreWrittenByKindThenInInsertionOrder) {
  global_object_t state;
  // Added in the order 11, 33, 12 but expected as 1, [11], [12], 3, [33]: five items, with each
  // kind number written once before its records.
  for (const auto& [kind, id] : {std::pair{1, 11}, std::pair{3, 33}, std::pair{1, 12}}) {
    reservation record = make_reservation(kind, {});
    record->reserve_id = id;
    add_reservation(state, std::move(record));
  }
  // Kept in a variable because the tree below points into these bytes.
  const std::vector<std::uint8_t> bytes = Written(state);
  const tovrane::value_node root = data_test::Parse(bytes);
  const tovrane::value_array& items = *(*(*root.array())[0].array())[9].array();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(value_to_int(items[0], 0), 1);
  EXPECT_EQ(value_to_int((*items[1].array())[0], 0), 11);
  EXPECT_EQ(value_to_int((*items[2].array())[0], 0), 12);
  EXPECT_EQ(value_to_int(items[3], 0), 3);
  EXPECT_EQ((*items[4].array()).size(), 5u);
  // The reader applies kind 1 to both arrays that follow it, so all three records come back.
  EXPECT_EQ(Loaded(bytes).reservations.size(), 3u);
}

// The reader carries a current kind along the array. Without one a record is dropped, and an
// unknown number does not replace the kind in force, so [4] becomes a record of kind 2.
TEST_F(GlobalObject, ArraysBeforeTheFirstKindAndUnknownKindsKeepNoRecordOrTheKind) {
  const global_object_t& back = Loaded(FormWith(9, [](TaggedDocument& doc) {
    doc.OpenArray().OpenArray().Signed(1).Close();                  // no kind yet
    doc.Signed(2).Signed(7).OpenArray().Signed(4).Close().Close();  // 7 keeps kind 2
  }));
  ASSERT_EQ(back.reservations.size(), 1u);
  EXPECT_EQ(back.reservations.begin()->first, 2);
}

// cells adds the content of the pair table's array, whose first cell is the row width.
struct PairTableCase {
  std::string name;
  std::function<void(TaggedDocument&)> cells;
  std::vector<id_pair> expected;
};

class PairTables : public GlobalObject, public ::testing::WithParamInterface<PairTableCase> {};

TEST_P(PairTables, Read) {
  // The pair table is at index 1 of the form, so a single null goes before it.
  const global_object_t& back = Loaded(FormWith(1, [this](TaggedDocument& doc) {
    doc.OpenArray();
    GetParam().cells(doc);
    doc.Close();
  }));
  EXPECT_EQ(back.pair_table, GetParam().expected);
}

// Each row gives its first two cells as a pair. With width 3 the cells 5, 6, 0 form a row and 7, 8
// are one cell short, so only {5, 6} is kept. Width 1 has no room for a pair, and 2147483647 asks
// for far more cells than there are.
INSTANTIATE_TEST_SUITE_P(
    Widths, PairTables,
    ::testing::Values(
        PairTableCase{"width_1_reads_nothing", [](TaggedDocument& d) { d.Signed(1).Signed(5).Unsigned(6); }, {}},
        PairTableCase{"huge_width_reads_nothing",
                      [](TaggedDocument& d) { d.Signed(2147483647).Signed(5).Unsigned(6); }, {}},
        PairTableCase{"width_3_skips_its_third_cell_and_a_partial_row",
                      [](TaggedDocument& d) { d.Signed(3).Signed(5).Unsigned(6).Signed(0).Signed(7).Unsigned(8); },
                      {{5, 6}}},
        PairTableCase{"rows_with_a_0_or_no_b_are_dropped",
                      [](TaggedDocument& d) {
                        // The rows are 0 with 1, 2 with 0xFFFFFFFF, and 3 with 4. The first has a
                        // zero a and the second the value that stands for no b, so only the third
                        // stays.
                        d.Signed(2).Signed(0).Unsigned(1).Signed(2).Unsigned(0xFFFFFFFFu).Signed(3).Unsigned(4);
                      },
                      {{3, 4}}}),
    test_support::ByName());

TEST_F(GlobalObject, QueueSkipsNoIdAndStepMapSkipsKeyZero) {
  // Index 6 is the queue, 7 is left null and 8 is the step map. The row for key 5 has only one
  // value, so the entry's second one is 0.
  const global_object_t& back = Loaded(FormWith(6, [](TaggedDocument& doc) {
    doc.OpenArray().Unsigned(3).Unsigned(0xFFFFFFFFu).Unsigned(4).Close();
    doc.Null();
    doc.OpenArray().OpenArray().Signed(0).Unsigned(1).Close().OpenArray().Signed(5).Unsigned(6).Close().Close();
  }));
  EXPECT_EQ(back.id_queue, (std::deque<std::uint32_t>{3, 4}));
  EXPECT_EQ(back.step_map, (std::map<std::int32_t, step_entry>{{5, {6, 0}}}));
}

}  // namespace

}  // namespace global_object_test
