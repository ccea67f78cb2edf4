// The status panel over a running camp: its place and height.
#include "camp/panels/status_viewer.h"

#include <gtest/gtest.h>

#include "camp/camp_fixture.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace camp_test {
namespace {

class StatusPanelTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    tovrane::data::reset_game_tables();
    StartCamp([](test_facility_t& facility) { facility.refuse = true; });
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
  }
  void TearDown() override {
    camp_.reset();
    tovrane::data::reset_game_tables();
    CampTest::TearDown();
  }

  std::shared_ptr<system_t> camp_;
};

TEST_F(StatusPanelTest, TheExtraLineMakesThePanel288HighElse252) {
  tovrane::data::set_ivalue(15, 7);
  tovrane::data::set_ivalue(16, 3);
  const auto tall = tovrane::camp::make_status_viewer(*camp_);
  EXPECT_FLOAT_EQ(tall->width(), 290.0f);
  EXPECT_FLOAT_EQ(tall->height(), 288.0f);
  tovrane::data::set_ivalue(16, 0);
  const auto plain = tovrane::camp::make_status_viewer(*camp_);
  EXPECT_FLOAT_EQ(plain->height(), 252.0f);
  tovrane::data::set_ivalue(16, 3);
  tovrane::data::set_ivalue(15, 0);
  EXPECT_FLOAT_EQ(tovrane::camp::make_status_viewer(*camp_)->height(), 252.0f);
}

}  // namespace
}  // namespace camp_test
