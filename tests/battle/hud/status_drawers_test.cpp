// The MP, TP and floor drawers: their figures, clamps and widgets, the pips and a pip's flash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "battle/hud/status_drawers.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"
#include "battle/hud/hud_fixture.h"

namespace {

namespace ui = tovrane::Interface;

// Drawers are made straight on the fixture's core, with no chain between. Tests read the widgets'
// public fields right after a call for what changes at once, and go through Advance for what takes
// time, such as a rolling number or a flash.
class StatusDrawer : public hud_test::HudTest {
 protected:
  // A text without a number gives 0xFFFFFFFF. That keeps "nothing shown yet" apart from a real 0,
  // which the clamps can produce.
  static std::uint32_t Shown(const std::shared_ptr<tovrane::widget::image_text_t>& text) {
    return text && text->number() ? text->number()->value : 0xFFFFFFFFu;
  }
  // Image ids in pip order, so one comparison checks both how many pips there are and which of
  // them are full.
  static std::vector<std::int32_t> PipImages(const ui::mp_drawer_t& drawer) {
    std::vector<std::int32_t> images;
    for (const auto& pip : drawer.pips) images.push_back(pip->image_id());
    return images;
  }
  // Frames of the whole scene's advance list, as the core runs them.
  void Advance(const tovrane::advancer::state_t& state, int frames = 1) {
    for (int i = 0; i < frames; ++i) Core().advance_list().advance(state);
  }
};

TEST_F(StatusDrawer, APipPerPointOfMaximumInTwoRowsFullBelowTheCurrentMp) {
  const auto mp = ui::make_mp_drawer(Core(), 2, 5, true);
  EXPECT_EQ(mp->matrix->_41, 280.0f);
  EXPECT_EQ(mp->matrix->_42, 10.0f);
  EXPECT_EQ(mp->frame->image_id(), 1101);
  EXPECT_EQ(mp->frame->alpha(), 1.0);
  // With 2 of 5, pips 0 and 1 carry the full image 1004 and pips 2 to 4 the empty image 1003.
  EXPECT_EQ(PipImages(*mp), (std::vector<std::int32_t>{1004, 1004, 1003, 1003, 1003}));
  // Each pip stands 11 further right than the one before, and the rows alternate: x is 109, 120,
  // 131 while y is 9, 21, 9.
  const std::pair<float, float> places[] = {{109.0f, 9.0f}, {120.0f, 21.0f}, {131.0f, 9.0f}};
  for (std::size_t i = 0; i < std::size(places); ++i)
    EXPECT_EQ(mp->pips[i]->position(), D3DXVECTOR2(places[i].first, places[i].second)) << i;
  EXPECT_EQ(Shown(mp->number), 2u);
  EXPECT_EQ(mp->number->position(), D3DXVECTOR2(82.0f, 23.0f));
  EXPECT_EQ(mp->number->align(), (tovrane::widget::align_t{0, 1}));
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(*mp).priority(), 0x7fff800d);
}

TEST_F(StatusDrawer, MpFiguresAreClamped) {
  struct case_t {
    std::int32_t current, maximum, shown_current, shown_maximum;
  };
  // The maximum is raised to at least 0, then the current value is brought between 0 and that
  // maximum. So 9 of 4 shows 4 of 4, -2 of 3 shows 0 of 3, and 1 of -6 shows 0 of 0 with no pips.
  for (const case_t& c : {case_t{3, 0, 0, 0}, case_t{9, 4, 4, 4}, case_t{-2, 3, 0, 3}, case_t{1, -6, 0, 0}}) {
    const auto mp = ui::make_mp_drawer(Core(), c.current, c.maximum, true);
    EXPECT_EQ(mp->current, c.shown_current) << c.current << " of " << c.maximum;
    EXPECT_EQ(mp->maximum, c.shown_maximum) << c.current << " of " << c.maximum;
    EXPECT_EQ(mp->pips.size(), static_cast<std::size_t>(c.shown_maximum));
  }
}

// Built without show, the drawer has its frame at alpha 0, no pips and no number. The first set_mp
// with a different value supplies all three.
TEST_F(StatusDrawer, WithoutShowTheMpDrawerWaitsForItsFirstFeed) {
  const auto mp = ui::make_mp_drawer(Core(), 2, 5, false);
  EXPECT_EQ(mp->frame->alpha(), 0.0);
  EXPECT_TRUE(mp->pips.empty());
  EXPECT_FALSE(mp->number->number());
  mp->set_mp(3, 5);
  EXPECT_EQ(mp->frame->alpha(), 1.0);
  EXPECT_EQ(mp->pips.size(), 5u);
  EXPECT_TRUE(mp->number->number());
}

TEST_F(StatusDrawer, SetMpRebuildsOnlyOnAChangeAndTheNumberRolls) {
  const auto mp = ui::make_mp_drawer(Core(), 4, 5, true);
  // Keeping this pip alive makes the pointer comparisons below reliable: a rebuilt pip cannot be
  // given the same address while the old one exists.
  const auto first = mp->pips.front();
  mp->set_mp(4, 5);
  EXPECT_EQ(mp->pips.front(), first);
  mp->set_mp(1, 5);
  EXPECT_NE(mp->pips.front(), first);
  EXPECT_EQ(PipImages(*mp), (std::vector<std::int32_t>{1004, 1003, 1003, 1003, 1003}));
  EXPECT_EQ(Shown(mp->number), 4u) << "the number rolls down";
  // Pips change at once but the number needs frames. Sixty are enough for it to get from 4 to 1.
  Advance(Running(), 60);
  EXPECT_EQ(Shown(mp->number), 1u);
}

TEST_F(StatusDrawer, APipFlashGrowsFadesAndEndsOnlyWhileTheSceneRuns) {
  const auto mp = ui::make_mp_drawer(Core(), 1, 5, true);
  const std::size_t owned = Core().holder_list().size();
  // The index counts from 0, so 1 is the second pip, at (120, 21). With 1 MP of 5 that pip is
  // empty in the drawer, yet the flash shows the full image 1004.
  mp->mp_flash(1, Core());
  ASSERT_EQ(Core().holder_list().size(), owned + 1);
  // The flasher is owned by the core's holder list and not by the drawer, so it is looked for at
  // the end of that list.
  auto flasher = std::dynamic_pointer_cast<ui::mp_drawer_t::flasher_t>(Core().holder_list().back());
  ASSERT_TRUE(flasher);
  EXPECT_EQ(flasher->picture->image_id(), 1004);
  EXPECT_EQ(flasher->picture->position(), D3DXVECTOR2(120.0f, 21.0f));
  EXPECT_EQ(mp->children().back().lock(), flasher->picture) << "drawn over the pips";
  Advance(Paused(), 120);
  EXPECT_EQ(flasher->elapsed, 0.0) << "a paused scene does not age it";
  // Two frames of 0.1875 s make 0.375 s, half of the 0.75 s life. The square root of 0.5 gives p
  // of about 0.707, so the scale is about 3.12 and the alpha about 0.29.
  Advance(Running(0.1875), 2);  // p = 0.5^0.5
  const double p = std::sqrt(0.5);
  EXPECT_FLOAT_EQ(flasher->picture->scale().x, static_cast<float>(1.0 + 3.0 * p));
  EXPECT_DOUBLE_EQ(flasher->picture->alpha(), 1.0 - p);
  // A weak pointer, so that watching the picture does not keep it alive past its flasher.
  const std::weak_ptr<tovrane::widget::image_box_t> picture = flasher->picture;
  Advance(Running(0.1875), 2);
  EXPECT_EQ(Core().holder_list().size(), owned) << "0.75 s on it leaves";
  EXPECT_EQ(flasher.use_count(), 1) << "only this test holds it";
  flasher.reset();
  EXPECT_TRUE(picture.expired()) << "and its picture goes with it";
}

TEST_F(StatusDrawer, TheTpIsClampedAndRolls) {
  struct case_t {
    std::int32_t current, maximum, shown;
  };
  // The same clamp as for MP: 150 of 100 shows 100, -5 shows 0, and a maximum of -3 counts as 0,
  // so 5 shows 0 too.
  for (const case_t& c : {case_t{40, 100, 40}, case_t{150, 100, 100}, case_t{-5, 100, 0}, case_t{5, -3, 0}}) {
    const auto tp = ui::make_tp_drawer(Core(), c.current, c.maximum, true);
    EXPECT_EQ(Shown(tp->number), static_cast<std::uint32_t>(c.shown)) << c.current << " of " << c.maximum;
  }
  const auto tp = ui::make_tp_drawer(Core(), 40, 100, true);
  EXPECT_EQ(tp->frame->image_id(), 1103);
  EXPECT_EQ(tp->matrix->_41, 1280.0f);
  EXPECT_EQ(tp->number->position(), D3DXVECTOR2(-38.0f, 24.0f));
  EXPECT_EQ(tp->number->align(), (tovrane::widget::align_t{1, 1}));
  // The new target is taken at once, but the shown number is still 40 until frames have passed.
  tp->set_tp(90, 100);
  EXPECT_EQ(Shown(tp->number), 40u);
  Advance(Running(), 60);
  EXPECT_EQ(Shown(tp->number), 90u);
}

TEST_F(StatusDrawer, TheTpFrameShowsWithTheFirstFeedWithoutShow) {
  const auto tp = ui::make_tp_drawer(Core(), 40, 100, false);
  EXPECT_EQ(tp->frame->alpha(), 0.0);
  // 40 of 100 was already stored when the drawer was made, so feeding it again is no change and
  // the frame stays hidden. Only the 41 below makes it appear.
  tp->set_tp(40, 100);
  EXPECT_EQ(tp->frame->alpha(), 0.0) << "an unchanged target redraws nothing";
  tp->set_tp(41, 100);
  EXPECT_EQ(tp->frame->alpha(), 1.0);
  // Setting opacity alone is not enough for the test: update_loss carries it to the number. The
  // frame's alpha is left at 1.
  tp->opacity = 0.5;
  tp->update_loss();
  EXPECT_EQ(tp->number->alpha(), 0.5);
  EXPECT_EQ(tp->frame->alpha(), 1.0);
}

TEST_F(StatusDrawer, AFloorBelowOneShowsOne) {
  // 0 and -4 are both raised to 1, while 3 passes unchanged.
  for (const auto& [floor, shown] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{3, 3}}) {
    const auto drawer = ui::make_floor_drawer(Core(), floor, true);
    EXPECT_EQ(Shown(drawer->number), static_cast<std::uint32_t>(shown)) << floor;
  }
  const auto drawer = ui::make_floor_drawer(Core(), 3, true);
  EXPECT_EQ(drawer->frame->image_id(), 1105);
  EXPECT_EQ(drawer->frame->alpha(), 1.0);
  EXPECT_EQ(drawer->matrix->_42, 50.0f);
  // Without show the floor drawer starts like the other two, with an invisible frame and a text
  // that has no number.
  const auto hidden = ui::make_floor_drawer(Core(), 3, false);
  EXPECT_EQ(hidden->frame->alpha(), 0.0);
  EXPECT_FALSE(hidden->number->number());
}

}  // namespace
