// The range table read from "btRange" documents: shapes, cell lists, borrowings and their
// passes, the keyed containers, the size fallback and the two id rules, hostile documents, and
// the table read from a program folder.
#include "battle/logic/range/range_table.h"

#include <gtest/gtest.h>

#include <chrono>

#include "battle/logic/range/range_fixture.h"
#include "battle/logic/range/range_offsets.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "platform/kernel/debug_output.h"
#include "support/program_folder.h"
#include "tlib/sys/log.h"

namespace range_test {
namespace {

using test_support::TaggedDocument;

// Parses the document and reads it into a loader but leaves resolve() to the caller, so a test can
// look at the pending borrowings first and count the passes itself. UseDocument goes the whole way
// through read_range_table instead.
logic::range_loader_t Loaded(TaggedDocument& doc) {
  const std::vector<std::uint8_t> bytes = Bytes(doc);
  const std::uint8_t* cursor = bytes.data();
  const tovrane::value_node root = tovrane::parse_value(cursor, bytes.data() + bytes.size(), false,
                                                        tovrane::object_form::ordered);
  logic::range_loader_t loader;
  loader.read_document(root);
  return loader;
}

// Asks in mode 0, so no ray cut applies. The lookup goes through find_range and therefore includes
// the size fallback and the turned facings, unlike the tests that read offsets->lists directly.
Offsets OffsetsOf(std::int32_t id, std::int32_t size, std::int32_t facing = 0) {
  return logic::find_range_offsets(id, size, 0, facing);
}

using RangeTable = RangeTest;

// With sizes 1 and 3 stored, size 2 gives the very entry of size 1, and 99 gives that of size 3.
// Sizes 0 and -1 have no stored size at or below them, so the result is null rather than the
// smallest entry. An unknown id is null as well.
TEST_F(RangeTable, ASizeFallsBackToTheLargestSmallerSizeButNeverBelowOne) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 5).Shape(1, 0, {0, -1}).Shape(3, 0, {0, -3}); }
  UseDocument(doc);
  const logic::rangeinf_t* small = logic::find_range(5, 1);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(logic::find_range(5, 2), small);
  EXPECT_EQ(logic::find_range(5, 3)->size, 3);
  EXPECT_EQ(logic::find_range(5, 99)->size, 3);
  EXPECT_EQ(logic::find_range(5, 0), nullptr);
  EXPECT_EQ(logic::find_range(5, -1), nullptr);
  EXPECT_EQ(logic::find_range(6, 1), nullptr);
}

TEST_F(RangeTable, ShapesReadTheirCellsInPairs) {
  TaggedDocument doc = TaggedDocument::Object();
  {
    // The writer's destructor closes the range's object, so this block has to end before
    // UseDocument takes the bytes.
    RangeWriter range(doc, 7);
    range.Shape(1, 0x200, {1, 0, 2});  // the trailing 2 is left out
    // The four elements make two pairs: null and 2.9 give (INT32_MIN, 2), and "4" and 5 give
    // (INT32_MIN, 5). Text that looks like a number is not converted here, although member names
    // are.
    range.Doc().Key("2").OpenArray().Signed(3).OpenArray().Null().Double(2.9).String("4").Signed(5).Close().Close();
    // A number where the cell array belongs does not cost the entry its flags: it keeps flags 1
    // and has no cells.
    range.Doc().Key("3").OpenArray().Signed(1).Signed(6).Close();  // the cells are no array
    // An empty array still makes an entry. Were it skipped, a lookup of size 4 would fall back to
    // size 3 and report flags 1 instead of 0.
    range.Doc().Key("4").OpenArray().Close();
    range.Doc().Key("5").OpenArray().Unsigned(0xFFFFFFFFu).Close();  // flags only
  }
  UseDocument(doc);
  EXPECT_EQ(OffsetsOf(7, 1), Cells({{1, 0}}));
  EXPECT_EQ(logic::find_range(7, 1)->flags, 0x200u);
  // Unreadable elements are 0x80000000, reals truncated.
  EXPECT_EQ(logic::find_range(7, 2)->offsets->lists[0], Cells({{INT32_MIN, 2}, {INT32_MIN, 5}}));
  EXPECT_EQ(logic::find_range(7, 3)->flags, 1u);
  EXPECT_TRUE(logic::find_range(7, 3)->offsets->lists[0].empty());
  const logic::rangeinf_t* empty = logic::find_range(7, 4);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->flags, 0u);
  EXPECT_EQ(empty->offsets->by_facing, nullptr);
  EXPECT_TRUE(empty->offsets->lists[0].empty());
  EXPECT_TRUE(empty->offsets->lists[1].empty());
  EXPECT_EQ(logic::find_range(7, 5)->flags, 0xFFFFFFFFu);
}

// A shape with one cell list serves both modes at once, so lists[0] and lists[1] are filled on
// reading. A shape with facings stores just facings 0 and 1; its lists stay empty until
// all_facing_offsets builds the union.
TEST_F(RangeTable, PlainShapesFillBothListsAndFacingShapesTheFirstTwoFacings) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 8).Shape(1, 0, {0, -1, 1, -1}).Facings(2, 0, {0, -1}, {1, -1}); }
  UseDocument(doc);
  const logic::rangeinf_t* plain = logic::find_range(8, 1);
  EXPECT_EQ(plain->offsets->by_facing, nullptr);
  EXPECT_EQ(plain->offsets->lists[0], Cells({{0, -1}, {1, -1}}));
  EXPECT_EQ(plain->offsets->lists[1], plain->offsets->lists[0]);
  const logic::rangeinf_t* facings = logic::find_range(8, 2);
  ASSERT_NE(facings->offsets->by_facing, nullptr);
  EXPECT_EQ((*facings->offsets->by_facing)[0], Cells({{0, -1}}));
  EXPECT_EQ((*facings->offsets->by_facing)[1], Cells({{1, -1}}));
  EXPECT_TRUE(facings->offsets->lists[0].empty());
}

// Size decides first, so range 3 with size 2 comes last despite its small id. Within size 1 the
// ids compare as unsigned: 5, then 3000000000, then -1 as 0xFFFFFFFF. The stored id is signed,
// hence the cast before the comparison. Borrowings are resolved in key order too, so this order
// affects the number of passes.
TEST_F(RangeTable, KeysAreOrderedBySizeThenUnsignedId) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 3).Shape(2, 0, {}); }
  { RangeWriter(doc, "3000000000").Shape(1, 0, {}); }
  { RangeWriter(doc, 5).Shape(1, 0, {}); }
  { RangeWriter(doc, -1).Shape(1, 0, {}); }
  UseDocument(doc);
  std::vector<std::pair<std::uint32_t, std::int32_t>> keys;
  for (const auto& [key, entry] : logic::load_btrange().entries()) keys.push_back({static_cast<std::uint32_t>(key.id), key.size});
  const std::vector<std::pair<std::uint32_t, std::int32_t>> expected = {
      {5, 1}, {3000000000u, 1}, {0xFFFFFFFFu, 1}, {3, 2}};
  EXPECT_EQ(keys, expected);
}

// Leading blanks are skipped and reading stops at the first character that is no digit. Values up
// to 4294967295 keep their 32 bits, so that one becomes -1. Anything beyond gives 0 instead of
// wrapping: -2147483649 would otherwise come out as 2147483647.
TEST_F(RangeTable, NamesAreDecimalNumbersAndOtherTextGivesZero) {
  EXPECT_EQ(logic::range_name_number("570425345"), 570425345);
  EXPECT_EQ(logic::range_name_number("  -2"), -2);
  EXPECT_EQ(logic::range_name_number("12abc"), 12);
  EXPECT_EQ(logic::range_name_number("4294967295"), -1);
  EXPECT_EQ(logic::range_name_number("abc"), 0);
  EXPECT_EQ(logic::range_name_number(""), 0);
  EXPECT_EQ(logic::range_name_number("4294967296"), 0);
  EXPECT_EQ(logic::range_name_number("99999999999999999999999"), 0);
  EXPECT_EQ(logic::range_name_number("-2147483649"), 0);
}

// In the first pass 10 finds no entry for 20 and waits, while 20 takes its shape from 30. In the
// second pass 10 finds 20. resolve() returns the number of passes that settled something, here 2.
TEST_F(RangeTable, ABorrowingOfALaterBorrowingResolvesInASecondPass) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 10).Borrow(1, 20); }  // 20 is itself a borrowing, later in key order
  { RangeWriter(doc, 20).Borrow(1, 30); }
  { RangeWriter(doc, 30).Shape(1, 0x100, {2, 0}); }
  logic::range_loader_t loader = Loaded(doc);
  EXPECT_EQ(loader.pending().size(), 2u);
  EXPECT_EQ(loader.resolve(), 2u);
  EXPECT_TRUE(loader.pending().empty());
  const logic::range_map& table = loader.table();
  ASSERT_TRUE(table.contains({10, 1}));
  EXPECT_EQ(table.at({10, 1}).offsets, table.at({30, 1}).offsets);  // one shared shape
  EXPECT_EQ(table.at({10, 1}).flags, 0x100u);
  // Shape and flags come from the end of the chain, but the entry keeps its own id.
  EXPECT_EQ(table.at({10, 1}).range_id, 10);
}

// Pending borrowings are visited by ascending id, whatever their order in the document: 20 takes
// the shape of 10, and 30 then finds 20 within the same pass.
TEST_F(RangeTable, BorrowingsInKeyOrderResolveInOnePass) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 30).Borrow(1, 20); }
  { RangeWriter(doc, 20).Borrow(1, 10); }
  { RangeWriter(doc, 10).Shape(1, 0, {2, 0}); }
  logic::range_loader_t loader = Loaded(doc);
  EXPECT_EQ(loader.resolve(), 1u);
  EXPECT_TRUE(loader.table().contains({30, 1}));
}

// Four ways never to resolve: 1 and 2 name each other, 3 names an absent range and 4 names itself.
// A pass that settles nothing ends the loop and is not counted, hence the result 0. The finished
// table holds no trace of them, so a lookup gives null as for an unknown id.
TEST_F(RangeTable, MutualAndMissingBorrowingsAreDroppedAndThePassesStop) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 1).Borrow(1, 2); }
  { RangeWriter(doc, 2).Borrow(1, 1); }
  { RangeWriter(doc, 3).Borrow(1, 99); }
  { RangeWriter(doc, 4).Borrow(1, 4); }
  logic::range_loader_t loader = Loaded(doc);
  EXPECT_EQ(loader.resolve(), 0u);
  EXPECT_EQ(loader.pending().size(), 4u);  // they stay pending: the passes found nothing to do
  EXPECT_TRUE(loader.table().empty());
  UseDocument(doc);
  EXPECT_TRUE(logic::load_btrange().empty());
  EXPECT_EQ(logic::find_range(1, 1), nullptr);
}

// The volume picks the source's size, and option bit 0 then removes the square of that many cells
// a side starting at (0, 0). Volume 1 takes away (0, 0) alone and leaves four of the five cells.
// Volume 2 removes x and y from 0 to 1, which leaves (2, 0).
TEST_F(RangeTable, AnOptionLeavesOutTheVolumesOwnCells) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 1).Shape(1, 0, {0, 0, 1, 0, 0, 1, 1, 1, 2, 0}).Shape(2, 0, {0, 0, 1, 0, 0, 1, 1, 1, 2, 0}); }
  { RangeWriter(doc, 2).Borrow(1, 1, 1, 1).Borrow(2, 1, 2, 1).Borrow(3, 1, 1, 0); }
  UseDocument(doc);
  EXPECT_EQ(OffsetsOf(2, 1), Cells({{1, 0}, {2, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(OffsetsOf(2, 2), Cells({{2, 0}}));
  EXPECT_EQ(OffsetsOf(2, 3), Cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(logic::find_range(2, 3)->offsets, logic::find_range(1, 1)->offsets);  // no option: the same shape
  EXPECT_EQ(OffsetsOf(1, 1).size(), 5u);  // the source keeps its cells
}

// A cut must not change the source, so it makes a new shape, and borrowings with the same source
// and the same cut use that one shape. The cut applies to the facing lists as well: facing 0 loses
// (0, 0) and keeps (0, -1).
TEST_F(RangeTable, EqualBorrowingsShareOneCutShape) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 1).Facings(1, 0, {0, 0, 0, -1}, {1, -1}); }
  { RangeWriter(doc, 2).Borrow(1, 1, 1, 1).Borrow(2, 1, 1, 1).Borrow(3, 1, 1, 3); }
  logic::range_loader_t loader = Loaded(doc);
  loader.resolve();
  const logic::range_map& table = loader.table();
  EXPECT_EQ(table.at({2, 1}).offsets, table.at({2, 2}).offsets);
  EXPECT_NE(table.at({2, 1}).offsets, table.at({1, 1}).offsets);
  // An option that differs only beyond bit 0 cuts the same cells: the cut shape is shared too.
  EXPECT_EQ(table.at({2, 3}).offsets, table.at({2, 1}).offsets);
  EXPECT_EQ((*table.at({2, 1}).offsets->by_facing)[0], Cells({{0, -1}}));
  // The cache is keyed by the whole option, so 1 and 3 take two places although both point to the
  // same shape.
  EXPECT_EQ(loader.derived_cache(1, 1).size(), 2u);  // options 1 and 3
}

TEST_F(RangeTable, ABorrowingKeepsItsOwnLowFlagsAndTakesTheRestFromItsSource) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 1).Shape(1, 0x20F03, {0, -1}).Shape(2, 0x0005, {0, -1}); }
  // (2, 2) has a shape of its own before its borrowing: its low byte 0x05 stays, bit 1 comes
  // from the source; (3, 1) is new and starts at 0; option bit 1 sets bit 1.
  { RangeWriter(doc, 2).Shape(2, 0x00F5, {5, 5}).Borrow(2, 1, 1).Borrow(1, 1, 2, 2); }
  { RangeWriter(doc, 3).Borrow(1, 1, 2, 0); }
  UseDocument(doc);
  // The source (1, 1) has flags 0x20F03. Everything above the low byte is taken over, giving
  // 0x20F00. The entry's own low byte 0xF5 gains bit 1 from the source and becomes 0xF7, which
  // makes 0x20FF7.
  EXPECT_EQ(logic::find_range(2, 2)->flags, 0x20FF7u);
  // The borrowed shape replaces the cell (5, 5) that the entry had before.
  EXPECT_EQ(OffsetsOf(2, 2), Cells({{0, -1}}));
  // The source (1, 2) has flags 0x5, yet neither of those bits arrives, because just bit 1 of a
  // source's low byte is passed on. The 0x2 comes from option 2 alone; (3, 1) below has the same
  // source with option 0 and stays at 0.
  EXPECT_EQ(logic::find_range(2, 1)->flags, 0x2u);
  EXPECT_EQ(logic::find_range(3, 1)->flags, 0x0u);
}

TEST_F(RangeTable, ALongChainOfBorrowingsResolvesWithoutRescanning) {
  // Each link borrows the one after it, the last names a shape: every pass resolves one link
  // when passes rescan the pending map, which would cost the square of the chain.
  constexpr std::int32_t links = 30000;
  TaggedDocument doc = TaggedDocument::Object();
  // The temporary writer is destroyed at the end of each statement, which closes its range before
  // the next one opens.
  for (std::int32_t id = 1; id < links; ++id) RangeWriter(doc, id).Borrow(1, id + 1);
  { RangeWriter(doc, links).Shape(1, 0, {0, -1}); }
  logic::range_loader_t loader = Loaded(doc);
  const auto start = std::chrono::steady_clock::now();
  // The count must equal what plain rescanning would give: link 29999 settles in the first pass,
  // 29998 in the second, and link 1 in pass 29999.
  EXPECT_EQ(loader.resolve(), static_cast<std::size_t>(links - 1));
  // Rescanning would visit about 450 million pending entries (29999 + 29998 + ... + 1). The limit
  // is loose so that it tells this growth apart from a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(loader.table().size(), static_cast<std::size_t>(links));
  EXPECT_EQ(loader.table().at({1, 1}).offsets, loader.table().at({links, 1}).offsets);
}

TEST_F(RangeTable, ACellListBeyondTheLimitIsCutWithOneLogLine) {
  TaggedDocument doc = TaggedDocument::Object();
  {
    RangeWriter range(doc, 9);
    range.Doc().Key("1").OpenArray().Signed(0).OpenArray();
    // 2 * 65536 + 6 values are 65539 pairs, three more than the limit.
    for (std::size_t i = 0; i < 2 * logic::max_shape_pairs + 6; ++i) range.Doc().Signed(1);
    range.Doc().Close().Close();
  }
  // The log line is written while the document is read, so the switch must be on and the capture
  // in place before UseDocument. The former switch setting is put back for the tests that follow.
  const int saved = GetLogSwitch();
  SetLogSwitch(1);
  platform::test::DebugOutputCapture log;
  UseDocument(doc);
  SetLogSwitch(saved);
  EXPECT_EQ(logic::find_range(9, 1)->offsets->lists[0].size(), logic::max_shape_pairs);
  // The whole captured text is compared, so a line for each surplus pair would fail here.
  EXPECT_EQ(log.Text(), u"btRange: range 9 size 1 lists 65539 cells; the first 65536 are kept\r\n");
}

TEST_F(RangeTable, DocumentsThatAreNoRangeTableGiveAnEmptyTable) {
  const std::vector<std::vector<std::uint8_t>> documents = {
      {}, {0x08, 0x80}, {0x14, 0x05}, {0x09}, {0x09, 0x17, 0x01, 0x31, 0x14, 0x05, 0x80}};
  for (const std::vector<std::uint8_t>& bytes : documents) {
    EXPECT_TRUE(logic::read_range_table(bytes).empty()) << bytes.size();
  }
  // A document cut short keeps what it read before the cut.
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 1).Shape(1, 0, {0, -1}); }
  { RangeWriter(doc, 2).Shape(1, 0, {0, -2}); }
  std::vector<std::uint8_t> bytes = Bytes(doc);
  // The cut falls in the last range written, so range 1 lies complete before it. What remains of
  // range 2 is left open.
  bytes.resize(bytes.size() - 6);
  // The table is a temporary, so the pointer is compared within this expression and not kept.
  EXPECT_TRUE(logic::read_range_table(bytes).find(1, 1) != nullptr);
}

// Flag 0x10000 on range 100 moves the lookup to id + count - 1, where count is the number of
// active valets. If no entry exists there, the lookup stays at the entry it started from. The
// active valets live in process-wide tables, so these are cleared before and after the test.
TEST_F(RangeTable, TheValetCountMovesTheId) {
  tovrane::data::game_tables() = {};
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 100).Shape(1, 0x10000, {0, -1}); }
  { RangeWriter(doc, 101).Shape(1, 0, {0, -2}); }
  { RangeWriter(doc, 102).Shape(1, 0, {0, -3}); }
  UseDocument(doc);
  for (const std::int32_t valet : {501, 502, 503}) tovrane::data::set_valet_active(valet, true);
  EXPECT_EQ(logic::find_range(100, 1)->range_id, 102);  // three: id + 2
  tovrane::data::set_valet_active(503, false);
  EXPECT_EQ(logic::find_range(100, 1)->range_id, 101);
  tovrane::data::set_valet_active(502, false);
  EXPECT_EQ(logic::find_range(100, 1)->range_id, 100);  // one: the entry itself
  tovrane::data::set_valet_active(501, false);
  EXPECT_EQ(logic::find_range(100, 1)->range_id, 101);  // none counts as two
  // All three earlier valets are inactive by now, so exactly ten count and the lookup tries id
  // 109.
  for (std::int32_t valet = 600; valet < 610; ++valet) tovrane::data::set_valet_active(valet, true);
  EXPECT_EQ(logic::find_range(100, 1)->range_id, 100);  // no entry for id + 9
  tovrane::data::game_tables() = {};
}

// Flag 0x1000 lets passives raise the id. Each passive adds its value at 16 times its count, and
// the lookup takes the farthest id within that sum that has an entry fitting the size. Ranges 101
// and 102 differ in size to show that the fit matters: with size 2, range 101 still serves through
// the size fallback.
TEST_F(RangeTable, PassivesGrowTheIdToTheLargestEntryWithin) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 100).Shape(1, 0x1000, {0, -1}); }
  { RangeWriter(doc, 101).Shape(1, 0, {0, -2}); }
  { RangeWriter(doc, 102).Shape(2, 0, {0, -3}); }
  UseDocument(doc);
  tovrane::info::passiveinf_t one{}, two{}, huge{};
  one.set_field<std::int32_t>(16, 1);
  two.set_field<std::int32_t>(16, 2);
  huge.set_field<std::int32_t>(16, INT32_MAX);
  const tovrane::data::passive_counts_t sum_two = {{&one, 2}}, sum_one = {{&one, 1}}, sum_none = {{&two, 0}};
  EXPECT_EQ(logic::find_range(100, 2, &sum_two)->range_id, 102);
  EXPECT_EQ(logic::find_range(100, 1, &sum_two)->range_id, 101);  // 102 has no entry for size 1
  EXPECT_EQ(logic::find_range(100, 2, &sum_one)->range_id, 101);
  EXPECT_EQ(logic::find_range(100, 2, &sum_none)->range_id, 100);
  EXPECT_EQ(logic::find_range(100, 2)->range_id, 100);
  // A sum far beyond every id visits only the ids the table holds.
  const tovrane::data::passive_counts_t sum_huge = {{&huge, 4000000000u}, {&two, 7}};
  EXPECT_EQ(logic::find_range(100, 2, &sum_huge)->range_id, 102);
}

// Ids count on from -1 to 0, so a search can start at one end of the unsigned key order and finish
// at the other. From -2 with a sum of 3 the candidates are 1, 0 and -1, and 1 wins as the farthest
// from the start. A negative value lowers the sum: 3 - 1 leaves 2.
TEST_F(RangeTable, PassiveGrowthWrapsAroundTheIds) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, -2).Shape(1, 0x1000, {0, -1}); }
  { RangeWriter(doc, 1).Shape(1, 0, {0, -2}); }
  { RangeWriter(doc, -1).Shape(1, 0, {0, -3}); }
  UseDocument(doc);
  tovrane::info::passiveinf_t three{};
  three.set_field<std::int32_t>(16, 3);
  const tovrane::data::passive_counts_t sum_three = {{&three, 1}};
  EXPECT_EQ(logic::find_range(-2, 1, &sum_three)->range_id, 1);  // -2 + 3
  tovrane::info::passiveinf_t minus{};
  minus.set_field<std::int32_t>(16, -1);
  const tovrane::data::passive_counts_t sum_back = {{&three, 1}, {&minus, 1}};
  EXPECT_EQ(logic::find_range(-2, 1, &sum_back)->range_id, -1);  // -2 + 2 has none, -2 + 1 has
}

// This fixture derives from the program folder test and not from RangeTest, so it drops the table
// itself. Otherwise a table installed by an earlier test would hide the file.
class RangeFile : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    logic::test::reset_range_table();
  }
  void TearDown() override {
    logic::test::reset_range_table();
    ProgramFolderTest::TearDown();
  }
};

TEST_F(RangeFile, TheTableIsReadFromTheDataFolderOnFirstUseAndKept) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 570425345).Facings(1, 0x200, {0, -1}, {1, -1}); }
  WriteLoose("data/btRange.dat", doc.Bytes());
  logic::range_table_t& table = logic::load_btrange();
  // Facing 2 is facing 0 turned a quarter: (0, -1) becomes (1, 0).
  EXPECT_EQ(OffsetsOf(570425345, 1, 2), Cells({{1, 0}}));
  // The file is replaced after the first load by two bytes, too few to hold the range. The same
  // address and the entry still being found show that it is not read again.
  WriteLoose("data/btRange.dat", std::string("\x09\x80", 2));
  EXPECT_EQ(&logic::load_btrange(), &table);
  EXPECT_NE(logic::find_range(570425345, 1), nullptr);
}

// Nothing is written to the folder here. The absent file counts as a table without entries, so
// lookups answer null and offsets come back empty.
TEST_F(RangeFile, AMissingFileGivesAnEmptyTable) {
  EXPECT_TRUE(logic::load_btrange().empty());
  EXPECT_EQ(logic::find_range(570425345, 1), nullptr);
  EXPECT_TRUE(OffsetsOf(570425345, 1).empty());
}

}  // namespace
}  // namespace range_test
