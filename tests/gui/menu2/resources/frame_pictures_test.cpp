// The frame pictures: shared while held, loaded again after the last holder let go, and tried
// again after a failed load.
#include <filesystem>

#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2_test::Menu2Test;

class FramePicturesTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
};

// Both requests return the same texture, and the texture's own count stays at 1: the two holders
// share a single reference to it. The size of the name map then tells whether the picture is
// really loaded: one less after both holders let go, and back to the first figure after the new
// request.
TEST_F(FramePicturesTest, TwoRequestsShareOnePictureAndALaterRequestLoadsItAgain) {
  menu2::texture_ptr first = menu2::GetFramePicture(3);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->image_width, 16u);
  const menu2::texture_ptr second = menu2::GetFramePicture(3);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->reference_count, 1);
  const std::size_t named = tovrane::TextureNameMapSize();
  first.reset();
  const_cast<menu2::texture_ptr&>(second).reset();
  EXPECT_EQ(tovrane::TextureNameMapSize(), named - 1);
  const menu2::texture_ptr again = menu2::GetFramePicture(3);
  ASSERT_TRUE(again);
  EXPECT_EQ(tovrane::TextureNameMapSize(), named);
}

// The picture is moved away for the first request and put back before the second, which succeeds
// only if the failure was not remembered.
TEST_F(FramePicturesTest, AFailedLoadIsTriedAgainOnTheNextRequest) {
  const auto file = program() / "bmp" / "frame5.png";
  const auto kept = program() / "frame5.kept";
  std::filesystem::rename(file, kept);
  EXPECT_FALSE(menu2::GetFramePicture(5));
  std::filesystem::rename(kept, file);
  EXPECT_TRUE(menu2::GetFramePicture(5));
}

// Index 5 loads in the test above, so 6 is the first one past the end.
TEST_F(FramePicturesTest, IndexesOutsideTheTableGiveNothing) {
  EXPECT_FALSE(menu2::GetFramePicture(-1));
  EXPECT_FALSE(menu2::GetFramePicture(6));
}

// Calls the loader directly, by name. With the divisor at 4 the picture must still come out at its
// full 24 by 24, and the caller's 4 must be in force again afterwards.
TEST_F(FramePicturesTest, PicturesLoadWithTheSizeDivisorHeldAtOne) {
  tovrane::SetTextureSizeDivisor(4);
  const menu2::texture_ptr picture = menu2::LoadFramePicture(u"frame4");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image_width, 24u);
  EXPECT_EQ(picture->image_height, 24u);
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 4u);
}

}  // namespace
