// The lazy holder's rule on the persistent tables, and the value stores' and small tables'
// stored forms with their edge cases.
#include "data/state/tables/game_tables.h"

#include <functional>

#include "data/state/functions/data_functions.h"
#include "data/state/tables/value_stores.h"
#include "data/state/state_fixture.h"
#include "support/test_names.h"

namespace game_tables_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;
using data_test::Load;
using data_test::Stored;

// Checks the lazy holder and the stored forms of the tables it wraps. A test loads bytes into a
// holder, reads or changes the table through its accessors, then looks at the holder's flags or
// asks for the stored form again. The flag parsed tells whether the bytes have been read into the
// table, and valid whether the stored bytes still match it. Rules of single tables are lambdas in
// one parameterised list, and each runs as a test of its own on cleared tables.
class LazyHolder : public data_test::GameStateTest {};

// Index 1 is deliberately unsigned. The writer gives signed numbers for this table, so the loaded
// bytes can be told from newly written ones.
std::string LoadedSignedValues() {
  return TaggedDocument::Array().Null().Unsigned(0x1234567).Signed(-5).Bytes();
}

TEST_F(LazyHolder, ALoadedTableIsWrittenBackByteForByteUntilItIsChanged) {
  const std::string bytes = LoadedSignedValues();
  Load(game_tables().signed_values, bytes);
  EXPECT_EQ(Stored(game_tables().signed_values), bytes) << "never accessed";
  // The bytes were handed back as loaded, without being read into the table.
  EXPECT_EQ(game_tables().signed_values.parsed, 0);
  EXPECT_EQ(get_signed(1), 0x1234567);
  EXPECT_EQ(Stored(game_tables().signed_values), bytes) << "only read";
  set_ivalue(2, -6);
  EXPECT_EQ(game_tables().signed_values.valid, 0);
  // One change causes the whole table to be written from its values: the untouched 0x1234567 turns
  // from unsigned to signed, and the zero at index 0 becomes null.
  EXPECT_EQ(Stored(game_tables().signed_values), TaggedDocument::Array().Null().Signed(0x1234567).Signed(-6).Bytes());
  EXPECT_EQ(game_tables().signed_values.valid, 1);
}

TEST_F(LazyHolder, ANeverLoadedTableWritesItsDefaults) {
  EXPECT_EQ(Stored(game_tables().player_record), TaggedDocument::Array().Signed(1).Signed(1).Signed(0).Signed(0).Bytes());
  EXPECT_EQ(Stored(game_tables().latest_result),
            TaggedDocument::Array().Signed(-1).Signed(0).Unsigned(0).Bool(false).Bytes());
  // A record writes its default fields, but an empty store has no element to write.
  EXPECT_EQ(Stored(game_tables().signed_values), TaggedDocument::Array().Bytes());
}

TEST_F(LazyHolder, AStoredRootThatIsNoArrayGivesTheDefaults) {
  Load(game_tables().player_record, TaggedDocument::Object().Bytes());
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  Load(game_tables().player_record, "");
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
}

TEST_F(LazyHolder, SignedValueAtReadsZeroForAnIndexOutsideTheStore) {
  Load(game_tables().signed_values, LoadedSignedValues());
  EXPECT_EQ(signed_value_at(1), 0x1234567);
  EXPECT_EQ(signed_value_at(2), -5);
  // 3 is one past the last element. The negative indices must read as zero too and not reach
  // memory before the store.
  for (const std::int32_t outside : {3, 1000, -1, INT32_MIN}) EXPECT_EQ(signed_value_at(outside), 0) << outside;
}

// The name is used for the test's own name, so it has to be unique in the list and consist of
// letters, digits and underscores. check is the whole test body.
struct TableCase {
  std::string name;
  std::function<void()> check;
};

// Built on the state fixture, because several checks expect tables that were never loaded.
class TableCases : public data_test::GameStateTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableCases, Hold) { GetParam().check(); }

void LoadSigned(TaggedDocument doc) { data_test::Load(game_tables().signed_values, doc.Bytes()); }

const TableCase kTableCases[] = {
    {"no_pc_is_1_1_0", [] { EXPECT_EQ(player_record(), (level_state_t{1, 1, 0})); }},
    {"pc_of_two_elements",
     [] {
       data_test::Load(game_tables().player_record, TaggedDocument::Array().Signed(7).Signed(9).Bytes());
       EXPECT_EQ(player_record(), (level_state_t{7, 9, 0}));
     }},
    {"zero_at_5_trims_back_to_the_7",
     [] {
       LoadSigned(std::move(TaggedDocument::Array().Signed(1).Signed(2).Signed(3).Signed(7).Null().Signed(4)));
       // Index 5 held the 4. Once it is zero, the null at index 4 is a trailing zero as well, so
       // both go and the store ends at index 3.
       set_ivalue(5, 0);
       EXPECT_EQ(signed_values(), (signed_store{1, 2, 3, 7}));
     }},
    {"zero_beyond_the_end_keeps_valid",
     [] {
       LoadSigned(std::move(TaggedDocument::Array().Signed(1)));
       // Reading past the end gives zero already, so this set has nothing to change: the store
       // does not grow and the stored bytes stay valid.
       set_ivalue(100, 0);
       EXPECT_EQ(signed_values().size(), 1u);
       EXPECT_EQ(game_tables().signed_values.valid, 1);
     }},
    {"one_at_100_grows_to_101",
     [] {
       set_ivalue(100, 1);
       // ASSERT leaves only this lambda, which is the whole test. Without it a store that is too
       // short would be read past its end.
       ASSERT_EQ(signed_values().size(), 101u);
       EXPECT_EQ(signed_values()[99], 0);
       EXPECT_EQ(signed_values()[100], 1);
     }},
    {"an_equal_value_keeps_valid",
     [] {
       LoadSigned(std::move(TaggedDocument::Array().Signed(1).Signed(2)));
       set_ivalue(1, 2);
       EXPECT_EQ(game_tables().signed_values.valid, 1);
     }},
    {"unsigned_read_of_minus_1",
     [] {
       DAT_SetSigned(3, -1);
       // The same 32 bits are read without a sign: 2^32 - 1.
       EXPECT_EQ(DAT_GetUnsigned(3), 4294967295u);
       EXPECT_EQ(DAT_GetSigned(3), -1);
     }},
    {"result_of_one_element",
     [] {
       data_test::Load(game_tables().latest_result, TaggedDocument::Array().Signed(3).Bytes());
       EXPECT_EQ(latest_result(), (latest_result_t{3, 0, 0, false}));
     }},
    {"result_of_an_empty_array_reads_0",
     [] {
       // A loaded array without its first element gives 0, unlike the -1 of a table that was never
       // loaded.
       data_test::Load(game_tables().latest_result, TaggedDocument::Array().Bytes());
       EXPECT_EQ(latest_result().result, 0);
     }},
    {"no_result_is_minus_1", [] { EXPECT_EQ(latest_result(), (latest_result_t{-1, 0, 0, false})); }},
    {"odd_int_map_drops_the_last",
     [] {
       // The five elements make the pairs 2 with 20 and 1 with 10; the key 3 has no value after
       // it.
       data_test::Load(game_tables().valet_youriki,
                                      TaggedDocument::Array().Signed(2).Signed(20).Signed(1).Signed(10).Signed(3).Bytes());
       EXPECT_EQ(valet_youriki_map(game_tables().valet_youriki), (int_map{{1, 10}, {2, 20}}));
     }},
    {"int_map_pair_with_int_min_or_null_key_is_skipped",
     [] {
       // Of the pairs INT32_MIN with 5, null with 6 and 0 with 7 only the last is kept, so 0 is a
       // proper key here. The string at the end has no partner.
       data_test::Load(
           game_tables().valet_best_exp,
           TaggedDocument::Array().Signed(INT32_MIN).Signed(5).Null().Signed(6).Signed(0).Signed(7).String("x").Bytes());
       EXPECT_EQ(valet_youriki_map(game_tables().valet_best_exp), (int_map{{0, 7}}));
     }},
    {"shortcut_of_two_rows_takes_the_first",
     [] {
       TaggedDocument doc = TaggedDocument::Array();
       doc.OpenArray().Signed(1).Signed(INT64_MIN).Signed(3).Close();
       doc.OpenArray().Signed(9).Signed(9).Close();
       data_test::Load(game_tables().shortcuts, doc.Bytes());
       // The first row's missing cells are filled with 0, and INT64_MIN is kept as an ordinary
       // value.
       EXPECT_EQ(shortcut_table(), (shortcut_row{1, INT64_MIN, 3, 0, 0, 0, 0, 0, 0, 0}));
     }},
    {"id_set_reads_non_zero_members",
     [] {
       data_test::Load(game_tables().defeated_kinds,
                                      TaggedDocument::Array().Signed(5).Signed(0).Signed(-2).Null().Bytes());
       EXPECT_EQ(valet_active_map(game_tables().defeated_kinds), (int_set{-2, 5}));
     }},
    {"string_outside_the_code_page_round_trips",
     [] {
       // UTF-8 sequences of three, four and two bytes, with spaces between them.
       const std::string text = "\xe9\x9b\xaa \xf0\x9f\x8c\x99 \xc3\xa9";
       DAT_SetString(2, text);
       const std::string stored = data_test::Stored(game_tables().string_values);
       game_tables().string_values = {};
       data_test::Load(game_tables().string_values, stored);
       EXPECT_EQ(DAT_GetString(2), text);
       // Index 0 was never set. As a gap below index 2 it reads as an empty string after the round
       // trip, not as nil.
       EXPECT_EQ(DAT_GetString(0), "");
     }},
    {"invalid_utf8_is_set_as_nothing_and_read_as_nil",
     [] {
       DAT_SetString(0, "kept");
       // A lead byte without its follower. The set removes the earlier text as well, and the store
       // shrinks to nothing.
       DAT_SetString(0, std::string("\xc3", 1));
       EXPECT_EQ(string_values().size(), 0u);
       data_test::Load(game_tables().string_values,
                                      TaggedDocument::Array().String(std::string("\xff\xfe", 2)).Bytes());
       EXPECT_EQ(DAT_GetString(0), std::nullopt);
     }},
    {"reals_trim_and_read_zero_beyond",
     [] {
       DAT_SetReal(3, 2.5);
       DAT_SetReal(0, 1.0);
       // The zeros that filled indices 1 and 2 go together with index 3, which leaves only the
       // 1.0.
       DAT_SetReal(3, 0.0);
       EXPECT_EQ(real_values(), (real_store{1.0}));
       EXPECT_EQ(DAT_GetReal(7), 0.0);
     }},
    {"huge_index_is_refused",
     [] {
       DAT_SetSigned(70000, 1);
       // Growing to this index would take 2^32 elements. Both refused calls leave their stores
       // empty.
       DAT_SetReal(4294967295u, 1.0);
       EXPECT_EQ(signed_values().size(), 0u);
       EXPECT_EQ(real_values().size(), 0u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Tables, TableCases, ::testing::ValuesIn(kTableCases), test_support::ByName());

}  // namespace

}  // namespace game_tables_test
