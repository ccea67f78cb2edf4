// The flying figures: the item picture's arc, swell and animation, the ball weapon's way out and
// back (a frame that ends the way out starts the way back), its size by the thrower's status
// bits, and flights of no time or with a flight time that is not a number.
#include "battle/presentation/effects/fly.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "battle/presentation/actor/actor_fixture.h"
#include "core/scene/core.h"
#include "data/config/bt_config.h"
#include "puppet/holders/sprite_holder.h"
#include "support/tagged_document.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::EffectRequest;

// A flight time that is not a number, which flight_time turns into the shortest one.
constexpr float no_time = std::numeric_limits<float>::quiet_NaN();

// A flight from A to B of `seconds` with an arc of `arc`.
EffectRequest Flight(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float seconds, float arc, float scale = 1.0f) {
  EffectRequest request;
  request.position = a;
  request.target = b;
  // The request has no fields named for a flight: the seconds travel as its value, where
  // flight_time reads them, and the arc height as `extra`.
  request.SetValue(seconds);
  request.extra = arc;
  request.scale = scale;
  return request;
}

const tovrane::wstring_t& Item() {
  static const tovrane::wstring_t name(u"ITEM005");
  return name;
}

class FlyTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // Called to build the rig, since Core() and the steps below go through rig_.
    Facade();
  }
  void TearDown() override {
    // The loaded configuration outlives the test, so the size factors written by one test would
    // still apply in the next.
    tovrane::btconfig_unload();
    ActorTest::TearDown();
  }
  // A configuration with entries 117 and 118 set.
  void WriteSizeFactors(double first, double second) {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    // An entry's id is its place in the array, so the 117 entries before the two factors have to
    // be filled in as well.
    for (int id = 0; id < 119; ++id) {
      if (id == 117 || id == 118) {
        doc.Double(id == 117 ? first : second);
      } else {
        doc.Signed(0);
      }
    }
    WriteLoose("data/btConfig.dat", doc.Bytes());
    // Drops what was loaded before, so that the next lookup reads the new file.
    tovrane::btconfig_unload();
  }
  tovrane::core::core_t& Core() { return rig_->core(); }
  // Whether the core still holds `node`.
  bool Held(const void* node) {
    // Compares addresses and takes no reference, so asking does not keep the figure alive.
    for (const auto& held : Core().holder_list())
      if (held.get() == node) return true;
    return false;
  }
};

TEST_F(FlyTest, TheItemArcsOverTheMiddleAndSwellsAtHalfWay) {
  // SetUp has already built a rig of the usual form, which has to go before the full one is made.
  rig_.reset();
  Facade(presentation_rig::rig_t::form_t::full);  // the picture's texture needs a device
  const auto item = ui::make_fly_appearance(Core(), Flight({0, 2, 0}, {10, 2, 0}, 1.0f, 3.0f, 5.0f), Item());
  ASSERT_TRUE(item->puppet);
  tovrane::puppet::implement_t& figure = *item->puppet->get();
  EXPECT_EQ(figure.base_position, D3DXVECTOR3(0, 2, 0));
  EXPECT_EQ(figure.horizontal_scale, 1.0f);
  EXPECT_EQ(figure.scale(), 5.0f);
  ASSERT_TRUE(item->anime);
  // A step of no time lets the figure pick up its animation while it is still at the start of the
  // flight.
  rig_->step(0.0);
  auto* sprite = dynamic_cast<tovrane::puppet::sprite_t*>(figure.holder());
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->sprite(), nullptr);
  EXPECT_EQ(std::string(item->anime->key.c_str()), "ITEM005");
  EXPECT_EQ(figure.current_request(), item->anime);
  EXPECT_TRUE(sprite->playing);

  rig_->step(0.5);
  // Half way the figure is at x = 5 and at height 2 + 3 = 5, with its size swollen by a quarter.
  // The swell is a factor of its own beside the request's scale of 5, and is back at 1 on arrival.
  EXPECT_NEAR(figure.base_position.x, 5.0f, 1e-5f);
  EXPECT_NEAR(figure.base_position.y, 5.0f, 1e-5f);
  EXPECT_NEAR(figure.horizontal_scale, 1.25f, 1e-6f);
  EXPECT_NEAR(figure.vertical_scale, 1.25f, 1e-6f);
  EXPECT_TRUE(Held(item.get()));

  rig_->step(0.5);
  EXPECT_EQ(figure.base_position, D3DXVECTOR3(10, 2, 0));
  EXPECT_NEAR(figure.horizontal_scale, 1.0f, 1e-6f);
  EXPECT_FALSE(Held(item.get()));
}

TEST_F(FlyTest, AnArcBetweenHeightsPeaksAboveTheirMiddle) {
  EXPECT_DOUBLE_EQ(ui::arc_peak(2.0f, 2.0f, 3.0f), 5.0);
  // The peak is the mean of the two heights plus the arc: (2 + 6) / 2 + 3 = 7.
  EXPECT_DOUBLE_EQ(ui::arc_peak(2.0f, 6.0f, 3.0f), 7.0);
  const auto item = ui::make_fly_appearance(Core(), Flight({0, 2, 0}, {0, 6, 8}, 2.0f, 3.0f), Item());
  rig_->step(1.0);
  EXPECT_NEAR(item->puppet->get()->base_position.y, 7.0f, 1e-5f);
  EXPECT_NEAR(item->puppet->get()->base_position.z, 4.0f, 1e-5f);
}

TEST_F(FlyTest, TheBallGoesOutStraightAndComesBackAlongItsArcInHalfAsLongAgain) {
  auto ball = std::make_shared<ui::fly_temari_t>(Core(), Flight({0, 2, 0}, {10, 4, 0}, 1.0f, 3.0f), 0, 0);
  // The advance list steps the ball, and the holder list keeps it until it ends.
  // make_fly_appearance does both for the item, but a ball built directly has to be entered by
  // hand.
  Core().advance_list().add(ball);
  tovrane::suicider::adopt(Core().holder_list(), ball);
  ASSERT_TRUE(ball->puppet);
  tovrane::puppet::implement_t& figure = *ball->puppet->get();
  rig_->step(0.5);
  EXPECT_NEAR(figure.base_position.x, 5.0f, 1e-5f);
  EXPECT_NEAR(figure.base_position.y, 3.0f, 1e-5f);  // a straight line, height included
  rig_->step(0.5);
  EXPECT_FALSE(ball->outbound);
  EXPECT_EQ(ball->elapsed, 0.0);
  // The way back takes 1.5 times the way out. The frame ended exactly on the second, so nothing is
  // carried over and elapsed starts at 0.
  EXPECT_EQ(ball->duration, 1.5);
  EXPECT_EQ(figure.base_position, D3DXVECTOR3(10, 4, 0));
  rig_->step(0.75);
  EXPECT_NEAR(figure.base_position.x, 5.0f, 1e-5f);
  EXPECT_NEAR(figure.base_position.y, 6.0f, 1e-5f);  // the peak over the middle of 4 and 2, plus 3
  EXPECT_TRUE(Held(ball.get()));
  rig_->step(0.75);
  EXPECT_EQ(figure.base_position, D3DXVECTOR3(0, 2, 0));
  EXPECT_FALSE(Held(ball.get()));
}

TEST_F(FlyTest, OneLongFrameStartsTheWayBackWithWhatItHasLeft) {
  auto ball = std::make_shared<ui::fly_temari_t>(Core(), Flight({0, 0, 0}, {10, 0, 0}, 1.0f, 0.0f), 0, 0);
  Core().advance_list().add(ball);
  tovrane::suicider::adopt(Core().holder_list(), ball);
  rig_->step(1.2);
  EXPECT_FALSE(ball->outbound);
  EXPECT_NEAR(ball->elapsed, 0.2, 1e-12);
  // The 0.2 seconds left over already count on the way back: 10 - 10 * 0.2 / 1.5 is about 8.67.
  EXPECT_NEAR(ball->puppet->get()->base_position.x, 10.0f - 10.0f * 0.2f / 1.5f, 1e-4f);
}

TEST_F(FlyTest, TheThrowersStatusBitsSizeTheBall) {
  WriteSizeFactors(2.0, 3.0);
  // Bits 0x04 and 0x08 decide. Set in the first argument, they pick entry 117, even if the second
  // has them too; set in the second alone, they pick entry 118. 0xF3 has all the other bits and
  // leaves the size at 1.
  EXPECT_EQ(ui::ball_size_factor(0x08, 0x00), 2.0f);
  EXPECT_EQ(ui::ball_size_factor(0x04, 0x0C), 2.0f);
  EXPECT_EQ(ui::ball_size_factor(0x03, 0x04), 3.0f);
  EXPECT_EQ(ui::ball_size_factor(0xF3, 0xF3), 1.0f);
  const ui::fly_temari_t ball(Core(), Flight({0, 0, 0}, {5, 0, 0}, 1.0f, 0.0f, 0.5f), 0x08, 0);
  ASSERT_TRUE(ball.puppet);
  EXPECT_EQ(ball.puppet->get()->scale(), 1.0f);  // 2 x 0.5
  WriteSizeFactors(2.0, 3.0);
  tovrane::btconfig_unload();
  WriteLoose("data/btConfig.dat", "");
  EXPECT_EQ(ui::ball_size_factor(0x08, 0x00), 1.0f);  // no configuration
}

TEST_F(FlyTest, AFlightOfNoTimeArrivesOnItsFirstFrameAndNoneMovesWhileFrozen) {
  // Zero, negative, NaN and infinite times all become the smallest normal positive float, which is
  // over within the first frame and can still be divided by.
  EXPECT_EQ(ui::flight_time(Flight({}, {}, 0.0f, 0.0f)), static_cast<double>(FLT_MIN));
  EXPECT_EQ(ui::flight_time(Flight({}, {}, -3.0f, 0.0f)), static_cast<double>(FLT_MIN));
  EXPECT_EQ(ui::flight_time(Flight({}, {}, no_time, 0.0f)), static_cast<double>(FLT_MIN));
  EXPECT_EQ(ui::flight_time(Flight({}, {}, INFINITY, 0.0f)), static_cast<double>(FLT_MIN));

  const auto flying = ui::make_fly_appearance(Core(), Flight({0, 0, 0}, {5, 0, 0}, 1.0f, 1.0f), Item());
  const auto never = ui::make_fly_appearance(Core(), Flight({0, 0, 0}, {5, 0, 0}, no_time, 1.0f), Item());
  rig_->step(1.0 / 60.0);
  EXPECT_FALSE(Held(never.get()));
  EXPECT_TRUE(Held(flying.get()));
  rig_->halt(true);
  // Five seconds would end the flight of one second several times over if they counted.
  rig_->step(5.0);
  EXPECT_TRUE(Held(flying.get()));  // no time passes while the scene is frozen
}

TEST_F(FlyTest, AFigureThatCannotBeMadeStillKeepsItsFlightTime) {
  // The definitions are removed before either figure is made, so both flights have to run on
  // without a puppet.
  std::filesystem::remove(program() / "data/btPuppet.dat");  // no definitions: no figure
  const auto item = ui::make_fly_appearance(Core(), Flight({0, 0, 0}, {5, 0, 0}, 1.0f, 1.0f), Item());
  auto ball = std::make_shared<ui::fly_temari_t>(Core(), Flight({0, 0, 0}, {5, 0, 0}, 1.0f, 1.0f), 0, 0);
  Core().advance_list().add(ball);
  tovrane::suicider::adopt(Core().holder_list(), ball);
  EXPECT_FALSE(item->puppet);
  EXPECT_FALSE(ball->puppet);
  rig_->step(0.5);
  EXPECT_TRUE(Held(item.get()));
  rig_->step(0.5);
  EXPECT_FALSE(Held(item.get()));
  EXPECT_TRUE(Held(ball.get()));
  // The ball needs 1 second out and 1.5 back. It is still held when the item ends at 1, and gone
  // at 2.5.
  rig_->step(1.5);
  EXPECT_FALSE(Held(ball.get()));
}

}  // namespace
