// The stored chance streams: fresh streams without stored bytes, and what a short stored array
// restores.
#include "data/state/tables/chance_streams.h"

#include "data/state/state_fixture.h"

namespace chance_streams_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// Checks how the pair of chance streams is first made and how it survives storage. Each test
// either lets the first access build the streams or installs a tagged array in the holder, then
// looks at last, streak and the generator state. The array is flat, with three elements for each
// stream in that order. The fixture empties the holder around each test, so the first access in a
// body is the one that parses.
class ChanceStreams : public data_test::GameStateTest {};

TEST_F(ChanceStreams, NothingStoredGivesFreshStreamsParsedOnce) {
  rdrp_chances_t& streams = rdrp_chances();
  EXPECT_EQ(rdrp_holder_global().parsed, 1);
  for (const chance_stream_t& stream : streams) {
    EXPECT_FALSE(stream.last);
    EXPECT_EQ(stream.streak, 0);
    EXPECT_NE(stream.generator.state(), 0u);
  }
  const std::uint64_t first = streams[0].generator.state();
  EXPECT_EQ(rdrp_chances()[0].generator.state(), first) << "not seeded again";
}

TEST_F(ChanceStreams, FourStoredElementsRestoreTheFirstStreamAndTheSecondsLast) {
  data_test::Load(rdrp_holder_global(),
                  TaggedDocument::Array().Bool(true).Signed(3).Unsigned(0x123456789ull).Bool(true).Bytes());
  // Elements 0 to 2 fill stream 0 and element 3 is stream 1's last. The array ends there, so
  // stream 1 keeps streak 0 and a generator state of its own.
  const rdrp_chances_t& streams = rdrp_chances();
  EXPECT_TRUE(streams[0].last);
  EXPECT_EQ(streams[0].streak, 3);
  EXPECT_EQ(streams[0].generator.state(), 0x123456789ull);
  EXPECT_TRUE(streams[1].last);
  EXPECT_EQ(streams[1].streak, 0);
  EXPECT_NE(streams[1].generator.state(), 0x123456789ull);
}

TEST_F(ChanceStreams, ElementsThatDoNotConvertKeepTheFreshValues) {
  data_test::Load(rdrp_holder_global(), TaggedDocument::Array().String("yes").String("x").Null().Bytes());
  const chance_stream_t& first = rdrp_chances()[0];
  EXPECT_FALSE(first.last);
  EXPECT_EQ(first.streak, 0);
  EXPECT_NE(first.generator.state(), 0u);
}

TEST_F(ChanceStreams, WrittenStreamsReadBack) {
  rdrp_chances_t& streams = rdrp_chances();
  streams[1] = {tovrane::Xorshift::xorshift_t<64>(77), true, -4};
  // Clearing valid makes Stored serialise the streams as they are now.
  rdrp_holder_global().valid = 0;
  const std::string stored = data_test::Stored(rdrp_holder_global());
  // A copy, because emptying the holder below resets what streams refers to.
  const rdrp_chances_t written = streams;
  rdrp_holder_global() = {};
  data_test::Load(rdrp_holder_global(), stored);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rdrp_chances()[i].generator, written[i].generator);
    EXPECT_EQ(rdrp_chances()[i].last, written[i].last);
    EXPECT_EQ(rdrp_chances()[i].streak, written[i].streak);
  }
}

}  // namespace

}  // namespace chance_streams_test
