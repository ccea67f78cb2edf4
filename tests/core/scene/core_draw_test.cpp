// A scene core's draw: see-through scenes draw the process below once, the life list decides
// whether the scene lives, and the letterbox clears exactly the margins.
#include <gtest/gtest.h>

#include "core/scene/scene_fixture.h"
#include "core/scene/scene_nodes.h"

namespace {

class CoreDrawTest : public SceneTest {
 protected:
  // Reads one pixel of the current render target. The alpha byte is forced to FF, so that
  // comparisons look at the colour only. The coordinates are not checked and have to lie inside
  // the target.
  std::uint32_t Pixel(const UINT x, const UINT y) {
    IDirect3DSurface9* target = nullptr;
    Device()->GetRenderTarget(0, &target);
    const platform::d3d9::SurfaceView view = platform::d3d9::ViewOf(target);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(view.Row(y))[x];
    // GetRenderTarget adds a reference, which has to be given back here, after the last read
    // through the view.
    target->Release();
    return pixel | 0xFF000000u;
  }
};

TEST_F(CoreDrawTest, ASeeThroughSceneDrawsTheProcessBelowOnceKeepingItsDrawFlag) {
  CreateScreen(64, 36);
  test_process_t lowest("Title");
  test_process_t below("Script");
  test_process_t scene("Camp");
  // Starts at -1, so that a draw that never ran cannot pass for a flag of 0.
  int scene_flag_during_draw = -1;
  below.on_draw = [&] { scene_flag_during_draw = scene.draw_flag; };
  const auto core = MakeCore();
  core->set_see_through(true);
  core->draw(&scene);
  EXPECT_EQ(below.draws, 1);
  // Only the nearest process that can be drawn gets its turn, not the whole stack below the scene.
  EXPECT_EQ(lowest.draws, 0);
  EXPECT_EQ(scene_flag_during_draw, 0);
  EXPECT_EQ(scene.draw_flag, 1);
}

TEST_F(CoreDrawTest, AProcessWithoutItsDrawFlagIsPassedOver) {
  CreateScreen(64, 36);
  test_process_t lowest("Title");
  test_process_t hidden("Script");
  hidden.draw_flag = 0;
  test_process_t scene("Camp");
  // The scene's own flag starts at 0 and has to end at 0, which shows that the draw puts back the
  // old value and does not just set 1.
  scene.draw_flag = 0;
  const auto core = MakeCore();
  core->set_see_through(true);
  core->draw(&scene);
  EXPECT_EQ(hidden.draws, 0);
  EXPECT_EQ(lowest.draws, 1);
  EXPECT_EQ(scene.draw_flag, 0);
}

TEST_F(CoreDrawTest, TheSceneLivesWhileALifeListEntryDoes) {
  CreateScreen(64, 36);
  test_process_t scene("Camp");
  const auto core = MakeCore();
  EXPECT_FALSE(core->draw(&scene));  // nothing keeps it alive
  auto token = std::make_shared<int>(1);
  core->life_list().entries.push_back(token);
  EXPECT_TRUE(core->draw(&scene));
  // The entry stays in the list but has expired. It is the life of the object that counts, not the
  // length of the list.
  token.reset();
  EXPECT_FALSE(core->draw(&scene));
}

TEST_F(CoreDrawTest, ThePurgeThresholdGrowsWithTheSurvivors) {
  CreateScreen(64, 36);
  test_process_t scene("Camp");
  const auto core = MakeCore();
  std::vector<std::shared_ptr<int>> tokens;
  for (int i = 0; i < 10; ++i) {
    tokens.push_back(std::make_shared<int>(i));
    core->life_list().entries.push_back(tokens.back());
  }
  // Two of the ten entries expire in the middle of the list. The draw removes them and sets the
  // threshold from the eight that are left, which gives 40.
  tokens[2].reset();
  tokens[5].reset();
  EXPECT_TRUE(core->draw(&scene));
  EXPECT_EQ(core->life_list().entries.size(), 8u);
  EXPECT_EQ(core->life_list().purge_threshold, 40);
}

TEST_F(CoreDrawTest, TheDrawReleasesTheGraveyardAndClearsStarted) {
  CreateScreen(64, 36);
  test_process_t scene("Camp");
  const auto core = MakeCore();
  // Sets the started mark that the draw has to clear. With it cleared, the next advance leaves the
  // graveyard alone.
  core->advance(&scene, false, 0.0);
  auto parked = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = parked;
  core->graveyard().push_back(std::move(parked));
  EXPECT_TRUE(core->started());
  core->draw(&scene);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(core->started());
}

TEST_F(CoreDrawTest, TheLetterboxClearsTheMarginsAt1920x1200) {
  CreateScreen(1920, 1200);
  // A 16:9 picture 1920 wide is 1080 high. The 120 rows left over are split into two bars of 60,
  // so the lower one starts at 1200 - 60 = 1140.
  const tovrane::core::letterbox_t letterbox(tovrane::ShellGlobals().ScreenRect, 1920, 1200);
  EXPECT_EQ(letterbox.bars[0].x1, 0);
  EXPECT_EQ(letterbox.bars[0].y1, 0);
  EXPECT_EQ(letterbox.bars[0].x2, 1920);
  EXPECT_EQ(letterbox.bars[0].y2, 60);
  EXPECT_EQ(letterbox.bars[1].y1, 1140);
  EXPECT_EQ(letterbox.bars[1].y2, 1200);
  // Fills the target with white, so that every pixel the bars clear stands out as black.
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  const_cast<tovrane::core::letterbox_t&>(letterbox).draw(tovrane::draw::state_t{});
  // Reads the rows on both sides of each edge. The end of a bar is exclusive: row 59 is black and
  // row 60 is still picture.
  EXPECT_EQ(Pixel(10, 59), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 60), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1919, 1139), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1919, 1140), 0xFF000000u);
}

TEST_F(CoreDrawTest, TheLetterboxClearsNothingAtTheLogicalSize) {
  CreateScreen(1280, 720);
  // 1280 by 720 is already 16:9, so there is no margin, and the corners and the centre must stay
  // white.
  tovrane::core::letterbox_t letterbox(tovrane::ShellGlobals().ScreenRect, 1280, 720);
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  letterbox.draw(tovrane::draw::state_t{});
  for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{1279u, 719u}, std::pair{640u, 360u}}) {
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFFFu);
  }
}

TEST_F(CoreDrawTest, LeftAndRightBarsForAWideScreen) {
  // The picture spans x from 160 to 1440, which leaves 160 columns on each side of a screen 1600
  // wide. The constructor works this out without a device.
  const tovrane::core::letterbox_t letterbox(RECT{160, 0, 1440, 720}, 1600, 720);
  EXPECT_EQ(letterbox.bars[0].x2, 160);
  EXPECT_EQ(letterbox.bars[0].y2, 720);
  EXPECT_EQ(letterbox.bars[1].x1, 1440);
  EXPECT_EQ(letterbox.bars[1].x2, 1600);
}

}  // namespace
