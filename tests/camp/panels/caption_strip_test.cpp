// The caption strip over a running camp: stacked caption sets with owner tokens, the band made
// for the row count, the rows placed right to left, and the strip's end with its last set.
#include "camp/panels/captions.h"

#include <gtest/gtest.h>

#include "camp/camp_fixture.h"
#include "gui/widget/boxes.h"
#include "gui/widget/font_text.h"

namespace camp_test {
namespace {

using tovrane::camp::caption_entry;
using tovrane::camp::caption_rows;
using tovrane::camp::captions_t;

// Drives the caption strip of a running camp directly and reads back its widgets, its band and its
// number of stacked sets. Each test fetches the strip through Strip() and shows rows under an
// owner token, a plain shared pointer whose release marks the captions as finished. Nothing is
// dropped at the release itself: the strip acts on it in ActiveFrame(), so a test has to advance a
// frame before it looks for the change. The strip needs a camp system, which SetUp starts and
// camp_ keeps.
class CaptionStripTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    StartCamp([](test_facility_t& facility) { facility.refuse = true; });
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
  }
  void TearDown() override {
    // The fixture's share of the camp system goes first, so the base TearDown does not run while
    // it is still held here.
    camp_.reset();
    CampTest::TearDown();
  }
  static captions_t& Strip() {
    // The local pointer ends with this call, so the returned reference is good only while the
    // strip is kept elsewhere. Fetch it anew after a frame that may have ended the strip.
    const std::shared_ptr<tovrane::camp::captions_i> strip = tovrane::camp::get_captions();
    return *static_cast<captions_t*>(strip.get());
  }
  static void ActiveFrame(captions_t& strip, const bool running = true) {
    tovrane::advancer::state_t state;
    state.running = running;
    strip.advance(state);
  }
  static tovrane::wstring_t Text(const char16_t* text) { return tovrane::to_basic_string_t(text); }
  // The length is passed along with the pointer, so the copy does not depend on a terminator, and
  // an empty text returns before its characters are touched.
  static std::u16string Shown(const captions_t& strip, const std::size_t i) {
    const tovrane::wstring_t& text = strip.widgets().at(i)->text();
    return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length());
  }

  std::shared_ptr<system_t> camp_;
};

TEST_F(CaptionStripTest, ShowTextStandsRightAlignedOnTheBandInTheTopRightCorner) {
  captions_t& strip = Strip();
  const auto owner = std::make_shared<int>(0);
  strip.show_text(Text(u"Gold 120"), owner, false);
  ASSERT_EQ(strip.widgets().size(), 1u);
  const tovrane::widget::font_text_t& text = *strip.widgets()[0];
  // Measured from the node at (1280, 60), so the text ends at x 1225 on the screen, 55 short of
  // the right edge.
  EXPECT_FLOAT_EQ(text.position().x, -55.0f);
  EXPECT_FLOAT_EQ(text.position().y, 0.0f);
  EXPECT_EQ(text.align().horizontal, 1);
  EXPECT_EQ(text.align().vertical, 1);
  EXPECT_EQ(text.effect_kind, 2);
  ASSERT_NE(strip.background(), nullptr);
  const tovrane::widget::rect_t band = strip.background()->rect();
  // The node stands at (1280, 60): the band covers (832, 38) to (1280, 67) of the screen.
  EXPECT_FLOAT_EQ(band.left + 1280.0f, 832.0f);
  EXPECT_FLOAT_EQ(band.top + 60.0f, 38.0f);
  EXPECT_FLOAT_EQ(band.right + 1280.0f, 1280.0f);
  EXPECT_FLOAT_EQ(band.bottom + 60.0f, 67.0f);
  EXPECT_EQ(strip.node()->priority(), captions_t::draw_priority);
}

TEST_F(CaptionStripTest, KeysZeroAndTwoMakeAThreeRowBandWithTheSecondKeyOnTheSecondTextRow) {
  captions_t& strip = Strip();
  const auto owner = std::make_shared<int>(0);
  caption_rows rows;
  rows[0] = {caption_entry{Text(u"a"), 30, 1}};
  // Key 1 is left out on purpose: the band still counts rows up to the highest key, 0 to 2, which
  // makes three.
  rows[2] = {caption_entry{Text(u"b"), 30, 1}};
  strip.show_rows(rows, owner, false);
  EXPECT_EQ(strip.row_count(), 3);
  EXPECT_FLOAT_EQ(strip.top(), -20.0f);
  const tovrane::widget::rect_t band = strip.background()->rect();
  // -42.1 rounds to -42 and 26.8 to 27, a band 69 high. The one-row band runs from -22 to 7, so
  // two more rows add 20 above and 20 below.
  EXPECT_FLOAT_EQ(band.top, std::nearbyint(-22.1f - 20.0f));
  EXPECT_FLOAT_EQ(band.bottom, std::nearbyint(20.0f + 6.8f));
  ASSERT_EQ(strip.widgets().size(), 2u);
  // Text rows follow one another without a gap for the missing key: the second stands at 0, 20
  // below the top of -20, and not two steps down.
  EXPECT_FLOAT_EQ(strip.widgets()[1]->position().y, 0.0f);
}

TEST_F(CaptionStripTest, EntriesArePlacedRightToLeftByWidthAndAlignAndWidthZeroTakesNoRoom) {
  captions_t& strip = Strip();
  const auto owner = std::make_shared<int>(0);
  caption_rows rows;
  rows[0] = {caption_entry{Text(u"left"), 50, -1}, caption_entry{Text(u"centre"), 40, 0},
             caption_entry{Text(u"hidden"), 0, 1}, caption_entry{Text(u"right"), 100, 1}};
  strip.show_rows(rows, owner, false);
  ASSERT_EQ(strip.widgets().size(), 3u);
  EXPECT_EQ(Shown(strip, 0), u"right");
  // Placing starts at -55 and moves left by each width. "right" is anchored at its right edge,
  // -55, and uses 100, leaving -155. "centre" is anchored at its middle, -155 - 20 = -175, leaving
  // -195. "left" is anchored at its left edge, -195 - 50 = -245.
  EXPECT_FLOAT_EQ(strip.widgets()[0]->position().x, -55.0f);
  EXPECT_EQ(Shown(strip, 1), u"centre");
  EXPECT_FLOAT_EQ(strip.widgets()[1]->position().x, -175.0f);
  EXPECT_EQ(Shown(strip, 2), u"left");
  EXPECT_FLOAT_EQ(strip.widgets()[2]->position().x, -245.0f);
}

TEST_F(CaptionStripTest, ReleasingTheNewerCaptionBringsTheOlderBackAtTheNextActiveFrame) {
  captions_t& strip = Strip();
  const auto first = std::make_shared<int>(0);
  auto second = std::make_shared<int>(0);
  strip.show_text(Text(u"first"), first, false);
  strip.show_text(Text(u"second"), second, false);
  EXPECT_EQ(Shown(strip, 0), u"second");
  second.reset();
  // A frame that is not running leaves the stack alone, although the owner is already gone.
  ActiveFrame(strip, false);
  EXPECT_EQ(Shown(strip, 0), u"second");
  ActiveFrame(strip);
  EXPECT_EQ(Shown(strip, 0), u"first");
  EXPECT_EQ(strip.set_count(), 1u);
}

TEST_F(CaptionStripTest, AReplacingCaptionEndsTheStripWhenReleasedAndTheOlderNeverReturn) {
  std::weak_ptr<tovrane::camp::captions_i> first_strip;
  const auto a = std::make_shared<int>(0);
  const auto b = std::make_shared<int>(0);
  {
    captions_t& strip = Strip();
    first_strip = tovrane::camp::current_captions();
    strip.show_text(Text(u"a"), a, false);
    strip.show_text(Text(u"b"), b, false);
    auto c = std::make_shared<int>(0);
    // The last argument makes this set replace the stack, so one set remains. The owners a and b
    // stay alive to the end of the test, which shows that their sets went by replacement and not
    // by release.
    strip.show_text(Text(u"c"), c, true);
    EXPECT_EQ(strip.set_count(), 1u);
    c.reset();
    // This frame drops the only set and ends the strip with it, so the reference must not be used
    // afterwards.
    ActiveFrame(strip);
  }
  EXPECT_TRUE(first_strip.expired());
  // Asking again after the end gives a fresh, empty strip, with nothing carried over from the old
  // one.
  captions_t& next = Strip();
  EXPECT_NE(&next, nullptr);
  EXPECT_EQ(next.set_count(), 0u);
  EXPECT_TRUE(next.widgets().empty());
}

TEST_F(CaptionStripTest, TheCampBridgeForwardsCaptionsToTheStrip) {
  tovrane::camp::install_caption_strip();
  const auto owner = std::make_shared<int>(0);
  EXPECT_TRUE(camp_->io->post_caption(Text(u"posted"), owner, false));
  EXPECT_EQ(Shown(Strip(), 0), u"posted");
  // With an empty panel set, the bridge has nowhere to send a caption and reports false to the
  // caller.
  tovrane::camp::set_caption_panel({});
  EXPECT_FALSE(camp_->io->post_caption(Text(u"dropped"), owner, false));
}

}  // namespace
}  // namespace camp_test
