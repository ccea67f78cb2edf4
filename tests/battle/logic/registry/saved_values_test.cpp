// The readers of saved positional arrays: integers, numbers and the cursor read, on every kind
// of element.
#include "battle/logic/registry/saved_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/state/state_fixture.h"
#include "support/tagged_document.h"

namespace {

using test_support::TaggedDocument;
namespace logic = tovrane::battle::logic;

// One row of the table: `element` appends a single value to an open array, and the three numbers
// are what the readers must return for it. No row expects 99 or 0.5 as a value actually read, so a
// result equal to one of them shows that the default was taken.
struct SavedValueCase {
  std::string name;
  std::function<void(TaggedDocument&)> element;
  std::int32_t as_int;     // with default 99
  float as_number;         // with default 0.5
  std::int32_t as_next;    // with default 99
};
void PrintTo(const SavedValueCase& c, std::ostream* out) { *out << c.name; }

class SavedValues : public testing::TestWithParam<SavedValueCase> {
 protected:
  // Members are destroyed in reverse order, so the tree goes before the bytes it was parsed from.
  void SetUp() override {
    TaggedDocument doc = TaggedDocument::Array();
    GetParam().element(doc);
    const std::string text = doc.Bytes();
    bytes_.assign(text.begin(), text.end());
    tree_ = data_test::Parse(bytes_);
  }
  const tovrane::value_node& Element() const { return tree_.array()->front(); }

  std::vector<std::uint8_t> bytes_;
  tovrane::value_node tree_;
};

// The direct readers take numbers only, while the cursor read also parses text: " -12 " gives 99
// and 0.5 directly but -12 through the cursor. The text has to be a number as a whole and fit, so
// "12 apples" and "1e30" fall back to 99. Reals are cut toward zero, 2.75 to 2 and -2.75 to -2.
// 0xFFFFFFFF keeps its bits as an integer and becomes -1, but stays positive as a float.
TEST_P(SavedValues, ReadAsTheirKindAllows) {
  EXPECT_EQ(logic::value_get_int_or(Element(), 99), GetParam().as_int);
  EXPECT_EQ(logic::value_get_number_or(Element(), 0.5f), GetParam().as_number);
  // The single element serves as a whole range, with `cursor + 1` as its end.
  const tovrane::value_node* cursor = &Element();
  EXPECT_EQ(logic::read_next_int_or(cursor, cursor + 1, 99), GetParam().as_next);
  EXPECT_EQ(cursor, &Element() + 1);  // moved on past the element whatever it held
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedValues,
    testing::Values(
        SavedValueCase{"null", [](TaggedDocument& d) { d.Null(); }, 99, 0.5f, 99},
        SavedValueCase{"true", [](TaggedDocument& d) { d.Bool(true); }, 99, 0.5f, 99},
        SavedValueCase{"zero", [](TaggedDocument& d) { d.Signed(0); }, 0, 0.0f, 0},
        SavedValueCase{"negative byte", [](TaggedDocument& d) { d.Signed(-3); }, -3, -3.0f, -3},
        SavedValueCase{"large unsigned", [](TaggedDocument& d) { d.Unsigned(0xFFFFFFFFu); }, -1, 4294967295.0f, -1},
        SavedValueCase{"real truncated", [](TaggedDocument& d) { d.Double(2.75); }, 2, 2.75f, 2},
        SavedValueCase{"negative real truncated", [](TaggedDocument& d) { d.Single(-2.75f); }, -2, -2.75f, -2},
        SavedValueCase{"number as text", [](TaggedDocument& d) { d.String(" -12 "); }, 99, 0.5f, -12},
        SavedValueCase{"real as text", [](TaggedDocument& d) { d.String("7.9"); }, 99, 0.5f, 7},
        SavedValueCase{"text", [](TaggedDocument& d) { d.String("12 apples"); }, 99, 0.5f, 99},
        SavedValueCase{"huge text", [](TaggedDocument& d) { d.String("1e30"); }, 99, 0.5f, 99},
        SavedValueCase{"array", [](TaggedDocument& d) { d.OpenArray().Signed(4).Close(); }, 99, 0.5f, 99},
        SavedValueCase{"object", [](TaggedDocument& d) { d.OpenObject().Key("a").Signed(4).Close(); }, 99, 0.5f, 99}),
    [](const testing::TestParamInfo<SavedValueCase>& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "negative byte"
      // becomes "negative_byte". The results must also differ from each other.
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST(SavedValueReads, AnEmptyElementGivesTheDefault) {
  const tovrane::value_node empty;
  EXPECT_EQ(logic::value_get_int_or(empty, 7), 7);
  EXPECT_EQ(logic::value_get_number_or(empty, 1.5f), 1.5f);
}

// The first read takes 5 and reaches the end. The second finds nothing left, returns its default
// -1 and must not step further.
TEST(SavedValueReads, TheCursorStaysAtTheEnd) {
  const std::string text = TaggedDocument::Array().Signed(5).Bytes();
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const tovrane::value_node tree = data_test::Parse(bytes);
  const tovrane::value_node* cursor = tree.array()->data();
  const tovrane::value_node* const end = cursor + 1;
  EXPECT_EQ(logic::read_next_int_or(cursor, end, -1), 5);
  EXPECT_EQ(logic::read_next_int_or(cursor, end, -1), -1);
  EXPECT_EQ(cursor, end);
  // Two null pointers form an empty range, so the default comes back without a dereference.
  const tovrane::value_node* none = nullptr;
  EXPECT_EQ(logic::read_next_int_or(none, nullptr, 3), 3);
}

}  // namespace
