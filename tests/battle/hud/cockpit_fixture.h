// The cockpit's tests: the presentation rig's bare facade over the actor tests' program folder
// (looks 1 model, 2 and 3 sprites) with the shipped image tables and HUD pictures, a battle
// configuration written by the test, commands pushed into the root container and steps of the
// rig's scene driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/hud_fixture.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "core/driver/driver_node.h"
#include "data/config/bt_config.h"

namespace cockpit_fixture {

class CockpitTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    hud_test::CopyShippedHudPictures(program());
    ResetPictureTables();
    WriteLooks();
    Facade();
  }
  void TearDown() override {
    tovrane::btconfig_unload();
    ActorTest::TearDown();
    ResetPictureTables();
  }
  static void ResetPictureTables() {
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
  }

  tovrane::Interface::interface_t& Hud() { return rig_->facade; }
  tovrane::Interface::cockpit_t& Cockpit() { return *tovrane::Interface::hud_cockpit(rig_->facade); }
  // The party member's drawers: look 2, level 7, 500 HP, MP 3 of 5, TP 40 of 100, floor 3.
  void SetUpDrawers() { Cockpit().set_up_drawers(2, 7, {500.0, 3, 40}, {500.0, 5, 100}, 3); }

  // Pushed into the root container: a command starts at once, a chain when its head finishes.
  void Run(std::shared_ptr<tovrane::driver::node_t> command) { rig_->facade.root()->push(std::move(command)); }
  void Step(double seconds = 1.0 / 60.0) { rig_->step(seconds); }

  // A battle configuration with the given real entries; those below the highest are 0.
  void WriteConfig(const std::map<std::int32_t, double>& entries) const {
    WriteLoose("data/btConfig.dat", hud_test::BattleConfigBytes(entries));
    tovrane::btconfig_unload();
  }
};

}  // namespace cockpit_fixture
