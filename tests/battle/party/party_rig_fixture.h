// The joining fixture on a room of 8 x 5 open cells, with the presentation rig's bare facade as
// the battle's facade; the entry voice's throttle starts afresh in every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "battle/joining/joining_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/party/entry_voice.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/rig.h"

namespace party_test {

class PartyRigTest : public joining_test::JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    tovrane::battle::party::test::reset_entry_voice();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"##########", "#11111111#", "#11111111#", "#11111111#",
                                                             "#11111111#", "#11111111#", "##########"}));
    system.interface = std::make_unique<tovrane::Interface::interface_t>(rig.make_interface());
  }
  void TearDown() override {
    system.interface.reset();
    tovrane::battle::party::test::reset_entry_voice();
    JoiningTest::TearDown();
  }

  presentation_rig::rig_t rig;
};

}  // namespace party_test
