// The restore readers: only a 16-byte "seeds" value is read, and numbers by key.
#include "data/state/backup/restore_readers.h"

#include <array>
#include <optional>

#include "data/state/state_fixture.h"

namespace restore_readers_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// A parsed object that keeps its bytes.
struct ParsedObject {
  // Members are initialised in declaration order, so bytes has to stay declared before root: Parse
  // reads the finished vector.
  explicit ParsedObject(std::string text) : bytes(text.begin(), text.end()), root(data_test::Parse(bytes)) {}
  std::vector<std::uint8_t> bytes;
  tovrane::value_node root;
};

struct SeedsCase {
  const char* name;
  std::optional<std::size_t> size;  // none: no "seeds" key
};

class ReadSeeds : public ::testing::TestWithParam<SeedsCase> {};

TEST_P(ReadSeeds, OnlySixteenBytesAreRead) {
  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("other").Signed(1);
  // The filler is not zero, so a copied byte can be told from an untouched one. Without a size the
  // object still has "other", so the absent case is not an empty object.
  if (GetParam().size) doc.Key("seeds").Binary(std::string(*GetParam().size, '\x5a'));
  const ParsedObject object(doc.Bytes());
  // One byte longer than a value and zeroed, so the loop notices a write past the sixteenth byte
  // as well as a partial copy from a refused size.
  std::array<std::uint8_t, 17> out{};
  // An empty optional compares unequal to 16, so the absent case expects a refusal without a
  // branch of its own.
  const bool sixteen = GetParam().size == 16u;
  EXPECT_EQ(read_seeds_value(out.data(), object.root), sixteen);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], sixteen && i < 16 ? 0x5a : 0) << "byte " << i;
  }
  EXPECT_FALSE(read_seeds_value(nullptr, object.root)) << "no output";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadSeeds,
                         ::testing::Values(SeedsCase{"Fifteen", 15}, SeedsCase{"Sixteen", 16},
                                           SeedsCase{"Seventeen", 17}, SeedsCase{"Absent", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadNumber, ANumberByKeyAndNothingElse) {
  TaggedDocument doc = TaggedDocument::Object();
  // Too large for 32 bits, so a reader that narrowed the number would fail here.
  doc.Key("turn").Signed(-1234567890123);
  doc.Key("word").String("abc");
  doc.Key("list").OpenArray().Signed(1).Close();
  const ParsedObject object(doc.Bytes());
  std::int64_t out = 7;
  EXPECT_TRUE(read_number_value(out, object.root, "turn"));
  EXPECT_EQ(out, -1234567890123);
  // Put back after the successful read, so the last check shows that none of the four refused
  // reads touched the output.
  out = 7;
  EXPECT_FALSE(read_number_value(out, object.root, "absent"));
  EXPECT_FALSE(read_number_value(out, object.root, "word"));
  EXPECT_FALSE(read_number_value(out, object.root, "list"));
  EXPECT_FALSE(read_number_value(out, object.root, nullptr));
  EXPECT_EQ(out, 7);
}

}  // namespace

}  // namespace restore_readers_test
