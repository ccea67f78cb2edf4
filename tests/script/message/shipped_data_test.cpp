// The message window's data the build ships beside the program: the sprite "message" (its frame,
// anchors and 33 animations) makes both windows' frames and the buttons along the bottom, and
// the name plates read back with their formats.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/sprite/sprite.h"
#include "message_fixture.h"

namespace shipped_data_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

class ShippedDataTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    for (const char* file : {"sprite/message.spr", "sprite/message.png", "data/mainName.dat"}) {
      std::filesystem::create_directories((program() / file).parent_path());
      std::filesystem::copy_file(built / file, program() / file, std::filesystem::copy_options::overwrite_existing);
    }
  }
};

TEST_F(ShippedDataTest, MessageSpriteHasItsAnimationsAnchorsAndButtons) {
  scene_state().flags.MsgUpper = 1;
  ASSERT_TRUE(message_window_create_frame());
  const tovrane::ISprite& frame = *message_windows()[0].frame_sprite;
  EXPECT_EQ(frame.data->animation_count, 33);
  EXPECT_EQ(message_windows()[0].point[2].x, 140);
  EXPECT_EQ(message_windows()[0].point[2].y, 720 - 160);
  EXPECT_EQ(message_windows()[0].point[0].x, 1180);
  ASSERT_TRUE(buttons_exist());
  EXPECT_EQ(bar_side(), 2);
  RECT skip, qload;
  ASSERT_TRUE(button_rect(kButtonSkip, false, &skip));
  ASSERT_TRUE(button_rect(kButtonQuickLoad, false, &qload));
  EXPECT_LT(skip.right, qload.left);
  EXPECT_EQ(skip.bottom - skip.top, 24);
  EXPECT_NE(message_windows()[1].frame_sprite, nullptr);
}

TEST_F(ShippedDataTest, NamePlatesReadBack) {
  ASSERT_GE(name_plates().size(), 2u);
  EXPECT_EQ(name_plates()[0].name, u"*");
  const NamePlateRecord& narrator = name_plate_find(u"Narrator");
  EXPECT_EQ(name_plate_format(narrator, u"Narrator"), u"- Narrator -");
  EXPECT_EQ(narrator.x_offset, 1);
  EXPECT_EQ(&name_plate_find(u"nobody"), &name_plates()[0]);
}

}  // namespace

}  // namespace shipped_data_test
