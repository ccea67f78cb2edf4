// The debug console's calls on the presentation's services, as the cockpit shows them: the radar
// layers become the marker mode before the markers are refreshed, a valet's gauge and level-up
// reach its panel by the valet's key, the player's level and HP reach the cockpit, and a unit the
// battle does not know shows nothing.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "battle/hud/cockpit_fixture.h"
#include "battle/hud/valets.h"
#include "battle/joining/joining_fixture.h"
#include "battle/party/party_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/services.h"
#include "battle/visit/presentation_services.h"

namespace {

using tovrane::gameid::UNIT_ID;

class ConsoleCockpit : public cockpit_fixture::CockpitTest {
 protected:
  void SetUp() override {
    CockpitTest::SetUp();
    SetUpDrawers();
    services.emplace(rig_->system, rig_->facade);
    Run(Hud().add_valet_cockpit(kValet, UNIT_ID{kValetUnit}, 4, 10.0, 20.0, 0, false));
    Step();
  }
  void TearDown() override {
    services.reset();
    CockpitTest::TearDown();
  }
  tovrane::Interface::vl_drawer_t& Panel() { return *Cockpit().find_valet(kValetUnit); }

  static constexpr std::int32_t kValet = 11, kValetUnit = 4;
  std::optional<tovrane::battle::visit::battle_presentation_services_t> services;
};

TEST_F(ConsoleCockpit, TheRadarLayersBecomeTheMarkerMode) {
  services->show_radar_layers(0x21u, true);
  Step();
  EXPECT_EQ(rig_->facade.impl->mode, 0x21u);
  services->show_radar_layers(0u, false);
  Step();
  EXPECT_EQ(rig_->facade.impl->mode, 0u);
}

TEST_F(ConsoleCockpit, AValetsGaugeAndLevelReachItsPanelByItsKey) {
  services->show_valet_gauge(kValet, 15.0, 20.0);
  Step();
  EXPECT_EQ(Panel().hp.target, 15);
  // Without a player on the floor every level shown is a valet's.
  services->show_level(kValet, 9);
  Step();
  EXPECT_EQ(Panel().level, 9);
  EXPECT_EQ(Cockpit().pc_drawer->level, 7) << "the party member's level stays";
}

TEST_F(ConsoleCockpit, AnUnknownUnitOrValetShowsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  services->show_unit_figures(12345, tovrane::battle::figure_parts::hp | tovrane::battle::figure_parts::mp);
  services->show_valet_gauge(99, nan, nan);
  services->show_level(99, 3);
  Step();
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 500);
  EXPECT_EQ(Cockpit().pc_drawer->level, 7);
  EXPECT_EQ(Panel().hp.target, 10);
  EXPECT_EQ(Panel().level, 4);
}

// The player's figures and level from the console reach the cockpit the HUD set-up built.
class ConsolePlayerFigures : public party_test::PartyRigTest {};

TEST_F(ConsolePlayerFigures, ThePlayersLevelAndHpReachTheCockpit) {
  const auto hero = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(hero);
  system.setup_hud(*hero);
  rig.run(0.5);
  tovrane::Interface::cockpit_t* const cockpit = tovrane::Interface::hud_cockpit(rig.facade);
  ASSERT_NE(cockpit, nullptr);
  ASSERT_TRUE(cockpit->pc_drawer);
  tovrane::battle::visit::battle_presentation_services_t services(system, rig.facade);
  services.show_level(hero->id, 12);
  hero->set_hp(1.0, true);
  services.show_unit_figures(hero->id, tovrane::battle::figure_parts::hp);
  rig.run(0.5);
  EXPECT_EQ(cockpit->pc_drawer->level, 12);
  EXPECT_EQ(cockpit->pc_drawer->hp.target, 1);
}

}  // namespace
