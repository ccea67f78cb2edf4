// A packed list as a player sees it, drawn by the software device through the camp core's draw
// list at 1280 x 720: the second of three pages with its header, organize row, page caption,
// page buttons, an equipment row with its wearer's icon and the close row.
#include <gtest/gtest.h>

#include <filesystem>

#include "camp/lists/list_fixture.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/test_controls.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace {

std::filesystem::path ListPictureData() { return std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data"; }

class ListPictures : public list_test::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    ResetToolkit();
    std::filesystem::create_directories(program() / "bmp" / "battle");
    for (int i = 0; i < 6; ++i) {
      const std::string name = "frame" + std::to_string(i) + ".png";
      std::filesystem::copy_file(ListPictureData() / "bmp" / name, program() / "bmp" / name);
    }
    std::filesystem::copy_file(ListPictureData() / "bmp" / "battle" / "bt_icons16.png",
                               program() / "bmp" / "battle" / "bt_icons16.png");
    std::filesystem::copy_file(ListPictureData() / "mainFrame.dat", program() / "data" / "mainFrame.dat");
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    ListTest::TearDown();
    ResetToolkit();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
  // The toolkit's process-wide state (metrics, registry, blur) as a fresh program has it.
  static void ResetToolkit() {
    menu2::test::ResetStandardMetrics();
    menu2::test::ResetWidgetRegistry();
    menu2::test::ResetBokeh();
  }
  test_support::Picture DrawScreen() {
    IDirect3DDevice9Ex* const device = Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff305070, 1.0f, 0);
    device->BeginScene();
    tovrane::core::draw_2d_scene(camp_->draw_list());
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), S_OK);
    test_support::Picture drawn = test_support::RenderTargetPicture(device, target);
    if (target) target->Release();
    return drawn;
  }
};

TEST_F(ListPictures, APackedListOnTheSecondOfThreePages) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenListCamp();
  if (HasFatalFailure()) return;
  std::vector<tovrane::data::item_t> records;
  for (int i = 0; i < 25; ++i) records.push_back(Item(i % 2 == 0 ? list_test::kHerb : list_test::kStone, 0, 1 + i % 4));
  records[11] = Worn(list_test::kSword, list_test::kHero);
  records[12] = Item(list_test::kArmour, 2);
  Carry(records);
  OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.header = tovrane::to_basic_string_t(u"Item"); });
  Turn(+1, false);
  ASSERT_EQ(list_test::Text(list_->widget->title_caption()), u"2/3");
  // The page buttons are made; the image table holds no pictures of theirs yet, so they draw nothing.
  EXPECT_NE(list_->widget->left_button, nullptr);
  EXPECT_NE(list_->widget->right_button, nullptr);
  DrawScreen();  // the first frame lays the list out and moves its cursor
  EXPECT_TRUE(test_support::MatchesGolden(DrawScreen(), "camp_list_paged.png", 8, 0.002));
}

}  // namespace
