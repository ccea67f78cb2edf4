// The HUD's overlays and pop-ups as a player sees them over the rig's dressed floor, with the
// shipped pictures and image tables: the scope of size 2 with the alert at full strength and the
// miasma of level 1; an item's pop-up one second in with the exclamation mark half a second in;
// and the scope's hole following the focused actor until the camera rests on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/hud_fixture.h"
#include "battle/hud/overlays.h"
#include "battle/hud/popups.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "core/draw/screen_transform.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "gui/widget/image_box.h"
#include "gui/widget/widget_records.h"
#include "presentation_rig/plays.h"
#include "support/fld_writer.h"
#include "support/golden_picture.h"

namespace {

namespace ui = tovrane::Interface;

class HudOverlayPictures : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    hud_test::CopyShippedScene(program());
    // Three miasma levels (the second at 0.45), and item 17 with picture code 1.
    WriteLoose("data/btConfig.dat", hud_test::BattleConfigBytes({{53, 3}, {55, 0.2}, {58, 0.45}, {61, 0.8}}));
    const std::vector<test_support::FldRecord> items{test_support::FldRecord(76).Set(0, 17).Set(8, 1)};
    WriteLoose("data/btUnit.dat", test_support::Fld1(76, items).Bytes());
    ResetOverlayTables();
  }
  void TearDown() override {
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    ResetOverlayTables();
    ActorTest::TearDown();
  }
  static void ResetOverlayTables() {
    ResetTables();
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::btconfig_unload();
  }

  // The full rig at 640 x 360 over floor 1 (seed 1, 2, 3, 4), the camera on its largest room,
  // lit; the room's middle cell.
  tovrane::horizontal_t<int> Stage() {
    tovrane::core::test::ResetScreenTransform();  // made for the first screen size of the program
    rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, 640, 360);
    EXPECT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    D3DXVECTOR3 middle;
    EXPECT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
    ui::implement_t& facade = Facade(presentation_rig::rig_t::form_t::full);
    facade.light(light_, presentation_rig::room_light(middle), 0.0, 0.0);
    const tovrane::h_rect_t<int>* room = presentation_rig::largest_room(*rig_);
    return room ? presentation_rig::middle_cell(*room) : tovrane::horizontal_t<int>{0, 0};
  }
  ui::cockpit_t& Cockpit() { return *ui::hud_cockpit(rig_->facade); }
  // `seconds` of frames, then the frame before the picture (every frame is drawn in the game).
  void Run(double seconds) {
    rig_->run(seconds);
    rig_->picture();
  }

  std::shared_ptr<int> light_ = std::make_shared<int>(0);
};

TEST_F(HudOverlayPictures, TheScopeOfSizeTwoWithTheAlertAndTheMiasmaOverTheFloor) {
  Stage();
  if (HasFailure()) return;
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(2, token, true);
  Cockpit().show_alert(true);
  Cockpit().show_miasma(1, true);
  Run(1.0);  // the alert holds at full strength from 0.75 s to 1.25 s
  ASSERT_EQ(Cockpit().alert.lock()->picture->alpha(), 1.0);
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "hud_overlays.png", 8, 1.0 / 200));
}

TEST_F(HudOverlayPictures, AnItemPopUpOneSecondInAndTheExclamationHalfASecondIn) {
  const tovrane::horizontal_t<int> middle = Stage();
  if (HasFailure()) return;
  Cockpit().pop_item(17, {middle.x - 1, middle.y}, 0);
  Run(0.5);
  Cockpit().pop_exclamation({middle.x + 1, middle.y});
  Run(0.5);
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "hud_popups.png", 8, 1.0 / 200));
}

TEST_F(HudOverlayPictures, PopUpsOfACellOfNoneAreDrawnNowhereAndStillEnd) {
  Stage();
  if (HasFailure()) return;
  const tovrane::horizontal_t<int> none{INT32_MIN, INT32_MIN};
  Cockpit().pop_item(17, none, 3);
  Cockpit().pop_exclamation(none);
  Cockpit().pop_picture(1014, {0, INT32_MIN});
  Run(0.5);
  const test_support::Picture with = SavedFrame();
  Run(2.5);
  const test_support::Picture without = SavedFrame();
  EXPECT_EQ(with.pixels, without.pixels) << "nothing was drawn at a point that is no point";
  for (const auto& node : rig_->core().holder_list())
    EXPECT_EQ(std::dynamic_pointer_cast<ui::POP_ANY::pop_any_t>(node), nullptr) << "every pop-up has ended";
}

TEST_F(HudOverlayPictures, TheHoleFollowsTheFocusedActorUntilTheCameraRestsOnIt) {
  const tovrane::horizontal_t<int> middle = Stage();
  if (HasFailure()) return;
  ui::implement_t& facade = Facade();
  const auto actor = Add(1, 2, middle.x + 2, middle.y + 1);
  ASSERT_TRUE(actor);
  facade.set_scope_target(tovrane::gameid::UNIT_ID{1});
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(1, token, true);
  const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
  Run(0.1);
  ASSERT_TRUE(scope->moving) << "no regard rests: the hole follows the actor";
  EXPECT_NE((*scope->moving)[5].x, scope->vertices[5].x);
  const std::vector<ui::scope_t::vertex_t> followed(scope->moving->begin(), scope->moving->end());
  Run(0.1);
  EXPECT_EQ((*scope->moving)[5].x, followed[5].x) << "laid out again each frame, where the actor stands";
  facade.regard = actor;  // the camera goes to the actor and rests on it
  Run(0.5);
  EXPECT_TRUE(facade.regard_idle());
  EXPECT_FALSE(scope->moving) << "resting without offset: the moving layout is dropped";
}

}  // namespace
