// The battle parameters: ids from member keys, numbers and indexed numbers with their defaults,
// weighted "deliverable" rows with and without split, the unit form, and the reload after
// `btparam_unload`.
#include "data/config/bt_param.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/info/master_tables_fixture.h"
#include "support/fld_writer.h"
#include "support/tagged_document.h"

namespace bt_param_test {

using namespace tovrane;

namespace {

using test_support::FldRecord;
using test_support::TaggedDocument;

// Each test starts with nothing loaded and the standard document on disk. The parameters stay in
// memory once read, so the unload in both SetUp and TearDown is what keeps one test's values out
// of the next.
class BtParam : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    // Loading waits for the first `btparam_find`, so a test may still replace the file written
    // below before it looks anything up.
    btparam_unload();
    WriteParams(Document("first"));
  }
  void TearDown() override {
    btparam_unload();
    MasterTablesTest::TearDown();
  }
  void WriteParams(TaggedDocument doc) const { WriteLoose("data/btParam.dat", doc.Bytes()); }

  // Ids 12 (key "12a"), 7 twice, none for "abc", "0" and a non-object member; id 5 holds the
  // numbers and the deliverable rows.
  static TaggedDocument Document(const std::string& seven) {
    // `Close` ends the innermost open container, so each nested object or array needs its own. The
    // root is left open when the document is returned.
    TaggedDocument doc = TaggedDocument::Object();
    doc.Key("12a").OpenObject().Key("name").String("twelve").Close();
    doc.Key("abc").OpenObject().Key("name").String("letters").Close();
    doc.Key("0").OpenObject().Key("name").String("zero").Close();
    doc.Key("9").Signed(3);
    // Both "7" and "07" read as id 7. "07" comes first in text order and wins, so the name passed
    // in as `seven` is the one that must not turn up.
    doc.Key("7").OpenObject().Key("name").String(seven).Close();
    doc.Key("07").OpenObject().Key("name").String("second").Close();
    doc.Key("5").OpenObject();
    doc.Key("ratio").Double(0.25).Key("text").String("3").Key("list").OpenArray().String("x").Signed(4).Double(1.5).Close();
    // Index 1 of "steps" lands on a text with a number behind it. "tail" ends in a text, so
    // neither a search onwards nor the last element gives a number there.
    doc.Key("steps").OpenArray().Signed(1).String("gap").Signed(3).Close();
    doc.Key("tail").OpenArray().Signed(1).String("last").Close();
    doc.Key("deliverable").OpenArray();
    doc.OpenObject().Key("2.5").OpenArray().Signed(101).Signed(102).Close().Close();
    doc.Signed(0);
    // Four weights of this row are tried with one id each: "nan", "-1" and "0" must drop out, and
    // "4" stays. The key "1" is written last but is expected first in the result.
    doc.OpenObject().Key("nan").Signed(201).Key("-1").Signed(202).Key("0").Signed(203).Key("4").Signed(204);
    doc.Key("1").OpenArray().Signed(0).Signed(205).Close().Close();
    doc.Close().Close();
    return doc;
  }
};

// An empty result stands for "no such record" in these tests, because no object in the documents
// has an empty name.
std::string Name(const value_node& object) {
  const value_node* const name = object.find("name");
  return name ? std::string(value_to_string(*name).c_str()) : std::string();
}

// Keeps the order of the entries, so a comparison also checks the sequence. The list's `sum` is
// not included and is checked separately.
std::vector<std::pair<double, std::int32_t>> Pairs(const data::weighted_id_list& list) {
  std::vector<std::pair<double, std::int32_t>> pairs;
  for (const auto& entry : list.entries) pairs.emplace_back(entry.weight, entry.value);
  return pairs;
}

TEST_F(BtParam, MembersRegisterByTheirDecimalPrefix) {
  EXPECT_EQ(Name(btparam_find(12)), "twelve");
  EXPECT_EQ(Name(btparam_find(0)), "");
  EXPECT_EQ(Name(btparam_find(9)), "") << "a member that is no object";
  EXPECT_EQ(Name(btparam_find(7)), "second") << "of two keys of id 7, the text \"07\" sorts first";
}

TEST_F(BtParam, NumbersComeFromScalarsAndTheFirstNumericElement) {
  const value_node& params = btparam_find(5);
  EXPECT_EQ(btparam_real(params, "ratio", -1.0), 0.25);
  // The list is "x", 4, 1.5: the text is passed over and the search ends at 4.
  EXPECT_EQ(btparam_real(params, "list", -1.0), 4.0);
  EXPECT_EQ(btparam_real(params, "text", -1.0), -1.0) << "text is no number";
  EXPECT_EQ(btparam_real(params, "absent", -1.0), -1.0);
}

TEST_F(BtParam, IndexedNumbersSearchOnwardsOrTakeTheLastElement) {
  const value_node& params = btparam_find(5);
  // The index is handed over as a callable. The default of -1 occurs nowhere in the data, so it
  // can't be mistaken for a value that was read.
  const auto at = [&](const char* key, std::uint32_t index) {
    return btparam_real_at(params, key, [index] { return index; }, -1.0);
  };
  EXPECT_EQ(at("steps", 0), 1.0);
  EXPECT_EQ(at("steps", 1), 3.0) << "the text is stepped over";
  EXPECT_EQ(at("steps", 99), 3.0) << "past the end: the last element";
  EXPECT_EQ(at("tail", 99), -1.0) << "a last element that is no number";
  // The search runs only forwards: index 1 holds a text, and the 1 at index 0 is not taken
  // instead.
  EXPECT_EQ(at("tail", 1), -1.0) << "nothing numeric from the index on";
  EXPECT_EQ(at("ratio", 7), 0.25);
}

TEST_F(BtParam, ARowsWeightIsSplitOverItsIdsOnlyWhenAsked) {
  const value_node& params = btparam_find(5);
  const data::weighted_id_list split = btparam_deliverable(params, 0, true);
  // With split, 2.5 over two ids gives 1.25 each and the sum stays 2.5. Without it, each id
  // carries the full 2.5 and the sum grows to 5.
  EXPECT_EQ(Pairs(split), (std::vector<std::pair<double, std::int32_t>>{{1.25, 101}, {1.25, 102}}));
  EXPECT_EQ(split.sum, 2.5);
  const data::weighted_id_list whole = btparam_deliverable(params, 0, false);
  EXPECT_EQ(Pairs(whole), (std::vector<std::pair<double, std::int32_t>>{{2.5, 101}, {2.5, 102}}));
  EXPECT_EQ(whole.sum, 5.0);
}

TEST_F(BtParam, WeightsThatAreNotAboveZeroAndId0AreSkipped) {
  const data::weighted_id_list last = btparam_deliverable(btparam_find(5), 1, false);
  // The weight 1 belongs to the ids 0 and 205; id 0 is dropped and 205 keeps the whole 1. With 4
  // for id 204 the sum is 5.
  EXPECT_EQ(Pairs(last), (std::vector<std::pair<double, std::int32_t>>{{1.0, 205}, {4.0, 204}}))
      << "row 1 is no object, so the next object is used";
  EXPECT_EQ(last.sum, 5.0);
  EXPECT_EQ(Pairs(btparam_deliverable(btparam_find(5), 50, false)), Pairs(last)) << "past the end: the last row";
}

TEST_F(BtParam, AnAbsentIdGivesEveryDefault) {
  // An unknown id still gives a node that can be read like any other, so callers get their
  // defaults without testing for a missing record first.
  const value_node& none = btparam_find(404);
  EXPECT_EQ(btparam_real(none, "ratio", 2.0), 2.0);
  EXPECT_EQ(btparam_real_at(none, "steps", [] { return 0u; }, 3.0), 3.0);
  EXPECT_TRUE(btparam_deliverable(none, 0, true).entries.empty());
  EXPECT_EQ(btparam_deliverable(none, 0, true).sum, 0.0);
  EXPECT_TRUE(btparam_deliverable_units(none, 0).entries.empty());
}

TEST_F(BtParam, TheUnitFormDropsIdsWithoutAUnitRecord) {
  // Row 0 names the ids 101 and 102, but only 102 has a unit here. The dropped 101 takes no share:
  // 102 has weight 2.5 and the sum counts only what was kept.
  WriteTable("btUnit", test_support::Fld1(76, {FldRecord(76).Set(0, 102), FldRecord(76).Set(0, 204)}));
  const weighted_unit_list units = btparam_deliverable_units(btparam_find(5), 0);
  ASSERT_EQ(units.entries.size(), 1u);
  EXPECT_EQ(units.entries[0].value->id(), 102);
  EXPECT_EQ(units.entries[0].weight, 2.5);
  EXPECT_EQ(units.sum, 2.5);
}

TEST_F(BtParam, AfterUnloadTheNextReadLoadsTheChangedFile) {
  EXPECT_EQ(Name(btparam_find(7)), "second");
  TaggedDocument changed = TaggedDocument::Object();
  changed.Key("7").OpenObject().Key("name").String("changed").Close();
  WriteParams(std::move(changed));
  EXPECT_EQ(Name(btparam_find(7)), "second") << "loaded once";
  btparam_unload();
  EXPECT_EQ(Name(btparam_find(7)), "changed");
  // A reload replaces the whole set. Id 12 was in the first document only and is gone.
  EXPECT_EQ(Name(btparam_find(12)), "");
}

TEST_F(BtParam, AMissingOrDamagedFileGivesNoIds) {
  TaggedDocument array = TaggedDocument::Array();
  array.Signed(1);
  // The root is an array instead of an object. Nothing has been looked up yet in this test, so
  // this file is the first one read.
  WriteParams(std::move(array));
  EXPECT_EQ(Name(btparam_find(7)), "");
  btparam_unload();
  WriteLoose("data/btParam.dat", std::string("\x09\x07\xff\xff", 4));
  EXPECT_EQ(Name(btparam_find(7)), "");
}

}  // namespace

}  // namespace bt_param_test
