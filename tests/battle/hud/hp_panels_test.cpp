// The HP panels: their widgets, the HP figures and their clamps, the low colour, the face and
// the level, the roll of the HP and the ally panel's rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "battle/hud/hp_panels.h"
#include "gui/widget/boxes.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"
#include "battle/hud/hud_fixture.h"

namespace {

namespace ui = tovrane::Interface;

// Builds single HP panels over a bare scene core and reads their widgets, with no cockpit or
// callback chain in between. set_hp keeps whole, clamped figures and reports whether they changed,
// refresh_hp and update_loss carry the panel's state to the widgets, and advance rolls the shown
// HP frame by frame with states the tests make by hand. The widgets are reached through the
// panel's own pointers, while its child list is read for draw order and for what has gone. The
// configuration and the screen scale are program-wide, so the tests set them before they make the
// panel.
constexpr D3DCOLOR kHpNormal = 0xff36c100;
constexpr D3DCOLOR kHpLow = 0xfff2be17;

class HpPanel : public hud_test::HudTest {
 protected:
  // The level is fixed at 7, which the level tests below count on.
  std::shared_ptr<ui::pc_drawer_t> MakePc(double hp, double maximum, bool show = true,
                                          std::int32_t look = hud_test::kLookWithFace) {
    return ui::make_pc_drawer(Core(), look, 7, show, hp, maximum);
  }
  // A missing widget or number reads as 0xFFFFFFFF, so a test fails on the comparison instead of
  // following a null pointer.
  static std::uint32_t Number(const std::shared_ptr<tovrane::widget::image_text_t>& text) {
    return text && text->number() ? text->number()->value : 0xFFFFFFFFu;
  }
  // The panel's live children in draw order.
  static std::vector<const void*> Children(tovrane::draw::has_children_t& panel) {
    std::vector<const void*> nodes;
    // The panel refers to its children weakly, so an entry whose widget has died is skipped. The
    // addresses serve for comparison and keep nothing alive.
    for (const auto& child : panel.children())
      if (const auto node = child.lock()) nodes.push_back(node.get());
    return nodes;
  }
};

TEST_F(HpPanel, ThePartyMembersPanelDrawsItsWidgetsInOrder) {
  const auto pc = MakePc(500.0, 500.0);
  const std::vector<const void*> order{pc->frame.get(),     pc->face_container.get(), pc->level_number.get(),
                                       pc->level_image.get(), pc->black_box.get(),     pc->gauge.get(),
                                       pc->maximum_number.get(), pc->hp_number.get()};
  EXPECT_EQ(Children(*pc), order);
  EXPECT_EQ(pc->frame->image_id(), 1100);
  EXPECT_EQ(pc->level_image->image_id(), 1000);
  EXPECT_EQ(pc->matrix->_42, 10.0f) << "it stands at (0, 10)";
  // Both figures are anchored at (193, 22) and differ in the first alignment value, so they lie on
  // opposite sides of that point.
  EXPECT_EQ(pc->hp_number->position(), D3DXVECTOR2(193.0f, 22.0f));
  EXPECT_EQ(pc->hp_number->align(), (tovrane::widget::align_t{1, 1}));
  EXPECT_EQ(pc->maximum_number->position(), D3DXVECTOR2(193.0f, 22.0f));
  EXPECT_EQ(pc->maximum_number->align(), (tovrane::widget::align_t{-1, 1}));
  EXPECT_EQ(pc->maximum_number->number()->prefix, 10) << "led by the separator";
  EXPECT_EQ(pc->level_number->position(), D3DXVECTOR2(40.0f, 27.0f));
  EXPECT_EQ(pc->gauge->rect(), (tovrane::widget::rect_t{136.0f, 23.0f, 252.0f, 27.0f}));
  EXPECT_EQ(pc->gauge->dir(), tovrane::widget::directional_t::right);
}

TEST_F(HpPanel, ShownAtOnceWithItsFaceLevelAndFigures) {
  const auto pc = MakePc(321.0, 500.0);
  EXPECT_EQ(pc->hp.shown, 321.0) << "the first set shows at once";
  EXPECT_FALSE(pc->hp.rolling);
  EXPECT_EQ(pc->frame->alpha(), 1.0);
  EXPECT_EQ(pc->level_image->alpha(), 1.0);
  EXPECT_EQ(Number(pc->level_number), 7u);
  EXPECT_EQ(Number(pc->hp_number), 321u);
  EXPECT_EQ(Number(pc->maximum_number), 500u);
  EXPECT_EQ(pc->gauge->maximum(), 500.0);
  EXPECT_EQ(pc->gauge->value(), 321.0);
  ASSERT_TRUE(pc->face);
  EXPECT_EQ(pc->face->position(), D3DXVECTOR2(0.0f, 0.0f));
}

// The party member's panel makes its widgets even when it isn't shown: frame and level picture are
// fully transparent, and the figures hold no number yet.
TEST_F(HpPanel, WithoutShowNothingButTheWidgetsIsThere) {
  const auto pc = MakePc(321.0, 500.0, false);
  EXPECT_EQ(pc->frame->alpha(), 0.0);
  EXPECT_EQ(pc->level_image->alpha(), 0.0);
  EXPECT_FALSE(pc->face);
  EXPECT_FALSE(pc->level_number->number());
  EXPECT_FALSE(pc->hp_number->number());
  // The HP is already held, although no figure displays it.
  EXPECT_EQ(pc->hp.shown, 321.0);
}

TEST_F(HpPanel, SetHpClampsTheFiguresAndReportsChanges) {
  struct case_t {
    double hp, maximum;
    std::int32_t target, whole_maximum;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The maximum is cut to a whole number of at least 1, then the HP is cut and clamped to 0 up to
  // that maximum. So 10 of 0 becomes 1 of 1, and 99.9 of 100.5 becomes 99 of 100. NaN counts as
  // the lowest value, and 1e12 stops at the largest 32-bit integer.
  const case_t cases[] = {{10.0, 0.0, 1, 1},        {10.0, -5.0, 1, 1},   {-3.0, 100.0, 0, 100},
                          {250.0, 100.0, 100, 100}, {99.9, 100.5, 99, 100}, {nan, nan, 0, 1},
                          {5.0, 1e12, 5, 2147483647}};
  for (const case_t& c : cases) {
    // Every case has a maximum other than 50, so the first set_hp on a fresh panel must report a
    // change.
    const auto pc = MakePc(50.0, 50.0);
    EXPECT_TRUE(pc->set_hp(c.hp, c.maximum, false)) << c.hp << " of " << c.maximum;
    EXPECT_EQ(pc->hp.target, c.target) << c.hp << " of " << c.maximum;
    EXPECT_EQ(pc->maximum, c.whole_maximum) << c.hp << " of " << c.maximum;
    // The NaN case shows that the whole figures are compared, not the doubles given: NaN is
    // unequal to itself and would report a change again.
    EXPECT_FALSE(pc->set_hp(c.hp, c.maximum, false)) << "the same figures again";
  }
}

TEST_F(HpPanel, TheGaugeTurnsLowBelowTheConfiguredShare) {
  WriteConfig({{26, 0.25}});
  const auto pc = MakePc(100.0, 100.0);
  // The comparison is strict: with a share of 0.25, 25 of 100 keeps the normal colour and 24 is
  // the first low value.
  const std::pair<double, D3DCOLOR> cases[] = {{100.0, kHpNormal}, {25.0, kHpNormal}, {24.0, kHpLow}, {0.0, kHpLow}};
  for (const auto& [hp, colour] : cases) {
    // True as the last argument sets the HP at once; false lets it roll, as in the test of the
    // long fall below.
    pc->set_hp(hp, 100.0, true);
    pc->refresh_hp(false);
    EXPECT_EQ(pc->hp_colour(), colour) << hp;
    EXPECT_EQ(pc->gauge->color(), colour) << hp;
  }
}

TEST_F(HpPanel, WithoutTheConfigurationEntryTheGaugeNeverTurnsLow) {
  // The table written here ends at entry 10, so entry 26 is absent, and even an HP of 0 keeps the
  // normal colour.
  WriteConfig({{10, 1.0}});
  const auto pc = MakePc(0.0, 100.0);
  EXPECT_EQ(pc->hp_colour(), kHpNormal);
}

TEST_F(HpPanel, AFaceOnlyForAnActorWithAFaceNumber) {
  const std::pair<std::int32_t, bool> cases[] = {{hud_test::kLookWithFace, true},
                                                  {hud_test::kLookWithSecondFace, true},
                                                  {hud_test::kLookWithoutFace, false},
                                                  {99, false}};  // no record
  for (const auto& [look, face] : cases) {
    const auto pc = MakePc(10.0, 10.0, true, look);
    EXPECT_EQ(pc->face != nullptr, face) << look;
    EXPECT_EQ(Children(*pc->face_container).size(), face ? 1u : 0u) << look;
  }
}

TEST_F(HpPanel, ARefreshedFaceReplacesTheOldOne) {
  const auto pc = MakePc(10.0, 10.0);
  // Holding the old face keeps it alive, so the empty container below proves that it was taken out
  // and not merely destroyed. Its address can't be reused by the new face either, which makes the
  // inequality meaningful.
  const auto first = pc->face;
  pc->actor_id = hud_test::kLookWithoutFace;
  pc->refresh_face();
  EXPECT_FALSE(pc->face);
  EXPECT_TRUE(Children(*pc->face_container).empty());
  pc->actor_id = hud_test::kLookWithSecondFace;
  pc->refresh_face();
  ASSERT_TRUE(pc->face);
  EXPECT_NE(pc->face, first);
  EXPECT_EQ(Children(*pc->face_container).size(), 1u);
}

TEST_F(HpPanel, TheBlackBoxIsTheGaugeGrownByOneDevicePixel) {
  for (const double scale : {1.0, 1.5}) {
    // The scale must be set before the panel is made, since the box is checked without a refresh.
    // The fixture's TearDown restores it.
    tovrane::ShellState().screen_scale = scale;
    const auto pc = MakePc(10.0, 10.0);
    // The margin is one float step above 1 / scale, so a scale of 1.5 gives a hair more than
    // 0.6667.
    const float pixel = std::nextafter(static_cast<float>(1.0 / scale), 2.0f);
    EXPECT_EQ(pc->black_box->rect(), (tovrane::widget::rect_t{136.0f - pixel, 23.0f - pixel, 252.0f + pixel,
                                                              27.0f + pixel}))
        << scale;
    EXPECT_EQ(pc->black_box->color(), 0xff000000u);
  }
}

TEST_F(HpPanel, AFallOfFiveHundredRollsForFiftyEightFramesAndSnapsOnTheFiftyNinth) {
  const auto pc = MakePc(500.0, 500.0);
  ASSERT_TRUE(pc->set_hp(0.0, 500.0, false));
  pc->refresh_hp(false);
  EXPECT_EQ(Number(pc->hp_number), 500u) << "the figure rolls; it does not jump";
  pc->advance(Paused());
  EXPECT_EQ(pc->hp.shown, 500.0) << "not while paused";
  std::uint32_t previous = 500;
  int frames = 0;
  // The limit of 120 frames ends the loop if the roll never finishes.
  while (pc->hp.rolling && frames < 120) {
    pc->advance(Running());
    ++frames;
    // Equal figures are allowed, as a frame may lower the value by less than one whole point.
    EXPECT_LE(Number(pc->hp_number), previous);
    previous = Number(pc->hp_number);
    EXPECT_EQ(pc->gauge->value(), previous);
  }
  // The count includes the frame that snaps to the target: 58 rolling frames and that one.
  EXPECT_EQ(frames, 59);
  EXPECT_EQ(Number(pc->hp_number), 0u);
}

TEST_F(HpPanel, TheLossOpacityReachesTheFiguresButNotTheFrame) {
  const auto pc = MakePc(40.0, 80.0);
  pc->opacity = 0.25;
  pc->update_loss();
  for (const double alpha : {pc->hp_number->alpha(), pc->maximum_number->alpha(), pc->gauge->alpha(),
                             pc->black_box->alpha()})
    EXPECT_EQ(alpha, 0.25);
  EXPECT_EQ(pc->frame->alpha(), 1.0);
}

TEST_F(HpPanel, ALevelChangeShowsOnlyWhenItDiffers) {
  const auto pc = MakePc(40.0, 80.0);
  EXPECT_FALSE(pc->set_level(7));
  EXPECT_TRUE(pc->set_level(12));
  EXPECT_EQ(Number(pc->level_number), 12u);
}

// Unlike the party member's panel, an ally's panel made without show has no child widgets at all,
// yet its HP, position and slot state are already set.
TEST_F(HpPanel, AnAllysPanelWithoutShowMakesNoWidgets) {
  const auto vl = ui::make_vl_drawer(Core(), hud_test::kLookWithFace, 4, 60.0, 80.0, false);
  EXPECT_TRUE(vl->children().empty());
  EXPECT_EQ(vl->matrix->_41, -300.0f);
  EXPECT_EQ(vl->matrix->_42, -100.0f);
  EXPECT_EQ(vl->hp.shown, 60.0);
  EXPECT_TRUE(vl->in_use);
  EXPECT_EQ(vl->slot, -1);
  EXPECT_FALSE(vl->slot_flag);
}

TEST_F(HpPanel, AnAllysPanelWithShowHasItsLayout) {
  const auto vl = ui::make_vl_drawer(Core(), hud_test::kLookWithFace, 4, 60.0, 80.0, true);
  const std::vector<const void*> order{vl->frame.get(),     vl->face_container.get(), vl->level_number.get(),
                                       vl->level_image.get(), vl->black_box.get(),     vl->gauge.get(),
                                       vl->maximum_number.get(), vl->hp_number.get()};
  EXPECT_EQ(Children(*vl), order);
  EXPECT_EQ(vl->frame->image_id(), 1109);
  EXPECT_EQ(vl->level_number->position(), D3DXVECTOR2(38.0f, 22.0f));
  EXPECT_EQ(vl->level_image->position(), D3DXVECTOR2(38.0f, 23.0f));
  EXPECT_EQ(vl->hp_number->position(), D3DXVECTOR2(114.0f, 17.0f));
  EXPECT_EQ(vl->gauge->rect(), (tovrane::widget::rect_t{76.0f, 19.0f, 148.0f, 21.0f}));
  EXPECT_EQ(Number(vl->hp_number), 60u);
  EXPECT_EQ(Number(vl->maximum_number), 80u);
  EXPECT_EQ(Number(vl->level_number), 4u);
  EXPECT_TRUE(vl->face);
}

TEST_F(HpPanel, AnAllysRefreshRebuildsItsFiguresOnlyWhenAsked) {
  const auto vl = ui::make_vl_drawer(Core(), hud_test::kLookWithFace, 4, 60.0, 80.0, true);
  // A weak pointer lets the test see the old gauge die; a shared one would keep it alive through
  // the rebuild.
  const std::weak_ptr<tovrane::widget::solid_gauge_t> gauge = vl->gauge;
  vl->opacity = 0.5;
  vl->update_loss();
  EXPECT_EQ(vl->gauge, gauge.lock());
  EXPECT_EQ(vl->gauge->alpha(), 0.5);
  vl->refresh_hp(true);
  EXPECT_TRUE(gauge.expired());
  // The new gauge must take over the panel's opacity, or a rebuild would make a faded panel flash
  // up.
  EXPECT_EQ(vl->gauge->alpha(), 0.5);
  EXPECT_EQ(Children(*vl).size(), 8u) << "the old figures have gone";
}

}  // namespace
