// "btRange" documents written with the tagged-value writer, and a test that installs the table
// they make (or reads one from a program folder) and drops it afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/range/range_table.h"
#include "support/tagged_document.h"

namespace range_test {

namespace logic = tovrane::battle::logic;
using Offsets = logic::offset_list;

// Writes the members of one range into an open root object.
class RangeWriter {
 public:
  RangeWriter(test_support::TaggedDocument& doc, std::int32_t id) : doc_(doc) {
    doc_.Key(std::to_string(id)).OpenObject();
  }
  RangeWriter(test_support::TaggedDocument& doc, const std::string& name) : doc_(doc) { doc_.Key(name).OpenObject(); }
  ~RangeWriter() { doc_.Close(); }

  // [flags, cells]: one shape for every facing.
  RangeWriter& Shape(std::int32_t size, std::int64_t flags, std::initializer_list<std::int32_t> cells) {
    doc_.Key(std::to_string(size)).OpenArray().Signed(flags);
    Cells(cells);
    doc_.Close();
    return *this;
  }
  // [flags, facing 0 cells, facing 1 cells].
  RangeWriter& Facings(std::int32_t size, std::int64_t flags, std::initializer_list<std::int32_t> facing0,
                       std::initializer_list<std::int32_t> facing1) {
    doc_.Key(std::to_string(size)).OpenArray().Signed(flags);
    Cells(facing0);
    Cells(facing1);
    doc_.Close();
    return *this;
  }
  // {"id", "volume", "option"}; a negative volume or option leaves the member out.
  RangeWriter& Borrow(std::int32_t size, std::int32_t id, std::int32_t volume = -1, std::int32_t option = -1) {
    doc_.Key(std::to_string(size)).OpenObject().Key("id").Signed(id);
    if (volume >= 0) doc_.Key("volume").Signed(volume);
    if (option >= 0) doc_.Key("option").Signed(option);
    doc_.Close();
    return *this;
  }
  test_support::TaggedDocument& Doc() { return doc_; }

 private:
  void Cells(std::initializer_list<std::int32_t> cells) {
    doc_.OpenArray();
    for (const std::int32_t value : cells) doc_.Signed(value);
    doc_.Close();
  }
  test_support::TaggedDocument& doc_;
};

inline std::vector<std::uint8_t> Bytes(test_support::TaggedDocument& doc) {
  const std::string bytes = doc.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The table of the document, installed for the process.
inline void UseDocument(test_support::TaggedDocument& doc) {
  logic::test::use_range_table(logic::read_range_table(Bytes(doc)));
}

inline Offsets Cells(std::initializer_list<tovrane::horizontal_t<int>> cells) { return Offsets(cells); }

// Every test starts and ends without a range table.
class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override { logic::test::reset_range_table(); }
  void TearDown() override { logic::test::reset_range_table(); }
};

}  // namespace range_test
