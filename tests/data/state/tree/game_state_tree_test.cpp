// The game-state tree: its members and their order, tables that go back byte for byte, the
// game mode read from "inf", the objects written only while they exist, the battle backup, a
// damaged root, and the tables as the process starts them.
#include "data/state/tree/game_state_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/drop/game_mode.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/reset/game_data_reset.h"
#include "data/state/tables/global_object.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"
#include "data/tagged_numbers.h"
#include "support/test_names.h"

namespace game_state_tree_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// The always-written members, in the order they are written.
const std::vector<std::string> kTableKeys = {"ivalue", "fvalue", "svalue",    "pc",    "exist",    "dvalet", "avalet",
                                             "cvalet", "vyriki", "ryriki",    "rdrp",  "items",    "strage", "delivery",
                                             "notimport", "build", "shortcut", "kill", "bexp"};

// Drop runs on both sides of each test, so a backup writer, a battle state or a game mode set by
// one test does not reach the next one's tree.
class GameStateTree : public data_test::GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    test::clear_reset_hooks();
    Drop();
  }
  // The state is dropped before the base class tears down, the reverse of the order in SetUp.
  void TearDown() override {
    Drop();
    GameStateTest::TearDown();
  }
  static void Drop() {
    // With no writer installed, Write gives a tree without "battle", which the test of the member
    // order counts on.
    set_battle_backup_writer({});
    clear_battle_backup_buffer();
    discard_battle_state();
    global_object_install(nullptr);
    reset_game_mode();
  }

  static std::vector<std::uint8_t> Write() {
    std::vector<std::uint8_t> out;
    // EXPECT is used because a function that returns a value cannot hold an ASSERT. After a
    // failure the test goes on with whatever bytes were written.
    EXPECT_TRUE(write_game_state(out));
    return out;
  }
  // Documents built by hand come as strings and written trees as byte vectors, hence the two
  // overloads. Both hand the reader a begin and an end pointer.
  static bool Read(const std::string& bytes) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return read_game_state(begin, begin + bytes.size());
  }
  static bool Read(const std::vector<std::uint8_t>& bytes) {
    return read_game_state(bytes.data(), bytes.data() + bytes.size());
  }
  static std::vector<std::string> Keys(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> keys;
    // The keys keep the order they have in the bytes, so comparing the lists checks the order as
    // well as the presence.
    for (const auto& key : tovrane::root_member_keys(bytes.data(), bytes.data() + bytes.size()))
      keys.emplace_back(key.c_str());
    return keys;
  }
  // A member's binary bytes.
  static std::string Member(const std::vector<std::uint8_t>& tree, const char* key) {
    // The key must be in the tree, since the result of the lookup is dereferenced at once. For a
    // member that may be absent, a test calls find itself.
    const tovrane::value_node root = data_test::Parse(tree);
    const auto [begin, end] = tovrane::value_binary_range(*root.find(key));
    return std::string(begin, end);
  }
};

// Stored forms with odd contents, each keyed as the tree keys it.
struct odd_table {
  const char* key;
  std::string bytes;
};
// Each entry has something its reader must cope with, such as a key without a value or a second
// row. The same bytes serve both the unchanged write and the rewrite from parsed tables.
std::vector<odd_table> OddTables() {
  return {
      {"ivalue", TaggedDocument::Array().Signed(5).Null().Null().Bytes()},        // trailing nulls
      {"cvalet", TaggedDocument::Array().Signed(3).Signed(4).Signed(9).Bytes()},  // an odd pair map
      {"bexp", TaggedDocument::Array().Signed(INT32_MIN).Signed(7).Signed(2).Signed(1).Bytes()},
      {"shortcut", TaggedDocument::Array().OpenArray().Signed(1).Signed(2).Close().OpenArray().Signed(3).Close().Bytes()},
      {"svalue", TaggedDocument::Array().String("a").String("").Bytes()},
      {"pc", TaggedDocument::Array().Signed(4).Signed(6).Signed(100).Signed(9).Bytes()},
      {"delivery", TaggedDocument::Array().Unsigned(5).Bytes()},
      {"rdrp", TaggedDocument::Array().Bool(true).Signed(2).Unsigned(77).Bytes()},
  };
}

// A tree holding a member no reader knows, then every always-written member (the odd ones where
// given), "status" and "dungeon" as raw bytes.
std::string OddTree() {
  const std::vector<odd_table> odd = OddTables();
  TaggedDocument tree = TaggedDocument::Object();
  // The unknown member comes first, so the reader has to get past it to reach the ones it knows.
  tree.Key("unknown").Signed(1);
  // The elements are the above-zero flag, the value 7, difficulty 2, mode 1 and the adjust flag,
  // in the order the InfMember test uses.
  tree.Key("inf").OpenArray().Bool(true).Signed(7).Signed(2).Signed(1).Bool(false).Close();
  for (const std::string& key : kTableKeys) {
    // A table with no odd form is an empty array, so each always-written key is present and the
    // written tree can be compared whole.
    std::string bytes = TaggedDocument::Array().Bytes();
    for (const odd_table& table : odd)
      if (key == table.key) bytes = table.bytes;
    // Every table is a document of its own, wrapped as binary in the tree. That is what lets an
    // untouched table go back as the bytes it came from.
    tree.Key(key).Binary(bytes);
  }
  tree.Key("status").Binary(TaggedDocument::Array().OpenArray().Double(0.5).Close().Bytes());
  tree.Key("dungeon").Binary(TaggedDocument::Array().Signed(1).Bytes());
  // "result" stands after "status" and "dungeon" because the comparison is byte for byte, and the
  // writer puts it there.
  tree.Key("result").Binary(TaggedDocument::Array().Signed(2).Signed(3).Unsigned(4).Bool(true).Null().Bytes());
  return tree.Bytes();
}

std::string WithoutUnknown(const std::string& tree) {
  // An object with just this member gives its encoded bytes plus one byte at each end. Of n bytes,
  // the n - 2 from index 1 on are the key and its value, and these are cut from the tree.
  const std::string unknown = TaggedDocument::Object().Key("unknown").Signed(1).Bytes();
  // The member's bytes follow the root tag.
  std::string copy = tree;
  copy.erase(copy.find(unknown.substr(1, unknown.size() - 2)), unknown.size() - 2);
  return copy;
}

// Nothing asks for a table between reading and writing, so even the unpaired 9 in "cvalet" comes
// back. Once that table is changed, as in the next test, the 9 is gone.
TEST_F(GameStateTree, WrittenStraightAfterLoadingItIsTheLoadedTreeWithoutUnknownMembers) {
  const std::string tree = OddTree();
  ASSERT_TRUE(Read(tree));
  const std::vector<std::uint8_t> written = Write();
  EXPECT_EQ(std::string(written.begin(), written.end()), WithoutUnknown(tree));
}

// Every table changed after loading is written from what its reader made; that tree read and
// changed again writes the same bytes.
void TouchEveryTable() {
  // Asking for a table to change it makes its holder stale, even though nothing is altered here.
  // Write must then build the bytes from the parsed table and cannot hand back the loaded ones. A
  // table left out of this function would be compared with its own old bytes and prove nothing.
  lazy_change(game_tables().signed_values);
  lazy_change(game_tables().real_values);
  lazy_change(game_tables().string_values);
  lazy_change(game_tables().player_record);
  for (int_set_holder* set : {&game_tables().player_table, &game_tables().valet_active,
                              &game_tables().defeated_kinds, &game_tables().not_import})
    lazy_change(*set);
  for (int_map_holder* map : {&game_tables().capture_attempts, &game_tables().valet_youriki,
                              &game_tables().valet_youriki_rank, &game_tables().valet_best_exp})
    lazy_change(*map);
  lazy_change(game_tables().shortcuts);
  lazy_change(game_tables().latest_result);
  lazy_change(rdrp_holder_global());
  lazy_change(valet_table_holder());
  lazy_change(build_table_holder());
  // The item boxes are reached by their own accessor, one call for each box.
  for (const item_box box : {item_box::belongings, item_box::storage, item_box::delivery}) item_table_for_change(box);
}

TEST_F(GameStateTree, TablesReadFromOddContentsWriteTheSameBytesAgain) {
  ASSERT_TRUE(Read(OddTree()));
  TouchEveryTable();
  const std::vector<std::uint8_t> first = Write();
  // The nulls at the end are kept, so the rewritten array still has three elements.
  EXPECT_EQ(Member(first, "ivalue"), TaggedDocument::Array().Signed(5).Null().Null().Bytes());
  // The array is read as pairs: 3 maps to 4, and the final 9 has no partner and is dropped.
  EXPECT_EQ(Member(first, "cvalet"), TaggedDocument::Array().Signed(3).Signed(4).Bytes());
  // The pair with key INT32_MIN is dropped and 2 maps to 1 as before, so four numbers become two.
  EXPECT_EQ(Member(first, "bexp"), TaggedDocument::Array().Signed(2).Signed(1).Bytes());
  // The first row, 1 and 2, fills the first cells. Cell 2 stays 0, which shows that the 3 of the
  // second row was not appended.
  EXPECT_EQ(shortcut_table()[0], 1);
  EXPECT_EQ(shortcut_table()[2], 0) << "the second row is ignored";
  EXPECT_EQ(item_table(item_box::delivery).limit, item_no_limit);
  // The second round starts from the cleaned output of the first. Equal bytes now show that
  // reading and writing settle after one pass, though the odd input itself was changed.
  ASSERT_TRUE(Read(first));
  TouchEveryTable();
  const std::vector<std::uint8_t> second = Write();
  for (const std::string& key : kTableKeys) EXPECT_EQ(Member(second, key.c_str()), Member(first, key.c_str())) << key;
  // "result" is checked apart because kTableKeys does not list it.
  EXPECT_EQ(Member(second, "result"), Member(first, "result"));
}

TEST_F(GameStateTree, MembersComeInTheirOrderAndObjectsOnlyWhileTheyExist) {
  std::vector<std::string> keys = {"inf"};
  keys.insert(keys.end(), kTableKeys.begin(), kTableKeys.end());
  std::vector<std::string> without = keys;
  // "result" is written even when none of the optional objects exists, directly after the tables.
  without.push_back("result");
  EXPECT_EQ(Keys(Write()), without);
  // Checked after the write on purpose: writing must look for these objects without creating them,
  // or the next save would gain members.
  EXPECT_EQ(find_status_store(), nullptr);
  EXPECT_EQ(find_battle_state(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);

  // Calling these accessors is enough to create the objects. They account for "status", "dungeon"
  // and "dung2", and the writer for "battle".
  status_store();
  battle_state();
  global_object();
  set_battle_backup_writer([](tovrane::value_writer& object) {
    tovrane::value_writer_put_string(object, "turn", -1);
    tdl_write_signed(object, 3);
    return true;
  });
  // The three objects' members go in before "result", and the battle backup comes last.
  for (const char* key : {"status", "dungeon", "dung2", "result", "battle"}) keys.push_back(key);
  EXPECT_EQ(Keys(Write()), keys);
}

TEST_F(GameStateTree, TheBattleBackupIsWrittenOnlyWhenItsWriterSucceedsAndReadIntoTheBuffer) {
  // This writer has already put a key when it reports failure. The tree must still parse and have
  // no "battle", so the half-written object may not leave anything behind.
  set_battle_backup_writer([](tovrane::value_writer& object) {
    tovrane::value_writer_put_string(object, "turn", -1);
    return false;
  });
  const std::vector<std::uint8_t> failed = Write();
  EXPECT_EQ(data_test::Parse(failed).find("battle"), nullptr);

  // The expected bytes are a whole object although the writer puts just a key and a value: the
  // object around them is supplied by the caller.
  const std::string backup = TaggedDocument::Object().Key("turn").Signed(3).Bytes();
  set_battle_backup_writer([](tovrane::value_writer& object) {
    tovrane::value_writer_put_string(object, "turn", -1);
    tdl_write_signed(object, 3);
    return true;
  });
  const std::vector<std::uint8_t> tree = Write();
  EXPECT_EQ(Member(tree, "battle"), backup);
  ASSERT_TRUE(Read(tree));
  // Loading keeps the backup as raw bytes in the buffer, equal to what the writer made.
  EXPECT_EQ(std::string(battle_backup_buffer().begin(), battle_backup_buffer().end()), backup);
  discard_game_data();
  EXPECT_TRUE(battle_backup_buffer().empty());
}

// One "inf" array to load and the difficulties expected from it. The loaded and the adjusted
// difficulty are separate because the flag changes just the second.
struct inf_case {
  const char* name;
  // The first element of the array, which decides the difficulty when none is stored.
  bool above_zero;
  std::int32_t difficulty;  // -1: left out
  std::int32_t mode;
  bool flag;
  std::int32_t loaded_difficulty;
  std::int32_t adjusted;
};
class InfMember : public GameStateTree, public ::testing::WithParamInterface<inf_case> {};

TEST_P(InfMember, ATreeOfOnlyInfLoadsAsANewGameWithThatMode) {
  const inf_case& c = GetParam();
  // The state is filled before loading so that the checks below can tell a real reset from tables
  // that were empty anyway.
  set_ivalue(3, 500);
  status_store();
  global_object();
  TaggedDocument tree = TaggedDocument::Object();
  tree.Key("inf").OpenArray().Bool(c.above_zero).Signed(9);
  // A difficulty of -1 leaves out the mode and the flag as well, so the array ends after the 9.
  if (c.difficulty >= 0) tree.Signed(c.difficulty).Signed(c.mode).Bool(c.flag);
  ASSERT_TRUE(Read(tree.Bytes()));
  const game_mode_state_t& mode = game_mode_state();
  EXPECT_EQ(mode.mode, c.difficulty >= 0 ? c.mode : 0);
  EXPECT_EQ(mode.difficulty, c.loaded_difficulty);
  EXPECT_EQ(mode.adjusted_difficulty, c.adjusted);
  EXPECT_EQ(mode.value, 9);
  EXPECT_EQ(mode.set_flag, 1);
  // The tree has no member for any of these, so they must have their new-game values: the 500
  // stored above reads as 0 and the objects are gone.
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  EXPECT_EQ(latest_result(), latest_result_t{});
  EXPECT_EQ(get_signed(3), 0);
  EXPECT_TRUE(item_table(item_box::belongings).records.empty());
  EXPECT_EQ(find_status_store(), nullptr);
  EXPECT_EQ(find_battle_state(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);
}

// A stored 5 is brought down to 3. A stored 0 with mode 1 becomes 1. With the flag set, 2 stays
// the loaded difficulty and is adjusted to 0. With no difficulty stored, the true first element
// gives 1.
INSTANTIATE_TEST_SUITE_P(GameStateTree, InfMember,
                         ::testing::Values(inf_case{"DifficultyFiveLoadsAsThree", true, 5, 0, false, 3, 3},
                                           inf_case{"DifficultyZeroWithModeOneLoadsAsOne", false, 0, 1, false, 1, 1},
                                           inf_case{"TheAdjustFlagWithDifficultyTwoAdjustsToZero", true, 2, 0, true, 2, 0},
                                           inf_case{"AMissingDifficultyDefaultsToTheFirstElement", true, -1, 0, false, 1, 1}),
                         test_support::ByName());

TEST_F(GameStateTree, ARootThatIsNoObjectFailsAfterTheResetAndIsRefusedUntouchedBeforehand) {
  set_game_mode(2, 3, 4, true);
  set_ivalue(3, 500);
  const std::string array = TaggedDocument::Array().Signed(1).Bytes();
  const auto* begin = reinterpret_cast<const std::uint8_t*>(array.data());
  EXPECT_FALSE(game_state_tree_readable(begin, begin + array.size()));
  // An empty range is refused as well.
  EXPECT_FALSE(game_state_tree_readable(begin, begin));
  EXPECT_EQ(game_mode_state().mode, 2) << "the check changes nothing";
  EXPECT_EQ(get_signed(3), 500);

  // The same bytes now go to the reader, which resets the game before it finds the root unusable.
  // A caller that wants to keep the running game on bad data has to ask game_state_tree_readable
  // first.
  EXPECT_FALSE(Read(array));
  EXPECT_EQ(game_mode_state(), (game_mode_state_t{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(get_signed(3), 0);
  const std::string object = TaggedDocument::Object().Bytes();
  const auto* object_begin = reinterpret_cast<const std::uint8_t*>(object.data());
  // An object without members passes the check: it is the kind of the root that counts, not its
  // contents.
  EXPECT_TRUE(game_state_tree_readable(object_begin, object_begin + object.size()));
}

TEST_F(GameStateTree, MembersOfTheWrongKindReadAsEmptyTables) {
  // "pc" and "ivalue" should be binary and are a number and a plain array, "dung2" is a number
  // instead of an array, and "status" and "battle" are empty. The load still succeeds, and each
  // member counts as absent.
  const std::string tree = TaggedDocument::Object()
                               .Key("pc").Signed(7)
                               .Key("ivalue").OpenArray().Signed(4).Close()
                               .Key("status").Binary("")
                               .Key("dung2").Signed(1)
                               .Key("battle").Binary("")
                               .Bytes();
  ASSERT_TRUE(Read(tree));
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  EXPECT_TRUE(signed_values().empty());
  EXPECT_EQ(find_status_store(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);
  EXPECT_TRUE(battle_backup_buffer().empty());
}

TEST_F(GameStateTree, AVisitReservationBeforeAnyKindAddsNoRecord) {
  // The inner list mixes kinds and reservations: an array belongs to the kind number before it.
  // The array 1, 2, 3 has no kind yet and is dropped. The array 4, 5, 6 follows kind 1 and becomes
  // the one record, with 4 as its reserve id.
  const std::string tree = TaggedDocument::Object()
                               .Key("dung2").OpenArray().Signed(5).Null().Bool(false).Signed(0).Unsigned(0)
                               .Signed(0).Null().Signed(0).Null()
                               .OpenArray()
                               .OpenArray().Signed(1).Signed(2).Signed(3).Close()
                               .Signed(1)
                               .OpenArray().Signed(4).Signed(5).Signed(6).Close()
                               .Bytes();
  ASSERT_TRUE(Read(tree));
  const global_object_t* visit = find_global_object();
  ASSERT_NE(visit, nullptr);
  EXPECT_EQ(visit->head_value, 5);
  ASSERT_EQ(visit->reservations.size(), 1u);
  EXPECT_EQ(visit->reservations.begin()->second->reserve_id, 4);
}

// The tables as the process starts them, before any new game or load.
TEST_F(GameStateTree, TablesReadBeforeAnyGameGiveTheirResetValues) {
  // A player record starts at {1, 1, 0}, so a table read before any load must run its reset and
  // not show plain zeros.
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  EXPECT_EQ(latest_result(), (latest_result_t{-1, 0, 0, false}));
  EXPECT_TRUE(signed_values().empty());
  EXPECT_EQ(shortcut_table(), shortcut_row{});
  for (const item_box box : {item_box::belongings, item_box::storage, item_box::delivery})
    EXPECT_TRUE(item_table(box).records.empty());
  EXPECT_EQ(find_status_store(), nullptr);
  EXPECT_EQ(find_battle_state(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);
}

// Each child process starts afresh (the test program run again) and reports the state its drop
// generators start with.
std::string ChildGeneratorState(const int child) {
  const std::filesystem::path folder = std::filesystem::path(ZERIN_TEST_OUTPUT) / "data";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / ("drop_generators_" + std::to_string(child) + ".txt")).string();
  // An old file is removed first, so that output from an earlier run cannot pass for this child's.
  std::remove(path.c_str());
  // The threadsafe style starts the test program again, so its static objects are built anew. The
  // fast style would just fork, and both children would inherit the generators of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::ofstream out(path);
        for (const chance_stream_t& stream : rdrp_holder_global().table) out << stream.generator.state() << ' ';
        out.close();
        std::exit(out ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::stringstream text;
  // The file is read back before the next call. The second child runs the test body from its top
  // and so removes the first file again. A file that cannot be opened gives an empty string.
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A plain TEST, so no fixture touches the generators before they are reported.
TEST(StaticGameState, TwoProcessesStartWithDifferentDropGenerators) {
  const std::string first = ChildGeneratorState(1);
  const std::string second = ChildGeneratorState(2);
  // An empty text would differ from any real state, and the comparison below would then pass
  // without comparing two generators.
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
}

}  // namespace

}  // namespace game_state_tree_test
