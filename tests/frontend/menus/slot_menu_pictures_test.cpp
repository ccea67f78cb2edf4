// The load menu as the player sees it over the frozen screen: its first page at display scale 1
// and at 1920 x 1080, and the automatic page while a copy's destination is chosen.
#include "frontend/menus/save_load_menu.h"

#include "device/d3d/d3d_application.h"

#include "frontend/menus/slot_menu_fixture.h"
#include "script/state/scene_state.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

// The saves of a player some way into the story: the quick save, three chapters (the newest
// marked new), one without a thumbnail, and four automatic saves. Dates in New York, in English.
void PlayersSaves(SlotMenuTest& test) {
  test.UseZone("EST5", 0x0409);
  SlotMenuTest::SaveWithThumbnail(0, u"Quick save", u"The ferry leaves at dawn.", 40);
  SlotMenuTest::SaveWithThumbnail(2, u"Chapter 1 - The harbour", u"Mirelle waited by the lamps.", -3600);
  SlotMenuTest::SaveWithThumbnail(3, u"Chapter 1 - The gate", u"The gate was shut for the night.", -1800);
  SlotMenuTest::SaveWithThumbnail(4, u"Chapter 2 - The quay", u"A light moved on the dark water.", 0);
  SlotMenuTest::SaveWithThumbnail(7, u"Chapter 1 - The market", nullptr, -7200);
  for (int slot = 100; slot < 104; ++slot)
    SlotMenuTest::SaveWithThumbnail(slot, u"Automatic save", u"On the way to the quay.", -600 * (slot - 99));
  tovrane::script::scene_state().flags.SaveEnable = 1;
}

using SlotMenuPictureTest = SlotMenuTest;

TEST_F(SlotMenuPictureTest, TheLoadMenuAtScaleOne) {
  DrawBands();
  PlayersSaves(*this);
  const auto menu = Open();
  ASSERT_EQ(menu->current_page, 0);
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "load_menu_scale1.png", 8, 1.0 / 500));
}

TEST_F(SlotMenuPictureTest, ChoosingACopyDestinationOnTheAutomaticPage) {
  DrawBands();
  PlayersSaves(*this);
  const auto menu = Open();
  menu->set_operation(kOperationCopySource, false, -1);
  menu->operate_on_slot(3, -1);
  ASSERT_EQ(menu->operation, kOperationCopyDestination);
  menu->select_page(save_load_menu_t::kAutoPage)->Activate();
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "load_menu_copy_destination.png", 8, 1.0 / 500));
}

// The slots' texts are kept as pictures of their own: after a device reset drops them, the next
// frame makes them again and the page looks as it did.
TEST_F(SlotMenuPictureTest, TheSlotsTextsComeBackAfterADeviceReset) {
  DrawBands();
  PlayersSaves(*this);
  Open();
  DrawMenus();
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "load_menu_scale1.png", 8, 1.0 / 500));
}

using FullHighDefinitionSlotMenuPictureTest = FullHighDefinitionSlotMenuTest;

TEST_F(FullHighDefinitionSlotMenuPictureTest, TheLoadMenu) {
  DrawBands(1920, 1080);
  PlayersSaves(*this);
  Open();
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "load_menu_1920x1080.png", 8, 1.0 / 500));
}

}  // namespace
}  // namespace toplevel_test
