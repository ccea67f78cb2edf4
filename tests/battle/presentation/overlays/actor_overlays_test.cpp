// The overlays that follow a unit's figure: condition icons taking turns, the condition auras,
// footers with their HP gauge, figure, colours, switches and token lists, and their placement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "core/draw/draw_pass.h"
#include "core/node/pre_shared.h"
#include "core/scene3d/render_state.h"
#include "gui/widget/font_text.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"

namespace {

namespace ui = tovrane::Interface;
using actor_fixture::ActorTest;

// An empty string becomes an empty literal without reading its `c_str()`; other text is copied up
// to its first null character.
std::u16string Text(const tovrane::wstring_t& text) { return text.empty() ? u"" : std::u16string(text.c_str()); }

class ActorOverlays : public ActorTest {
 protected:
  // The text setting, the current view and both token lists outlive a single test. The first two
  // are saved here and put back in TearDown; the lists are emptied so that tokens from an earlier
  // test cannot reveal or suppress anything.
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    saved_visible_ = tovrane::Settings().BtlTextVisible;
    saved_view_ = tovrane::core::view_record().current;
    ui::reveal_tokens().clear();
    ui::suppression_tokens().clear();
  }
  // The actors go first, while the base fixture they were made in still stands.
  void TearDown() override {
    actors_.clear();
    tovrane::Settings().BtlTextVisible = saved_visible_;
    tovrane::core::view_record().current = saved_view_;
    ActorTest::TearDown();
  }

  // The unit number is also passed as a position, so units with different numbers do not share a
  // place. A failed creation is reported with EXPECT, since ASSERT cannot be used in a function
  // that returns a value; the null check then keeps the marker write from crashing.
  std::shared_ptr<ui::actor_t> Unit(std::int32_t unit, std::int32_t marker) {
    auto actor = Add(unit, 2, unit, 1);
    EXPECT_TRUE(actor && actor->puppet);
    if (actor) actor->marker_state.marker = marker;
    actors_.push_back(actor);
    return actor;
  }

  // A view in which every world point lands at (160 + x, 90 - y) pixels at depth `depth`.
  static void View(float depth) { actor_fixture::SetFlatView(320.0f, 180.0f, depth); }

  std::int32_t saved_visible_ = 1;
  tovrane::core::view_t saved_view_{};
  std::vector<std::shared_ptr<ui::actor_t>> actors_;
};

TEST_F(ActorOverlays, ConditionPicturesTakeTurnsInAscendingOrderEveryHalfSecond) {
  const auto actor = Unit(1, 0);
  // The list comes unsorted and with 5 twice; the overlay keeps each id once in ascending order,
  // so the turns start at 3. Only the picture being shown is a child.
  actor->conditions({5, 3, 5}, {});
  const std::shared_ptr<ui::conditions_t> icons = actor->conditions_overlay;
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->ids, (std::vector<std::int32_t>{3, 5}));
  EXPECT_EQ(icons->current_id, 3);
  EXPECT_EQ(icons->children().size(), 1u);
  // Quarter-second steps add up without rounding, so the turn falls exactly on the second one: 3
  // still stands at 0.25 s, 5 comes at 0.5 s, and at 1.0 s the list wraps round to 3.
  rig_->run(0.25, 0.25);
  EXPECT_EQ(icons->current_id, 3);
  rig_->run(0.25, 0.25);
  EXPECT_EQ(icons->current_id, 5);
  rig_->run(0.5, 0.25);
  EXPECT_EQ(icons->current_id, 3);
  EXPECT_EQ(icons->current, icons->children().back().lock());

  actor->conditions({3}, {});
  EXPECT_EQ(actor->conditions_overlay, icons) << "the overlay is kept";
  rig_->run(2.0, 0.25);
  EXPECT_EQ(icons->current_id, 3);
  EXPECT_TRUE(std::isinf(icons->countdown)) << "a single picture stands for good";

  actor->conditions({}, {});
  EXPECT_FALSE(actor->conditions_overlay);
}

TEST_F(ActorOverlays, ReplacedConditionsKeepThePictureShownOrShowTheNextAtOnce) {
  const auto actor = Unit(1, 0);
  actor->conditions({3, 5}, {});
  const std::shared_ptr<ui::conditions_t> icons = actor->conditions_overlay;
  rig_->run(0.5, 0.25);
  ASSERT_EQ(icons->current_id, 5);
  // Holding the picture itself, not just its id, proves that the new list does not rebuild a
  // picture that goes on showing. The next turn then follows the new list, from 5 to 7.
  const auto shown = icons->current;
  actor->conditions({5, 7}, {});
  EXPECT_EQ(icons->current, shown) << "5 goes on showing";
  rig_->run(0.5, 0.25);
  EXPECT_EQ(icons->current_id, 7);

  actor->conditions({3, 5}, {});  // 7 is no longer listed: 3 at once
  EXPECT_EQ(icons->current_id, 3);
  actor->conditions({7}, {});
  EXPECT_EQ(icons->current_id, 7);
  EXPECT_TRUE(std::isinf(icons->countdown));
  actor->conditions({3, 7}, {});  // the single picture stood for good: the turns start again
  EXPECT_EQ(icons->current_id, 3);
  // The countdown was infinite while 7 stood alone. It has to be set back to half a second, or the
  // second picture would never get its turn.
  EXPECT_DOUBLE_EQ(icons->countdown, 0.5);
}

TEST_F(ActorOverlays, CartoonMarksScaleWithTheirSizeAndAlternate) {
  const auto actor = Unit(1, 0);
  const double s = tovrane::ShellState().screen_scale;
  const auto marks = tovrane::pre_shared::make<ui::manpu_t>(&rig_->core(), actor, std::vector<std::int32_t>{1020, 1019},
                                                            160.0f);
  EXPECT_EQ(marks->current_id, 1019);
  // The scale grows in proportion to the size: 160 gives the factor 2.0 here, and after
  // `set_size(80.0f)` the same argument gives 1.0. Dividing by the screen scale times 1.25 applies
  // to both.
  EXPECT_FLOAT_EQ(marks->image_scale(10.0f), static_cast<float>(2.0 * 10.0 / (s * 1.25)));
  const auto [ox, oy] = marks->image_offset(1.92f, 4.0f);  // k = 1.92 / (2 x 96) = 0.01
  // With k = 0.01 the expected offsets are -35k across and -90k up.
  EXPECT_FLOAT_EQ(ox, -0.35f);
  EXPECT_FLOAT_EQ(oy, -0.9f);
  marks->set_size(80.0f);
  EXPECT_FLOAT_EQ(marks->image_scale(10.0f), static_cast<float>(10.0 / (s * 1.25)));
  rig_->run(0.5, 0.25);
  EXPECT_EQ(marks->current_id, 1020);
  const std::shared_ptr<ui::conditions_t> icons = tovrane::pre_shared::make<ui::conditions_t>(
      actor, &rig_->core(), std::vector<std::int32_t>{3});
  EXPECT_FLOAT_EQ(icons->image_scale(128.0f), static_cast<float>(1.0 / (s * 1.25)));
  const auto [cx, cy] = icons->image_offset(0.5f, 4.0f);
  EXPECT_FLOAT_EQ(cx, 25.0f);
  EXPECT_FLOAT_EQ(cy, -45.0f);
}

TEST_F(ActorOverlays, ConditionAurasTakeTheLargestParametersPerKind) {
  const auto actor = Unit(1, 0);
  // The maximum is taken for each parameter separately: from (0.5, 2.0) and (1.0, 1.0) comes (1.0,
  // 2.0), a pair that neither entry holds. A later call with no auras empties the map even though
  // condition 3 stays.
  actor->conditions({3}, {{5, 0.5f, 2.0f}, {5, 1.0f, 1.0f}});
  ASSERT_EQ(actor->condition_auras.size(), 1u);
  EXPECT_EQ(actor->condition_auras.at(5), (std::pair<float, float>{1.0f, 2.0f}));
  actor->conditions({3}, {});
  EXPECT_TRUE(actor->condition_auras.empty());
}

TEST_F(ActorOverlays, TheHpFooterShowsTruncatedPercentAndTheBoundedFigure) {
  struct case_t {
    std::int32_t marker;
    double hp, max_hp;
    std::int32_t percent;
    const char16_t* figure;  // null: no figure
  };
  // For marker 8, 12.7 of 40 is 31.75 percent, cut to 31, and the figure is cut to 12. A maximum
  // of 0 gives a full gauge and the figure 1, not 5 and not a division by zero, while a NaN counts
  // as 0. Markers 12 and 3 have the gauge but no figure.
  const case_t cases[] = {
      {8, 12.7, 40.0, 31, u"12"}, {11, 0.5, 40.0, 0, u"0"},  {6, 5.0, 0.0, 100, u"1"},
      {12, 12.7, 40.0, 31, nullptr}, {3, 40.0, 40.0, 100, nullptr}, {9, std::nan(""), 40.0, 0, u"0"},
      {10, 1e30, 1e30, 100, u"2147483647"},  // a figure beyond the integers stops at the largest
  };
  std::int32_t unit = 1;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.marker);
    const auto actor = Unit(unit++, c.marker);
    actor->footer_hp(0, c.hp, c.max_hp);
    const std::shared_ptr<ui::footer_t> footer = actor->footer_overlay;
    ASSERT_TRUE(footer && footer->hp);
    EXPECT_EQ(footer->kind, c.marker);
    EXPECT_EQ(footer->hp->value.target, c.percent);
    EXPECT_EQ(footer->hp->value.shown, c.percent) << "the first value shows at once";
    if (c.figure == nullptr) {
      EXPECT_FALSE(footer->text);
      continue;
    }
    ASSERT_TRUE(footer->text);
    EXPECT_EQ(Text(footer->text->text), c.figure);
    EXPECT_TRUE(footer->text->small);
    EXPECT_EQ(footer->text->colour, ui::footer_white);
  }
}

TEST_F(ActorOverlays, ModeOneTurnsTheFigureOrangeAndSwitchesBothPictures) {
  const auto actor = Unit(1, 8);
  actor->footer_hp(0, 30.0, 40.0);
  ui::footer_t& footer = *actor->footer_overlay;
  // Nothing is drawn in this test, so the gauge's widgets are made by a direct call; without them
  // the later check that they are dropped would prove nothing.
  footer.hp->update(footer, 8);
  ASSERT_TRUE(footer.hp->visible());
  actor->footer_hp(1, 12.7, 40.0);
  EXPECT_TRUE(footer.hp->alt);
  EXPECT_FALSE(footer.hp->visible()) << "both widgets are dropped for the second set";
  EXPECT_TRUE(footer.hp->dirty);
  EXPECT_EQ(footer.hp->value.target, 31);
  // Only the target jumps to 31. The shown value stays at 30 of 40, which is 75, and rolls from
  // there, although the pictures change at once.
  EXPECT_EQ(footer.hp->value.shown, 75.0) << "the gauge rolls down from 75";
  EXPECT_EQ(footer.text->colour, ui::footer_alt_colour);
  // The gauge's picture number is the back's plus 10, as in 1215 and 1225, and the second set lies
  // 5 above the first, so marker 8 goes from 1215 to 1220.
  EXPECT_EQ(ui::footer_pictures(8, false), (std::pair<std::int32_t, std::int32_t>{1215, 1225}));
  EXPECT_EQ(ui::footer_pictures(8, true), (std::pair<std::int32_t, std::int32_t>{1220, 1230}));
  EXPECT_EQ(ui::footer_pictures(10, true), (std::pair<std::int32_t, std::int32_t>{1221, 1231}));
  EXPECT_EQ(ui::footer_pictures(12, false), (std::pair<std::int32_t, std::int32_t>{1213, 1223}));
  EXPECT_EQ(ui::footer_pictures(13, true), (std::pair<std::int32_t, std::int32_t>{1217, 1227}));
  EXPECT_EQ(ui::footer_pictures(2, false), (std::pair<std::int32_t, std::int32_t>{1214, 1224}));
}

TEST_F(ActorOverlays, TheGaugeRollsOnRunningFramesAndDirtiesTheDrawerOnWholeChanges) {
  const auto actor = Unit(1, 8);
  actor->footer_hp(0, 40.0, 40.0);
  ui::footer_t::hp_t& hp = *actor->footer_overlay->hp;
  // The flag is lowered by hand before each check, so that a raised flag can only come from the
  // step just taken: first the new target of 50 percent, then the first frame of rolling down from
  // 100.
  hp.dirty = false;
  actor->footer_hp(0, 20.0, 40.0);
  EXPECT_TRUE(hp.dirty) << "a new target";
  hp.dirty = false;
  rig_->step(1.0 / 60.0);
  EXPECT_LT(hp.value.shown, 100.0);
  EXPECT_TRUE(hp.dirty);
  rig_->run(2.0);
  EXPECT_EQ(hp.value.shown, 50.0);
}

TEST_F(ActorOverlays, AMarkerChangeRebuildsTheFooterAndTextDropsTheGauge) {
  const auto actor = Unit(1, 8);
  actor->footer_hp(0, 20.0, 40.0);
  // Keeping the first footer alive means a new one cannot reuse its address, so the pointer
  // comparisons are reliable. A new HP value under the same marker keeps the footer; a changed
  // marker replaces it on the next footer call.
  const std::shared_ptr<ui::footer_t> first = actor->footer_overlay;
  actor->footer_hp(0, 10.0, 40.0);
  EXPECT_EQ(actor->footer_overlay, first);
  actor->marker_state.marker = 12;
  actor->footer(tovrane::to_basic_string_t(u"Lancer"));
  ASSERT_NE(actor->footer_overlay, first);
  EXPECT_EQ(actor->footer_overlay->kind, 12);
  EXPECT_FALSE(actor->footer_overlay->hp);
  EXPECT_EQ(Text(actor->footer_overlay->text->text), u"Lancer");
  EXPECT_FALSE(actor->footer_overlay->text->small);
}

TEST_F(ActorOverlays, ARecordThatShowsItsFooterAsTextTakesTheTextAndNoGauge) {
  test_support::FldRecord texted = actor_fixture::LookRecord(4, 'S', 1);
  texted.Set(64, 8.0f).Set(88, 6.0f).Set(128, std::uint8_t{0x10});
  WriteLooks({texted});
  const auto plain = Unit(1, 8);
  auto init = std::make_shared<ui::unit_actor_init_t>(tovrane::gameid::UNIT_ID{2}, 4, 8, 2, 1, 100.0, false);
  const auto texted_actor = Facade().add_actor(init);
  ASSERT_TRUE(texted_actor);
  // This actor is added through the facade and not through `Unit`, so it has to be put in the list
  // by hand to be released in TearDown.
  actors_.push_back(texted_actor);
  const tovrane::wstring_t name = tovrane::to_basic_string_t(u"Crate");
  // Both actors get the same call with a name and HP values, so the difference in outcome comes
  // from their records: one takes the gauge, the other the name.
  plain->footer_auto(name, 0, 10.0, 20.0);
  texted_actor->footer_auto(name, 0, 10.0, 20.0);
  EXPECT_TRUE(plain->footer_overlay->hp);
  EXPECT_FALSE(texted_actor->footer_overlay->hp);
  EXPECT_EQ(Text(texted_actor->footer_overlay->text->text), u"Crate");
  texted_actor->footer_hp(0, 10.0, 20.0);
  EXPECT_FALSE(texted_actor->footer_overlay->hp) << "such a record never shows a gauge";
}

TEST_F(ActorOverlays, TheSharedSwitchFollowsTheSettingAndTheRevealTokens) {
  const auto first = Unit(1, 3);
  const auto second = Unit(2, 4);
  first->footer_hp(0, 1.0, 2.0);
  second->footer_hp(0, 1.0, 2.0);
  const std::shared_ptr<ui::footer_t::input_t> input = first->footer_overlay->input;
  EXPECT_EQ(second->footer_overlay->input, input) << "one switch per scene";
  EXPECT_EQ(first->footer_overlay->hp_part.switch_, input.get());
  EXPECT_EQ(ui::footer_input(&rig_->core()), input);

  // The same state is passed every time, so the flag's changes come from the setting and the
  // tokens alone. Each `input` call works the flag out afresh; either the setting or a live token
  // is enough to raise it.
  const tovrane::inputter::state_t state;
  tovrane::Settings().BtlTextVisible = 1;
  input->input(state);
  EXPECT_TRUE(input->flag);
  tovrane::Settings().BtlTextVisible = 0;
  input->input(state);
  EXPECT_FALSE(input->flag);
  auto token = std::make_shared<int>(0);
  ui::footer_t::reveal(token);
  input->input(state);
  EXPECT_TRUE(input->flag);
  // The list does not own its tokens. Letting go of the last reference ends the reveal, but the
  // flag falls and the entry is removed only at the next `input` call.
  token.reset();
  input->input(state);
  EXPECT_FALSE(input->flag);
  EXPECT_TRUE(ui::reveal_tokens().empty()) << "the expired token was dropped";
  ui::footer_t::reveal(nullptr);
  EXPECT_TRUE(ui::reveal_tokens().empty());
}

TEST_F(ActorOverlays, AnOverlayAnchorIsTheNewestLiveHugPositionElseTheActorsOwn) {
  const auto actor = Unit(1, 0);
  EXPECT_EQ(actor->overlay_anchor().position, &actor->position);
  auto older = std::make_shared<D3DXVECTOR3>(1.0f, 2.0f, 3.0f);
  auto newer = std::make_shared<D3DXVECTOR3>(4.0f, 5.0f, 6.0f);
  actor->position_overrides = {older, newer};
  // The overrides do not own their positions, so the newest entry is now expired. The lookup
  // passes over it to the older one and removes it from the list. `keep` shares ownership of the
  // position found, so the raw pointer stays valid for as long as the anchor is held.
  newer.reset();
  const ui::actor_t::anchor_t anchor = actor->overlay_anchor();
  EXPECT_EQ(anchor.position, older.get());
  EXPECT_EQ(anchor.keep, older);
  EXPECT_EQ(actor->position_overrides.size(), 1u);
}

// The placement and the switches as the footers and icons draw, with a device and a fixed view.
class DrawnOverlays : public ActorOverlays {
 protected:
  void SetUp() override {
    ActorOverlays::SetUp();
    Facade(presentation_rig::rig_t::form_t::full);
    View(0.5f);
  }
  // `prepare` runs before `draw` with the same state, and the tests look at visibility, order and
  // placement only after both.
  void Draw(tovrane::draw::node_t& node) {
    const tovrane::draw::state_t state = tovrane::draw::top_state();
    node.prepare(state);
    node.draw(state);
  }
};

TEST_F(DrawnOverlays, MarkerTwoShowsItsTextOnlyWhileBitFiveIsSet) {
  const auto actor = Unit(1, 2);
  actor->footer(tovrane::to_basic_string_t(u"Gate"));
  ui::footer_t& footer = *actor->footer_overlay;
  // The switch stays on throughout, so only the mode word decides; 0x20 is bit 5. The last draw
  // checks that text already shown is hidden again when the bit is cleared.
  footer.input->flag = true;
  rig_->make_interface().impl->mode = 0;
  Draw(footer);
  EXPECT_FALSE(footer.text->visible());
  rig_->make_interface().impl->mode = 0x20;
  Draw(footer);
  EXPECT_TRUE(footer.text->visible());
  rig_->make_interface().impl->mode = 0;
  Draw(footer);
  EXPECT_FALSE(footer.text->visible());
}

TEST_F(DrawnOverlays, OnlyMarkersSixToThirteenShowTheGaugeWithoutTheSwitch) {
  const auto always = Unit(1, 13);
  const auto other = Unit(2, 3);
  always->footer_hp(0, 10.0, 20.0);
  other->footer_hp(0, 10.0, 20.0);
  ui::footer_t& a = *always->footer_overlay;
  ui::footer_t& b = *other->footer_overlay;
  // Both footers share one switch, so setting it through either affects both. With it off, marker
  // 13 still shows its gauge and marker 3 does not.
  a.input->flag = false;
  Draw(a);
  Draw(b);
  EXPECT_TRUE(a.hp->visible());
  EXPECT_FALSE(b.hp->visible());
  b.input->flag = true;
  Draw(b);
  EXPECT_TRUE(b.hp->visible());
  b.input->flag = false;
  Draw(b);
  EXPECT_FALSE(b.hp->visible());
}

TEST_F(DrawnOverlays, ASuppressedGaugeComesBackOnTheFirstDrawAfterTheLastToken) {
  const auto actor = Unit(1, 12);
  actor->footer_hp(0, 10.0, 20.0);
  ui::footer_t& footer = *actor->footer_overlay;
  Draw(footer);
  ASSERT_TRUE(footer.hp->visible());
  auto token = std::make_shared<int>(0);
  // The token alone does not hide a gauge that is already up; `suppress` does so at once, without
  // waiting for a draw.
  ui::suppression_tokens().emplace_back(token);
  footer.suppress();
  EXPECT_FALSE(footer.hp->visible());
  // A changed value normally has the gauge drawn afresh, so this checks that neither the new
  // target nor the rolling brings it back early.
  actor->footer_hp(0, 5.0, 20.0);  // a new value while suppressed
  rig_->run(0.5);
  Draw(footer);
  EXPECT_FALSE(footer.hp->visible()) << "no gauge while the token lives";
  // No call lifts the suppression: the next draw finds no live token, clears `suppressed` and
  // shows the gauge again.
  token.reset();
  Draw(footer);
  EXPECT_TRUE(footer.hp->visible());
  EXPECT_FALSE(footer.suppressed);
}

TEST_F(DrawnOverlays, ChildrenAreSortedPicturesThenGaugesThenTextsWithGoneEntriesLast) {
  const auto actor = Unit(1, 8);
  actor->footer_hp(0, 10.0, 20.0);  // the text comes first
  ui::footer_t& footer = *actor->footer_overlay;
  footer.input->flag = true;  // the figure shows with the details
  auto extra = std::make_shared<tovrane::widget::image_box_t>(1, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
  auto gone = std::make_shared<tovrane::widget::image_box_t>(1, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
  footer.add_child(gone);
  Draw(footer);  // text made and sorted, then the gauge and its back picture
  footer.add_child(extra);
  gone.reset();
  // Dropping the widgets and raising the flag makes the next draw build the gauge again, which is
  // what sets off another sort.
  footer.hp->clear();
  footer.hp->dirty = true;
  Draw(footer);  // the gauge made again: sorted again
  const auto& children = footer.children();
  // Four entries remain: the expired `gone` and the old gauge widgets are no longer counted.
  // `extra` was added before the new back picture and stays ahead of it, so entries of the same
  // kind keep their order.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].lock(), extra);
  EXPECT_EQ(children[1].lock(), footer.hp->back);
  EXPECT_EQ(children[2].lock(), footer.hp->gauge);
  EXPECT_EQ(children[3].lock(), footer.text->widget);
}

TEST_F(DrawnOverlays, OverlaysFollowTheFigureAndVanishBehindTheCamera) {
  const auto actor = Unit(1, 8);
  actor->conditions({3, 5}, {});
  actor->footer_hp(0, 10.0, 20.0);
  ui::conditions_t& icons = *actor->conditions_overlay;
  ui::footer_t& footer = *actor->footer_overlay;
  // With the flat view, x = 40 lands at 160 + 40 = 200 and y = 0 at 90. The footer also takes its
  // alpha from the figure's opacity.
  actor->puppet->get()->base_position = D3DXVECTOR3(40.0f, 0.0f, 0.0f);
  Draw(icons);
  Draw(footer);
  EXPECT_EQ(icons.depth(), 0.5f);
  EXPECT_EQ(icons.last_x, 200);
  EXPECT_EQ(footer.last_x, 200);
  EXPECT_EQ(footer.last_y, 90);
  EXPECT_EQ(footer.alpha, actor->puppet->get()->opacity());
  // The matrix is compared by identity: an unmoved figure must keep the same object, while moving
  // by one unit, to pixel 201, must produce a new one. Holding the old one keeps its address from
  // being reused.
  const std::shared_ptr<D3DXMATRIX> placed = icons.matrix;
  Draw(icons);
  EXPECT_EQ(icons.matrix, placed) << "nothing moved: the matrix stays";
  actor->puppet->get()->base_position = D3DXVECTOR3(41.0f, 0.0f, 0.0f);
  Draw(icons);
  EXPECT_NE(icons.matrix, placed);
  EXPECT_EQ(icons.last_x, 201);

  // A depth of 1.5 counts as out of view, and both overlays are hidden by an alpha of 0 although
  // the figure itself has not changed.
  View(1.5f);  // behind the camera
  Draw(icons);
  Draw(footer);
  EXPECT_EQ(icons.alpha, 0.0);
  EXPECT_EQ(footer.alpha, 0.0);
}

}  // namespace
