// The pop-ups as the cockpit makes them: the motion records, the item pop-up's record by kind,
// the pictures and actor figures they move, their updates and ends, and the exclamation mark.
#include "battle/hud/popups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "battle/hud/cockpit_fixture.h"
#include "data/info/unit_records.h"
#include "device/d3d/shell_globals.h"
#include "gui/widget/image_box.h"

namespace {

namespace ui = tovrane::Interface;
namespace pop = tovrane::Interface::POP_ANY;

// Forty of these frames add up to exactly 2.5 s and sixteen to exactly 1 s, so a test can name the
// very frame on which a pop-up ends.
constexpr double kPopupFrame = 1.0 / 16.0;  // exact in binary
constexpr tovrane::horizontal_t<int> kPopupCell{3, 4};

// The tests pop something through Cockpit(), find the result in the rig's holder list, then either
// call update() with a chosen time or let Frames() run the scene. The screen rectangle, screen
// scale and view are global, so they are saved here and put back for the tests that follow.
class HudPopupTest : public cockpit_fixture::CockpitTest {
 protected:
  void SetUp() override {
    CockpitTest::SetUp();
    saved_rect_ = tovrane::ShellGlobals().ScreenRect;
    saved_scale_ = tovrane::ShellState().screen_scale;
    saved_view_ = tovrane::core::view_record().current;
    // Cells project onto a flat view of the logical screen.
    actor_fixture::SetFlatView(1280.0f, 720.0f, 0.5f);
    tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
    tovrane::ShellState().screen_scale = 1.0;
    // Item 17 has picture code 1, item 18 none.
    const std::vector<test_support::FldRecord> items{test_support::FldRecord(76).Set(0, 17).Set(8, 1),
                                                     test_support::FldRecord(76).Set(0, 18).Set(8, 0)};
    WriteLoose("data/btUnit.dat", test_support::Fld1(76, items).Bytes());
    // Dropped after the file is written, so that a table loaded earlier cannot stand in for items
    // 17 and 18.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
  }
  void TearDown() override {
    CockpitTest::TearDown();
    // Dropped again so that no later test meets the two items made up here.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::ShellGlobals().ScreenRect = saved_rect_;
    tovrane::ShellState().screen_scale = saved_scale_;
    tovrane::core::view_record().current = saved_view_;
  }

  // Runs separate steps rather than one long one, so elapsed time builds up as it does in play.
  void Frames(int count, double seconds = kPopupFrame) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }
  // The live pop-ups of the scene, oldest first.
  std::vector<std::shared_ptr<pop::pop_any_t>> Popups() {
    // The returned pointers own the pop-ups. A test that waits for a pop-up to end must let go of
    // this vector first, or the object outlives its place in the scene.
    std::vector<std::shared_ptr<pop::pop_any_t>> found;
    for (const auto& node : rig_->core().holder_list())
      if (auto popup = std::dynamic_pointer_cast<pop::pop_any_t>(node)) found.push_back(popup);
    return found;
  }
  // Gives the first mark in the list, or null when there is none.
  std::shared_ptr<ui::pop_exclamation_t> Exclamation() {
    for (const auto& node : rig_->core().holder_list())
      if (auto mark = std::dynamic_pointer_cast<ui::pop_exclamation_t>(node)) return mark;
    return nullptr;
  }
  std::size_t ExclamationSounds() const {
    std::size_t count = 0;
    for (const auto& play : rig_->sounds.plays)
      if (play.name == u"sc701") ++count;
    return count;
  }
  // A cast to a reference throws std::bad_cast when the pop-up carries another kind of shape, such
  // as an actor figure, so use it for picture pop-ups.
  static ui::POP_ANY::image_shape_t& PictureOf(const pop::pop_any_t& popup) {
    return dynamic_cast<pop::image_shape_t&>(*popup.shape);
  }

 private:
  RECT saved_rect_{};
  double saved_scale_ = 1.0;
  tovrane::core::view_t saved_view_{};
};

// A shape that writes down what it is given.
class PopupRecordedShape final : public ui::shape_t {
 public:
  void set_position(float x, float y) override { position = {x, y}; }
  void set_scale(float s) override { scale = s; }
  void set_alpha(double a) override { alpha = a; }

  D3DXVECTOR2 position{0.0f, 0.0f};
  float scale = 0.0f;
  double alpha = 0.0;
};

TEST(HudPopupMotions, HoldsEndAThirdOfASecondBeforeTheEndAndTheQuickRecordKeepsItsScale) {
  // The comparison is exact, and the subtraction lands one double below the literal 0.37, hence
  // the step towards zero. The same holds for 0.92 below.
  EXPECT_EQ(pop::motion_c.hold_end, std::nextafter(0.37, 0.0)) << "0.7 - 0.33 in doubles";
  EXPECT_EQ(pop::motion_e.hold_end, std::nextafter(0.92, 0.0)) << "1.25 - 0.33 in doubles";
  for (const pop::pop_motion_t* motion : {&pop::motion_a, &pop::motion_b, &pop::motion_d})
    EXPECT_EQ(motion->hold_end, 2.5 - 0.33);
  // Equal start and end scales mean that this record does not grow.
  EXPECT_EQ(pop::motion_c.start_scale, 0.66f);
  EXPECT_EQ(pop::motion_c.end_scale, 0.66f);
  // Screen y grows downwards, so a negative rise moves the picture up.
  EXPECT_EQ(pop::motion_b.rise, -100.0f);
  EXPECT_EQ(pop::motion_d.y0, -40.0f);
}

TEST_F(HudPopupTest, AnItemsKindChoosesItsMotionRecord) {
  const struct {
    std::int32_t kind;
    const pop::pop_motion_t* motion;
  } cases[] = {{0, &pop::motion_a}, {1, &pop::motion_e}, {2, &pop::motion_c}, {3, &pop::motion_b},
               {4, &pop::motion_d}, {5, &pop::motion_e}, {-1, &pop::motion_e}};
  for (const auto& c : cases) {
    Cockpit().pop_item(17, kPopupCell, c.kind);
    const std::vector<std::shared_ptr<pop::pop_any_t>> popups = Popups();
    ASSERT_FALSE(popups.empty()) << c.kind;
    // No frame runs between the cases, so the earlier pop-ups stay in the list and the newest is
    // at the back. Comparing addresses shows that the pop-up refers to the shared record and holds
    // no copy.
    EXPECT_EQ(&popups.back()->motion, c.motion) << c.kind;
    EXPECT_EQ(PictureOf(*popups.back()).picture->image_id(), ui::item_picture_bit | 1) << c.kind;
  }
}

TEST_F(HudPopupTest, AnItemWithoutARecordPopsNothingAndOneWithoutPictureCodeShowsImageZero) {
  // SetUp wrote no item 99. A missing record stops the pop-up altogether, while a picture code of
  // 0 still makes one, with a plain 0 and no item picture bit.
  Cockpit().pop_item(99, kPopupCell, 0);
  EXPECT_TRUE(Popups().empty());
  Cockpit().pop_item(18, kPopupCell, 0);
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(PictureOf(*Popups().front()).picture->image_id(), 0);
}

TEST_F(HudPopupTest, TheQuickRecordStartsAtFullAlphaAndTwoThirdsScaleAndTheOthersGrowFromNothing) {
  Cockpit().pop_item(17, kPopupCell, 2);
  Cockpit().pop_item(17, kPopupCell, 0);
  // No frame has run yet, so these are the values set on creation; the kind 2 pop-up was made
  // first and is at index 0.
  const std::vector<std::shared_ptr<pop::pop_any_t>> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  const pop::image_shape_t& quick = PictureOf(*popups[0]);
  EXPECT_EQ(quick.picture->alpha(), 1.0);
  EXPECT_EQ(quick.picture->scale(), D3DXVECTOR2(0.66f, 0.66f));
  EXPECT_FALSE(quick.picture->round()) << "it moves by fractions of a pixel";
  EXPECT_EQ(quick.picture->priority(), ui::popup_picture_priority);
  const pop::image_shape_t& grown = PictureOf(*popups[1]);
  EXPECT_EQ(grown.picture->alpha(), 0.0);
  // 0.25 to the power 0.2 is about 0.758, so the picture starts at three quarters of its size, not
  // one quarter. Alpha is what starts at zero.
  EXPECT_FLOAT_EQ(grown.picture->scale().x, std::pow(0.25f, 0.2f)) << "the exponent applies to the scale";
}

TEST_F(HudPopupTest, AnUpdateRisesGrowsAndFadesByTheRecord) {
  Cockpit().pop_picture(ui::popup_mark_image, kPopupCell);
  const std::shared_ptr<pop::pop_any_t> popup = Popups().at(0);
  const pop::image_shape_t& shape = PictureOf(*popup);
  EXPECT_EQ(shape.picture->image_id(), ui::popup_mark_image);
  // update() places the picture for an absolute time, not a time step, which is why the calls
  // below may jump backwards. Time 0 gives the height the rise is measured from.
  popup->update(0.0);
  const float base_y = shape.picture->position().y;
  popup->update(0.7);
  // Halfway through the rise the power 0.2 already gives about 0.871 of the way, some 65 of the 75
  // pixels: quick at first, then slow.
  EXPECT_NEAR(shape.picture->position().y - base_y, -75.0 * std::pow(0.5, 0.2), 1e-3);
  EXPECT_FLOAT_EQ(shape.picture->scale().x, 1.0f);
  EXPECT_EQ(shape.picture->alpha(), 1.0);
  popup->update(0.25);
  EXPECT_DOUBLE_EQ(shape.picture->alpha(), std::pow(0.5, 0.2));
  // 0.25 + 0.75 * 0.25 / 0.6 is 0.5625, and the power 0.2 makes that about 0.891.
  EXPECT_FLOAT_EQ(shape.picture->scale().x, static_cast<float>(std::pow(0.25 + 0.75 * 0.25 / 0.6, 0.2)));
  // Half of the 0.33 s fade after the hold. The fade-out is linear, so alpha is 0.5, without the
  // power used on the way in.
  popup->update(2.5 - 0.33 + 0.165);
  EXPECT_NEAR(shape.picture->alpha(), 0.5, 1e-9);
  popup->update(2.0);
  EXPECT_NEAR(shape.picture->position().y - base_y, -75.0, 1e-3) << "the rise ends at its time";
}

TEST_F(HudPopupTest, AFrameWithoutTimeDoesNotAdvanceAndThePopUpEndsWithItsRecord) {
  Cockpit().pop_picture(ui::popup_mark_image, kPopupCell);
  // Weak pointers let the test see the destruction without delaying it; the temporary vector
  // releases its owners at the end of the statement.
  std::weak_ptr<pop::pop_any_t> popup = Popups().at(0);
  std::weak_ptr<ui::shape_t> shape = popup.lock()->shape;
  Step(0.0);
  EXPECT_EQ(popup.lock()->elapsed, 0.0);
  // 39 frames make 2.4375 s, just short of the 2.5 s record. The next frame reaches the duration
  // exactly, and reaching it is enough to end the pop-up.
  Frames(39);
  ASSERT_FALSE(popup.expired());
  Frames(1);  // 2.5 s
  EXPECT_TRUE(popup.expired());
  EXPECT_TRUE(shape.expired()) << "its picture went with it";
}

TEST_F(HudPopupTest, ANumberedPopUpWithItsFourBitsSetShowsThePicture1030) {
  // The mask sets bits 20 to 23. The callback, once run, makes an ordinary picture pop-up with the
  // same motion as an item of kind 0.
  Run(ui::make_popup_callback2(Hud(), 0x00F00000u, kPopupCell));
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(PictureOf(*Popups().front()).picture->image_id(), 1030);
  EXPECT_EQ(&Popups().front()->motion, &pop::motion_a);
}

TEST_F(HudPopupTest, AnActorPopUpIsAScaledFigureOfAModelOrSpriteLookOnly) {
  WriteLooks({actor_fixture::LookRecord(9, 'E', 0), actor_fixture::LookRecord(10, 'S', 1).Set(124, 3.0f)});
  WriteConfig({{82, 0.25}});
  // Set before the pop-up is made, because the screen scale goes into the shape's factor.
  tovrane::ShellState().screen_scale = 2.0;
  Cockpit().pop_actor(9, kPopupCell);
  // Look 9 exists but is of type E, and 99 has no look at all; neither makes a pop-up.
  Cockpit().pop_actor(99, kPopupCell);
  EXPECT_TRUE(Popups().empty());
  Cockpit().pop_actor(10, kPopupCell);
  ASSERT_EQ(Popups().size(), 1u);
  const auto* shape = dynamic_cast<const pop::shape_ex*>(Popups().front()->shape.get());
  ASSERT_NE(shape, nullptr);
  // 3 x 1 x 2 x 0.25 gives 1.5.
  EXPECT_FLOAT_EQ(shape->factor, 3.0f * 1.0f * 2.0f * 0.25f) << "pop-up scale x size x screen scale x entry 82";
  EXPECT_EQ(&Popups().front()->motion, &pop::motion_b);
}

TEST_F(HudPopupTest, TheActorShapePlacesItsFigureInDevicePixels) {
  tovrane::ShellState().screen_scale = 2.0;
  // The rectangle is moved off the origin so that its offset is tested along with the scale.
  tovrane::ShellGlobals().ScreenRect = {10, 20, 2570, 1460};
  auto inner = std::make_shared<PopupRecordedShape>();
  pop::shape_ex shape(inner, 0.5f);
  shape.set_position(5.0f, 6.0f);
  shape.set_scale(0.8f);
  shape.set_alpha(0.25);
  // x is 5 * 2 + 10 = 20 and y is 6 * 2 + 20 = 32.
  EXPECT_EQ(inner->position, D3DXVECTOR2(20.0f, 32.0f));
  // 0.8 * 0.5: the screen scale of 2 is not applied here, since the factor is expected to contain
  // it already.
  EXPECT_FLOAT_EQ(inner->scale, 0.4f);
  EXPECT_EQ(inner->alpha, 0.25);
}

TEST_F(HudPopupTest, TheExclamationSpringsUpDipsAndSettlesAndIsGoneAfterASecond) {
  Cockpit().pop_exclamation(kPopupCell);
  std::weak_ptr<ui::pop_exclamation_t> mark = Exclamation();
  ASSERT_FALSE(mark.expired());
  // This owner keeps the mark readable after its end, so the end shows as a null holder list and
  // not as an expired pointer.
  const std::shared_ptr<ui::pop_exclamation_t> live = mark.lock();
  EXPECT_EQ(ExclamationSounds(), 1u);
  EXPECT_EQ(live->picture->image_id(), ui::exclamation_image);
  EXPECT_EQ(live->picture->priority(), ui::exclamation_priority);
  EXPECT_EQ(live->picture->alpha(), 0.0);
  // The squash acts on the height alone; the width stays at 0.25 throughout.
  EXPECT_FLOAT_EQ(live->picture->scale().y, 0.25f * 0.05f) << "a flat line at first";
  const D3DXVECTOR2 cell = ui::cell_on_screen(kPopupCell);
  EXPECT_EQ(live->picture->position(), D3DXVECTOR2(cell.x, cell.y - 100.0f));
  const struct {
    double t;
    float squash;
    double alpha;
  } cases[] = {{0.05, 0.05f + 0.95f / 3.0f, 0.5}, {0.15, 1.0f, 1.0}, {0.25, 0.95f, 1.0}, {0.3, 0.975f, 1.0},
               {0.35, 1.0f, 1.0}, {0.95, 1.0f, 0.5}};
  for (const auto& c : cases) {
    // This moves the picture but not the mark's own clock: after update(0.95) the mark still lives
    // through fifteen frames, 0.9375 s.
    live->update(c.t);
    EXPECT_NEAR(live->picture->scale().y, 0.25f * c.squash, 1e-6) << c.t;
    EXPECT_EQ(live->picture->scale().x, 0.25f) << c.t;
    EXPECT_NEAR(live->picture->alpha(), c.alpha, 1e-9) << c.t;
  }
  Frames(15);
  EXPECT_NE(live->holder_list(), nullptr);
  Frames(1);  // 1 s
  EXPECT_EQ(live->holder_list(), nullptr);
  EXPECT_FALSE(live->picture) << "it drops its picture";
  EXPECT_EQ(ExclamationSounds(), 1u) << "one sound";
}

}  // namespace
