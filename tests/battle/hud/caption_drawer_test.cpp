// The caption banners: their fades, the queue that acts as a stack of kept captions, instant
// captions, the release of a matching one-line caption, and the band and lines they build.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "battle/hud/status_drawers.h"
#include "gui/widget/boxes.h"
#include "gui/widget/font_text.h"
#include "battle/hud/hud_fixture.h"

namespace {

namespace ui = tovrane::Interface;

// The drawer takes its lines as shared pointers, so a test can tell a missing line (null) from an
// empty text.
std::shared_ptr<const tovrane::wstring_t> CaptionLine(const char16_t* text) {
  return std::make_shared<const tovrane::wstring_t>(tovrane::to_basic_string_t(text));
}

// A missing line gives "(none)", so a comparison fails with a readable value instead of reading
// through a null pointer.
std::u16string ShownText(const std::shared_ptr<tovrane::widget::font_text_t>& line) {
  return line ? std::u16string(line->text().c_str()) : u"(none)";
}

// Each test moves the drawer by hand through advance(), so the frame counts below are exact and no
// scene is involved.
class CaptionDrawer : public hud_test::HudTest {
 protected:
  std::shared_ptr<ui::caption_drawer_t> Make(bool wide) { return ui::make_caption_drawer(Core(), wide); }
  // Running frames of 1/60 s until `done` or `limit` frames; the frames run.
  static int RunUntil(ui::caption_drawer_t& drawer, const std::function<bool()>& done, int limit = 600) {
    int frames = 0;
    // The condition is tested before each step, so a state already reached gives 0. If it is never
    // reached the result is the limit, 600 frames or 10 seconds, which falls outside the ranges
    // the callers expect.
    while (!done() && frames < limit) {
      drawer.advance(Running());
      ++frames;
    }
    return frames;
  }
  static void Run(ui::caption_drawer_t& drawer, double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a product just below a whole number loses
    // none: 0.6 s is 36 frames and 0.2 s is 12.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) drawer.advance(Running());
  }
};

// The queue holds the keeper weakly, so a caption lasts as long as the caller's shared pointer.
// Its line is built by the push itself, at alpha 0, before any frame has run.
TEST_F(CaptionDrawer, ACaptionFadesInInHalfASecondAndStaysWhileItsKeeperLives) {
  const auto drawer = Make(false);
  auto keeper = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"Flame Arrow"), nullptr, keeper, false);
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::fading_in);
  EXPECT_EQ(drawer->banner->alpha, 0.0);
  EXPECT_EQ(ShownText(drawer->lines[0]), u"Flame Arrow");
  drawer->advance(Paused());
  EXPECT_EQ(drawer->banner->alpha, 0.0) << "not while paused";
  // Half a second is 30 frames of 1/60 s. One frame either way is allowed for the rounding of the
  // summed steps.
  EXPECT_NEAR(RunUntil(*drawer, [&] { return drawer->state == ui::caption_drawer_t::showing; }), 30, 1);
  Run(*drawer, 3.0);
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::showing);
  keeper.reset();
  // Fading out takes the same 30 frames, and only at its end are the line and the band released.
  EXPECT_NEAR(RunUntil(*drawer, [&] { return drawer->state == ui::caption_drawer_t::idle; }), 30, 1);
  EXPECT_FALSE(drawer->lines[0]);
  EXPECT_FALSE(drawer->boxes[0]);
  EXPECT_TRUE(drawer->queue.empty());
}

TEST_F(CaptionDrawer, ACaptionPushedWhileFadingOutFadesBackInFromItsAlphaAndShowsAtOnce) {
  const auto drawer = Make(false);
  auto first = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"First"), nullptr, first, false);
  Run(*drawer, 0.6);
  first.reset();
  // A fade changes alpha by 2 per second, so these 12 frames bring it from 1 down to 1 - 0.2 * 2 =
  // 0.6. The tolerance of 0.04 is just over one frame's step of 1/30.
  Run(*drawer, 0.2);
  ASSERT_EQ(drawer->state, ui::caption_drawer_t::fading_out);
  const double alpha = drawer->banner->alpha;
  EXPECT_NEAR(alpha, 0.6, 0.04);
  const auto second = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"Second"), nullptr, second, false);
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::fading_in);
  EXPECT_EQ(drawer->banner->alpha, alpha);
  EXPECT_EQ(ShownText(drawer->lines[0]), u"Second");
  // The way from 0.6 back to 1 takes about 12 frames. A fade that began again at 0 would need the
  // full 30.
  EXPECT_LT(RunUntil(*drawer, [&] { return drawer->state == ui::caption_drawer_t::showing; }), 30);
}

TEST_F(CaptionDrawer, ACaptionWhoseKeeperHasGoneFadesInAndOutUnseen) {
  const auto drawer = Make(false);
  // The keeper is a temporary that dies at the end of this statement, so the caption has already
  // expired at the first frame. The fade-in still runs to its end before the fade-out starts: 30 +
  // 30 = 60 frames.
  drawer->push_caption(CaptionLine(u"Gone"), nullptr, std::make_shared<int>(0), false);
  const int frames = RunUntil(*drawer, [&] { return drawer->state == ui::caption_drawer_t::idle; });
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61) << "about a second";
  EXPECT_TRUE(drawer->queue.empty());
}

// The newest caption is at the back of the queue, and only the back is shown and tested for
// expiry.
TEST_F(CaptionDrawer, TheNewestKeptCaptionShowsAndItsGoingReturnsToTheNewestOlderOne) {
  const auto drawer = Make(false);
  auto a = std::make_shared<int>(0), b = std::make_shared<int>(0), c = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"A"), nullptr, a, false);
  drawer->push_caption(CaptionLine(u"B"), nullptr, b, false);
  drawer->push_caption(CaptionLine(u"C"), nullptr, c, false);
  Run(*drawer, 0.6);
  EXPECT_EQ(ShownText(drawer->lines[0]), u"C");
  c.reset();
  drawer->advance(Running());
  EXPECT_EQ(ShownText(drawer->lines[0]), u"B") << "the next frame shows the newest older kept caption";
  a.reset();  // covered: it waits in the queue
  drawer->advance(Running());
  // C was dropped from the back, leaving A and B. A has expired too, but stays in the queue as
  // long as the living B covers it.
  EXPECT_EQ(drawer->queue.size(), 2u);
  b.reset();
  // One frame drops B and then A, which has now reached the back and has also expired. With
  // nothing left to show, the banner starts to fade out.
  drawer->advance(Running());
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::fading_out);
  EXPECT_TRUE(drawer->queue.empty()) << "A is dropped unseen";
}

TEST_F(CaptionDrawer, AKeeperGoneOnAShowingBannerReturnsAtOnceToTheOlderCaption) {
  const auto drawer = Make(false);
  const auto older = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"Older"), nullptr, older, false);
  Run(*drawer, 0.6);
  drawer->push_caption(CaptionLine(u"Gone"), nullptr, std::make_shared<int>(0), false);
  EXPECT_EQ(ShownText(drawer->lines[0]), u"Gone");
  // The expired caption gives way in a single frame. As an older kept one remains, the banner
  // stays in the showing state and only its text changes.
  drawer->advance(Running());
  EXPECT_EQ(ShownText(drawer->lines[0]), u"Older");
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::showing);
}

TEST_F(CaptionDrawer, ReleasingByFirstLineLetsGoOfMatchingOneLineCaptionsOnly) {
  const auto drawer = Make(false);
  // All five captions share this keeper, and it outlives the test. An expired entry below can
  // therefore only come from remove_caption letting go of its reference.
  const auto keeper = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"Fire"), nullptr, keeper, false);
  drawer->push_caption(CaptionLine(u"Fire"), CaptionLine(u"second"), keeper, false);
  drawer->push_caption(CaptionLine(u"Ice"), nullptr, keeper, false);
  drawer->push_caption(CaptionLine(u""), CaptionLine(u""), keeper, false);
  drawer->push_caption(nullptr, CaptionLine(u""), keeper, false);
  // Letting go doesn't erase the entry, so the indices used below still match the order of the
  // pushes.
  drawer->remove_caption(CaptionLine(u"Fire"));
  EXPECT_TRUE(drawer->queue[0].keeper.expired());
  EXPECT_FALSE(drawer->queue[1].keeper.expired()) << "it has a second line";
  EXPECT_FALSE(drawer->queue[2].keeper.expired());
  // Null stands for the empty text and matches both a null and an empty first line. An empty
  // second line counts as none, so entries 3 and 4 are both one-line captions.
  drawer->remove_caption(nullptr);  // the empty text
  EXPECT_TRUE(drawer->queue[3].keeper.expired());
  EXPECT_TRUE(drawer->queue[4].keeper.expired());
  Run(*drawer, 0.6);
  // Entries 4 and 3 go from the back. The living "Ice" at 2 then stops the clearing, so the
  // released "Fire" at 0 stays below it: 5 - 2 = 3.
  EXPECT_EQ(drawer->queue.size(), 3u) << "released captions go when they reach the back";
}

TEST_F(CaptionDrawer, AnInstantCaptionShowsAtOnceAndVanishesAtOnce) {
  const auto drawer = Make(true);
  auto keeper = std::make_shared<int>(0);
  // The push sets full alpha by itself, while the state turns to showing only with the next frame.
  drawer->push_caption(CaptionLine(u"Boss"), CaptionLine(u"appears"), keeper, true);
  EXPECT_EQ(drawer->banner->alpha, 1.0);
  drawer->advance(Running());
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::showing);
  keeper.reset();
  // The one frame after the keeper has gone takes the banner to idle and alpha 0, with no fade-out
  // in between.
  drawer->advance(Running());
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::idle);
  EXPECT_EQ(drawer->banner->alpha, 0.0);
  EXPECT_FALSE(drawer->lines[1]);
}

TEST_F(CaptionDrawer, ABannerLastBuiltForAQueuedCaptionFadesOutAfterAnInstantOne) {
  const auto drawer = Make(true);
  auto instant = std::make_shared<int>(0), queued = std::make_shared<int>(0);
  drawer->push_caption(CaptionLine(u"Boss"), nullptr, instant, true);
  drawer->push_caption(CaptionLine(u"Queued"), nullptr, queued, false);
  drawer->advance(Running());
  // The flag follows the caption the banner was last built for, here the queued one, although the
  // instant one is still alive below it.
  EXPECT_FALSE(drawer->instant_shown);
  instant.reset();  // covered: it waits
  drawer->advance(Running());
  queued.reset();
  // Both captions leave the queue in this frame. The ending follows the last built caption, so the
  // banner fades: one step is 1/30, which leaves alpha above 0.9, where an instant ending would
  // already be at 0.
  drawer->advance(Running());
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::fading_out);
  EXPECT_GT(drawer->banner->alpha, 0.9) << "it fades";
  EXPECT_TRUE(drawer->queue.empty());
}

// The band is two boxes that meet at x = 0 and reach out to either side. The matrix moves that
// origin to (640, 42) on screen. A narrow banner takes a second line without complaint but builds
// nothing for it.
TEST_F(CaptionDrawer, ANarrowBannerShowsOneLineAndAWideOneBoth) {
  const auto keeper = std::make_shared<int>(0);
  const auto narrow = Make(false);
  narrow->push_caption(CaptionLine(u"One"), CaptionLine(u"Two"), keeper, false);
  EXPECT_EQ(ShownText(narrow->lines[0]), u"One");
  EXPECT_FALSE(narrow->lines[1]);
  EXPECT_EQ(narrow->boxes[0]->rect(), (tovrane::widget::rect_t{-250.0f, 0.0f, 0.0f, 37.0f}));
  EXPECT_EQ(narrow->boxes[1]->rect(), (tovrane::widget::rect_t{0.0f, 0.0f, 250.0f, 37.0f}));
  EXPECT_EQ(narrow->boxes[0]->dir(), tovrane::widget::directional_t::left);
  EXPECT_EQ(narrow->boxes[1]->fade_length, 0.7f * 250.0f);
  // Both colours share the same blue and differ only in alpha, 0xc8 against 0x00, so the band runs
  // out to transparent over the fade length, 0.7 * 250 = 175.
  EXPECT_EQ(narrow->boxes[1]->first_color, 0xc8001040u);
  EXPECT_EQ(narrow->boxes[1]->second_color, 0x00001040u);
  // The line stands at three quarters of the band's height: 0.75 * 37 = 27.75.
  EXPECT_EQ(narrow->lines[0]->position(), D3DXVECTOR2(0.0f, 27.75f));
  EXPECT_EQ(narrow->lines[0]->align(), (tovrane::widget::align_t{0, 1}));
  EXPECT_EQ(narrow->lines[0]->effect_kind, 2);
  EXPECT_EQ(narrow->matrix->_41, 640.0f);
  EXPECT_EQ(narrow->matrix->_42, 42.0f);
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(*narrow).priority(), 0x7fff800a);

  const auto wide = Make(true);
  wide->push_caption(CaptionLine(u"One"), CaptionLine(u"Two"), keeper, true);
  EXPECT_EQ(ShownText(wide->lines[1]), u"Two");
  // The second line sits at 0.7 * 640 = 448, at the same height as the first.
  EXPECT_EQ(wide->lines[1]->position(), D3DXVECTOR2(448.0f, 27.75f));
  EXPECT_EQ(wide->lines[1]->align(), (tovrane::widget::align_t{1, 1}));
  EXPECT_TRUE(wide->lines[1]->user_icon) << "the icons of character code 1013";
  EXPECT_EQ(wide->boxes[1]->rect().right, 640.0f);
  EXPECT_EQ(wide->boxes[1]->fade_length, 0.7f * 640.0f);
  // Holding the old line keeps its object alive, so equal pointers after the next push prove that
  // it was reused and not rebuilt at the same address.
  const auto line = wide->lines[1];
  wide->push_caption(CaptionLine(u"Three"), CaptionLine(u"Four"), keeper, true);
  EXPECT_EQ(wide->lines[1], line) << "an existing line is only updated";
  EXPECT_EQ(ShownText(line), u"Four");
}

// Null for both lines is no caption at all and leaves the drawer idle. A single empty text is a
// line, so that push does enter the queue.
TEST_F(CaptionDrawer, ACaptionWithoutAnyLineAddsNothing) {
  const auto drawer = Make(false);
  drawer->push_caption(nullptr, nullptr, std::make_shared<int>(0), false);
  EXPECT_TRUE(drawer->queue.empty());
  EXPECT_EQ(drawer->state, ui::caption_drawer_t::idle);
  EXPECT_FALSE(drawer->lines[0]);
  drawer->push_caption(CaptionLine(u""), nullptr, std::make_shared<int>(0), false);
  EXPECT_EQ(drawer->queue.size(), 1u) << "an empty text still counts";
}

}  // namespace
