// The debug console's calls on the presentation's services, as the cockpit shows them: the radar
// layers become the marker mode before the markers are refreshed, a valet's gauge and level-up
// reach its panel by the valet's key, and a unit the battle does not know shows nothing.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "battle/hud/cockpit_fixture.h"
#include "battle/hud/valets.h"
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

}  // namespace
