// Floor markers in the battle's backup, the object opener after a closed container, and the
// camera and perspective records.
#include "battle/system/floor_marker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/tagged_document.h"
#include "tlib/tagged/tagged_value.h"

namespace {

using test_support::TaggedDocument;
using tovrane::battle::floor_marker_t;

// Serialises one marker into a root object writer and returns the raw bytes as a string, the form
// in which the test compares them with TaggedDocument::Bytes().
std::string Written(const floor_marker_t& marker) {
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  tovrane::battle::write_marker(marker, writer);
  const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(writer);
  return std::string(bytes.begin(), bytes.end());
}

// Type 1 gets a rank and type 2 a cell; any other type keeps what the initialiser gives. These
// values must agree with the tails of the case table below.
floor_marker_t Marker(std::int32_t type) {
  floor_marker_t marker{type, 300, 0, u8"Gate"};
  if (type == 1) marker.rank = -2;
  if (type == 2) marker.set_cell(-4, 1000);
  return marker;
}

// tail appends the keys that follow the name for this type; for type 3 it appends nothing.
struct MarkerCase {
  const char* name;
  std::int32_t type;
  std::function<void(TaggedDocument&)> tail;
};
class MarkerBytes : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerBytes, WritesTypeVerNameThenItsOwnKeys) {
  TaggedDocument expected = TaggedDocument::Object();
  // The comparison covers the whole byte string, so a changed key order fails just as a changed
  // value does.
  expected.Key("type").Signed(GetParam().type).Key("ver").Signed(300).Key("name").String("Gate");
  GetParam().tail(expected);
  EXPECT_EQ(Written(Marker(GetParam().type)), expected.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerBytes,
    testing::Values(MarkerCase{"rank", 1, [](TaggedDocument& d) { d.Key("rank").Signed(-2); }},
                    MarkerCase{"cell", 2, [](TaggedDocument& d) { d.Key("x").Signed(-4).Key("z").Signed(1000); }},
                    MarkerCase{"other", 3, [](TaggedDocument&) {}}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(OpenObject, OverwritesTheCloseByteOfAClosedContainer) {
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  tovrane::value_writer inner = tovrane::value_writer::make_child(root, tovrane::tdl::type_array);
  // Closing the inner array leaves 0x80 as the last byte of the shared stream.
  inner.close();
  const std::size_t size = root.stream().bytes.size();
  ASSERT_EQ(root.stream().bytes.back(), 0x80);
  // The close byte is replaced, not followed: 0x80 becomes 0x89 and the size stays the same. A
  // fresh array has no close byte to take over, so there the object starts with plain 0x09.
  tovrane::value_writer object = tovrane::battle::open_object(root);
  EXPECT_EQ(root.stream().bytes.size(), size);
  EXPECT_EQ(root.stream().bytes.back(), 0x89);
  EXPECT_TRUE(object.is_open());
  tovrane::value_writer fresh = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  tovrane::battle::open_object(fresh);
  EXPECT_EQ(fresh.stream().bytes.back(), 0x09);
}

TEST(CameraRecords, MadeWrappedAndCopied) {
  const auto camera = tovrane::battle::make_raw_camera(11.0f, 11.0f, 11.0f, 11.0f, 11.0f, 11.0f);
  EXPECT_EQ(camera.use_count(), 1);
  EXPECT_EQ(camera->distance, 11.0f);
  // Both calls must hand out the same object, not two equal ones.
  const auto a = tovrane::battle::wrap_raw_camera();
  const auto b = tovrane::battle::wrap_raw_camera();
  EXPECT_EQ(a.get(), b.get());
  std::array<std::uint8_t, 16> bytes{};
  const float fov = 0.5f;
  // The record's fov is expected in its first four bytes; the other twelve stay zero.
  std::memcpy(bytes.data(), &fov, 4);
  EXPECT_EQ(tovrane::battle::make_FLDPERS(bytes)->fov, 0.5f);
}

}  // namespace
