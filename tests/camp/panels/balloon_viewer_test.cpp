// The description balloon frame by frame: entries built two active frames after they change,
// retired entries giving way to the previous live one, the serial that skips 0, the show token,
// split texts, sheers and the blur they bring, and the first underline's fade-in.
#include "camp/panels/balloon_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/panels/balloon_fixture.h"
#include "device/fonts/user_icon.h"
#include "gui/widget/font_text.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/line_segment.h"
#include "support/tagged_document.h"

namespace {

using tovrane::camp::balloon_viewer_t;

// The tests step the camp's balloon by hand and read the outcome from the nodes under its root,
// from its box and from its public lists. An entry counts as live while its handle's owner is
// held; adding or dropping one leads to a rebuild on the second active frame, and the newest live
// entry is the one drawn. Show tokens and the pairs from make_parts are held in the same way: the
// first keep the balloon visible, the second set the box's sheer and blur. Configured sheers are
// read when a pair is made, so WriteConfig has to come before make_parts.
tovrane::wstring_t BalloonText(const std::u16string& text) { return tovrane::to_basic_string_t(text); }

std::u16string Narrowed(const tovrane::wstring_t& text) {
  // The empty text is answered before its character pointer is asked for.
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

class BalloonViewerTest : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    OpenCamp();
  }

  // A battle configuration whose entries from 0 to the highest given are reals (0 where not given).
  void WriteConfig(const std::map<std::int32_t, double>& entries) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    // The map must not be empty, since its last key sets the length. Entries 225 and 226 alone
    // give 227 reals, the first 225 of them 0.
    for (std::int32_t id = 0; id <= entries.rbegin()->first; ++id) {
      const auto found = entries.find(id);
      doc.Double(found == entries.end() ? 0.0 : found->second);
    }
    const std::filesystem::path file = program() / "data" / "btConfig.dat";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << doc.Bytes();
    // The configuration is kept once loaded; without this a second WriteConfig in one test would
    // go unread.
    tovrane::btconfig_unload();
  }

  // The texts under the root, in drawing order.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    // The root holds its children weakly, so each one is locked and those already gone are passed
    // over.
    for (const auto& child : balloon_->root()->children())
      if (const auto node = child.lock())
        if (const auto* text = dynamic_cast<const tovrane::widget::font_text_t*>(node.get()))
          texts.push_back(Narrowed(text->text()));
    return texts;
  }
  // The result holds strong references, so a caller who keeps it also keeps the lines of an older
  // build alive.
  std::vector<std::shared_ptr<tovrane::widget::line_segment_t>> Lines() const {
    std::vector<std::shared_ptr<tovrane::widget::line_segment_t>> lines;
    for (const auto& child : balloon_->root()->children())
      if (const auto node = child.lock())
        if (auto line = std::dynamic_pointer_cast<tovrane::widget::line_segment_t>(node)) lines.push_back(line);
    return lines;
  }
  // The caller must keep the returned handle: its owner is what keeps the entry live.
  balloon_viewer_t::entry_handle Entry(const std::u16string& text) {
    balloon_viewer_t::entry_handle handle = balloon_->new_entry();
    balloon_->add_text_left(handle, 0, BalloonText(text), false, 0, 2.0);
    return handle;
  }

};

TEST_F(BalloonViewerTest, IsBuiltHiddenAtTheBottomCentreWithItsBoxInside) {
  EXPECT_EQ(balloon_->root()->priority(), 0x7fff8010);
  EXPECT_EQ(balloon_->priority(), 0x7ffffffb);
  EXPECT_EQ(balloon_->root()->alpha, 0.0);
  // The balloon is 896 wide, which leaves 192 on either side of a 1280 screen; the box sits 4
  // inside it, so its right edge is 892.
  EXPECT_EQ(balloon_->root()->matrix->_41, 192.0f);
  EXPECT_EQ(balloon_->root()->matrix->_42, 560.0f);
  EXPECT_EQ(balloon_->box->rect().left, 4.0f);
  EXPECT_EQ(balloon_->box->rect().right, 892.0f);
  EXPECT_EQ(balloon_->box->rect().bottom, 140.0f);
  EXPECT_EQ(balloon_->outlined, 0) << "the camp's bridge is not in the dungeon";
  EXPECT_EQ(balloon_->shared_from_this().get(), static_cast<tovrane::camp::base_viewer_t*>(balloon_));
}

TEST_F(BalloonViewerTest, TwoEntriesInOneFrameBuildOnlyTheSecondTwoActiveFramesLater) {
  const auto first = Entry(u"first");
  const auto second = Entry(u"second");
  // This is the first of the two active frames; the three gated ones that follow add nothing, and
  // the next active one builds.
  Advance(1);
  EXPECT_TRUE(Texts().empty());
  Advance(3, false);
  EXPECT_TRUE(Texts().empty()) << "gated frames do not count";
  Advance(1);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"second"});
  Advance(5);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"second"});
}

TEST_F(BalloonViewerTest, DroppingTheShownOwnerShowsThePreviousLiveEntryAndDroppingAllClears) {
  auto first = Entry(u"first");
  auto second = Entry(u"second");
  Advance(2);
  ASSERT_EQ(Texts(), std::vector<std::u16string>{u"second"});
  // Only the owner is dropped. The old text stays for one active frame and the rebuild for the
  // previous entry comes on the second.
  second.owner.reset();
  Advance(1);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"second"});
  Advance(1);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"first"});
  first.owner.reset();
  Advance(1);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"first"});
  Advance(1);
  EXPECT_TRUE(Texts().empty());
  // With no live entry left the rebuild also empties the lists, so nothing of the last build
  // remains.
  EXPECT_TRUE(balloon_->built.empty());
  EXPECT_TRUE(balloon_->entries.empty());
}

TEST_F(BalloonViewerTest, EntriesTakeTheNextKeyAndTheSerialSkipsZero) {
  const auto a = balloon_->new_entry();
  const auto b = balloon_->new_entry();
  // Keys start at 0, so the second entry has key 1.
  EXPECT_EQ(balloon_->entries.rbegin()->first, 1);
  EXPECT_EQ(b.entry.lock()->serial, a.entry.lock()->serial + 1);
  // One more than this wraps to 0, which is skipped, so the next serial is 1.
  balloon_->last_serial = 0xffffffffu;
  const auto wrapped = balloon_->new_entry();
  EXPECT_EQ(wrapped.entry.lock()->serial, 1u);
  // All three handles are still held here, hence three owners.
  EXPECT_EQ(balloon_->owners.size(), 3u);
}

TEST_F(BalloonViewerTest, AHandleWhoseEntryIsGoneAddsNothing) {
  auto handle = balloon_->new_entry();
  handle.owner.reset();
  balloon_->new_entry();  // drops the dead entry
  // The given row comes back unchanged, so a caller that goes on from the result does not move
  // down for text that was never added.
  EXPECT_EQ(balloon_->add_text_left(handle, 8, BalloonText(u"late"), true, 0, 0.0), 8);
  balloon_->add_under_line(handle, 8, 1.0f, 0.0, 10.0);
  // A handle that never had an entry takes the same way out as one whose entry has died.
  const balloon_viewer_t::entry_handle none;
  EXPECT_EQ(balloon_->add_text_right(none, 3, BalloonText(u"x"), false, 89.0), 3);
  for (const auto& [key, entry] : balloon_->entries) EXPECT_TRUE(entry->parts.empty());
}

TEST_F(BalloonViewerTest, ShowTwiceGivesTheSameTokenAndKeepsTheOpacity) {
  const std::shared_ptr<void> token = balloon_->show();
  // Showing only asks for visibility; the opacity is set by the next active frame.
  EXPECT_EQ(balloon_->root()->alpha, 0.0);
  Advance(1, false);
  EXPECT_EQ(balloon_->root()->alpha, 0.0) << "only an active frame shows it";
  Advance(1);
  EXPECT_EQ(balloon_->root()->alpha, 1.0);
  EXPECT_EQ(balloon_->box->alpha(), 1.0);
  const std::shared_ptr<void> again = balloon_->show();
  // While a token is held, show gives out that same token instead of starting over, so the opacity
  // does not drop back to 0.
  EXPECT_EQ(again, token);
  EXPECT_EQ(balloon_->root()->alpha, 1.0);
  std::shared_ptr<void> copy = token;
  // Two other references remain, and only the last one to go hides the balloon.
  copy.reset();
  EXPECT_EQ(balloon_->root()->alpha, 1.0);
}

TEST_F(BalloonViewerTest, TheLastShowTokenHidesTheBalloonAndANewOneShowsItAgain) {
  std::shared_ptr<void> token = balloon_->show();
  Advance(1);
  token.reset();
  // Hiding happens as the last token goes, without waiting for a frame, whereas showing again
  // waits for an active one.
  EXPECT_EQ(balloon_->root()->alpha, 0.0);
  token = balloon_->show();
  EXPECT_EQ(balloon_->just_shown, 1);
  Advance(1);
  EXPECT_EQ(balloon_->root()->alpha, 1.0);
}

TEST_F(BalloonViewerTest, AShowTokenOutlivingTheBalloonDoesNothing) {
  std::shared_ptr<void> token = balloon_->show();
  auto parts = balloon_->make_parts(0);
  camp_->balloon_panel.reset();
  // The raw pointer would dangle now that the camp has given up the panel.
  balloon_ = nullptr;
  // The token and the pair run their release code after the balloon is gone, so that code must not
  // reach into it.
  token.reset();
  parts.reset();
  SUCCEED();
}

TEST(BalloonLines, SplitsAtSlashesAndLineBreaksWithTheirAdvances) {
  const auto lines = tovrane::camp::split_balloon_lines(u"a/b\nc");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, u"a");
  // The advance is the number of rows to the next piece: 4 after a slash, 1 after a plain line
  // feed, and 4 for the last piece.
  EXPECT_EQ(lines[0].advance, 4);
  EXPECT_EQ(lines[1].text, u"b");
  EXPECT_EQ(lines[1].advance, 1);
  EXPECT_EQ(lines[2].text, u"c");
  EXPECT_EQ(lines[2].advance, 4);
  // A carriage return with a line feed is one break and advances 4 like a lone carriage return,
  // not 1 like the line feed alone. The closing slash leaves an empty fourth piece.
  const auto breaks = tovrane::camp::split_balloon_lines(u"x\r\ny\rz/");
  ASSERT_EQ(breaks.size(), 4u);
  EXPECT_EQ(breaks[0].advance, 4);
  EXPECT_EQ(breaks[1].advance, 4);
  EXPECT_EQ(breaks[2].advance, 4);
  EXPECT_EQ(breaks[3].text, u"");
  // Empty text gives no piece at all, rather than one empty piece, so it takes up no rows.
  EXPECT_TRUE(tovrane::camp::split_balloon_lines(u"").empty());
  const auto whole = tovrane::camp::split_balloon_lines(u"plain");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].advance, 4);
}

TEST_F(BalloonViewerTest, ASplitTextTakesRowsByItsPiecesAndAnEmptyOneNothing) {
  const auto handle = balloon_->new_entry();
  // The pieces start at 3, 3 + 4 = 7 and 7 + 1 = 8, and the returned row is 8 + 4 = 12.
  EXPECT_EQ(balloon_->add_text_left(handle, 3, BalloonText(u"a/b\nc"), true, 1, 2.0), 3 + 4 + 1 + 4);
  EXPECT_EQ(balloon_->add_text_left(handle, 20, BalloonText(u""), true, 0, 2.0), 20);
  // The reference outlives the temporary lock because the balloon still holds the entry, and it
  // therefore also sees the part added below.
  const auto& parts = handle.entry.lock()->parts;
  ASSERT_EQ(parts.size(), 3u);
  std::vector<std::int32_t> rows;
  for (const auto& part : parts) rows.push_back(static_cast<const balloon_viewer_t::text_part_t&>(*part).row);
  EXPECT_EQ(rows, (std::vector<std::int32_t>{3, 7, 8}));
  // Right-hand text is not split: the slash stays in a single part, which advances by 4 from 12 to
  // 16.
  EXPECT_EQ(balloon_->add_text_right(handle, 12, BalloonText(u"a/b"), false, 89.0), 16);
  const auto& right = static_cast<const balloon_viewer_t::text_part_t&>(*parts.back());
  EXPECT_EQ(right.alignment, 1);
  EXPECT_EQ(right.flag, 0);
  EXPECT_EQ(Narrowed(right.text), u"a/b");
}

TEST_F(BalloonViewerTest, TextsArePlacedOnTheirRowsAndColumnsWithTheirFlags) {
  const auto handle = balloon_->new_entry();
  balloon_->add_text_left(handle, 1, BalloonText(u"flagged"), false, 1, 2.5);
  balloon_->add_text_right(handle, 4, BalloonText(u"right"), false, 89.0);
  Advance(2);
  // Plain pointers will do here, as no frame runs after this that could rebuild the texts.
  std::vector<const tovrane::widget::font_text_t*> texts;
  for (const auto& child : balloon_->root()->children())
    if (const auto node = child.lock())
      if (const auto* text = dynamic_cast<const tovrane::widget::font_text_t*>(node.get())) texts.push_back(text);
  ASSERT_EQ(texts.size(), 2u);
  // A column is 10 units wide, so 2.5 gives 25 here and 89 gives 890 for the right-hand text.
  EXPECT_EQ(texts[0]->position().x, 25.0f);
  EXPECT_EQ(texts[0]->position().y, 23.0f);  // 7 + 16.25, halves away from zero
  EXPECT_EQ(texts[0]->align().horizontal, -1);
  EXPECT_EQ(texts[0]->align().vertical, 1);
  EXPECT_EQ(texts[0]->draw_flags & 0x2000000u, 0x2000000u);
  EXPECT_EQ(texts[0]->draw_flags & 0x800u, 0u);
  EXPECT_EQ(texts[0]->effect_kind, 0);
  EXPECT_EQ(texts[1]->position().x, 890.0f);
  EXPECT_EQ(texts[1]->position().y, 44.0f);  // 28 + 16.25
  EXPECT_EQ(texts[1]->align().horizontal, 1);
  EXPECT_EQ(texts[1]->draw_flags & 0x2000000u, 0u);
}

TEST_F(BalloonViewerTest, TheFontStackGivesItsLastFontToTheTextsAddedMeanwhile) {
  const auto handle = balloon_->new_entry();
  balloon_->fonts.push_back(std::make_shared<D3DFont_UserIcon>());
  balloon_->add_text_left(handle, 0, BalloonText(u"with"), false, 0, 0.0);
  // The first text took its font when it was added, so removing the font before the build does not
  // affect it; with an empty stack the second gets none.
  balloon_->fonts.pop_back();
  balloon_->add_text_left(handle, 4, BalloonText(u"without"), false, 0, 0.0);
  const auto& parts = handle.entry.lock()->parts;
  EXPECT_NE(static_cast<const balloon_viewer_t::text_part_t&>(*parts[0]).font, nullptr);
  EXPECT_EQ(static_cast<const balloon_viewer_t::text_part_t&>(*parts[1]).font, nullptr);
}

TEST_F(BalloonViewerTest, WithoutConfigurationEntriesTheSheerIsHalfAndTheBoxBlurs) {
  const std::shared_ptr<void> token = balloon_->show();
  auto first = balloon_->make_parts(0);
  // The first half of a pair is the sheer and the second the blur; with no configuration entry the
  // sheer falls back to 0.5.
  EXPECT_EQ(first->first->alpha, 0.5);
  auto second = balloon_->make_parts(1);
  EXPECT_EQ(second->first, first->first);
  EXPECT_EQ(second->second, first->second) << "one blur for every pair";
  EXPECT_TRUE(balloon_->box->backdrop());
  EXPECT_EQ(balloon_->target_alpha, 0.5);
  // The second pair still holds the same sheer and blur, so nothing changes until it goes as well.
  first.reset();
  EXPECT_TRUE(balloon_->box->backdrop());
  second.reset();
  EXPECT_FALSE(balloon_->box->backdrop());
  EXPECT_EQ(balloon_->target_alpha, 1.0);
}

TEST_F(BalloonViewerTest, AHigherSheerSharesTheCurrentOneAndALowerOnePushesANewOneTheBoxEasesTo) {
  // Entry 225 serves make_parts(0) and 226 serves make_parts(1).
  WriteConfig({{225, 0.8}, {226, 0.9}});
  const std::shared_ptr<void> token = balloon_->show();
  Advance(1);
  EXPECT_EQ(balloon_->box->alpha(), 1.0);
  auto dim = balloon_->make_parts(0);
  EXPECT_DOUBLE_EQ(balloon_->target_alpha, 0.8);
  auto higher = balloon_->make_parts(1);
  // The 0.9 asked for is less sheer than the current 0.8, so the pair shares the 0.8 one instead
  // of lightening the effect.
  EXPECT_EQ(higher->first, dim->first);
  EXPECT_EQ(balloon_->sheers.size(), 1u);
  Advance(1, true, 0.05);
  // The box moves by 2 per second: 0.05 seconds take it from 1.0 to 0.9, and the next step to 0.8.
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.9);
  Advance(1, true, 0.05);
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.8);
  Advance(1, true, 0.05);
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.8) << "stops at the target";

  // The new file affects only pairs made from now on; the sheer already held keeps its 0.8.
  WriteConfig({{225, 0.3}, {226, 0.9}});
  auto lower = balloon_->make_parts(0);
  EXPECT_NE(lower->first, dim->first);
  EXPECT_EQ(balloon_->sheers.size(), 2u);
  EXPECT_DOUBLE_EQ(balloon_->target_alpha, 0.3);
  Advance(1, true, 0.1);
  // A step of 0.1 seconds moves 0.2, from 0.8 to 0.6 on the way to 0.3.
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.6);
  Advance(1, false, 0.1);
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.6) << "gated frames do not ease";
  lower.reset();
  EXPECT_DOUBLE_EQ(balloon_->target_alpha, 0.8);
  Advance(1, true, 0.05);
  // With the lower sheer gone the target is 0.8 again, and the box eases upwards at the same rate,
  // from 0.6 to 0.7.
  EXPECT_DOUBLE_EQ(balloon_->box->alpha(), 0.7);
}

TEST_F(BalloonViewerTest, ASheerWithinTheSlackIsReused) {
  WriteConfig({{225, 0.505}, {226, 0.5}});
  auto first = balloon_->make_parts(0);
  auto close = balloon_->make_parts(1);
  EXPECT_EQ(close->first, first->first) << "0.505 is within 0.01 of 0.5";
  // The shared sheer keeps its own value; the slightly lower request does not pull it down to 0.5.
  EXPECT_DOUBLE_EQ(balloon_->target_alpha, 0.505);
}

TEST_F(BalloonViewerTest, TheFirstUnderlineFadesInAfterAThirdOfASecondOfActiveTimeAndLaterOnesAreColouredAtOnce) {
  auto handle = balloon_->new_entry();
  balloon_->add_text_left(handle, 0, BalloonText(u"title"), false, 0, 2.0);
  balloon_->add_under_line(handle, 0, 1.5f, 2.0, 40.0);
  Advance(2);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The line starts almost transparent, with an alpha of 1, and ends opaque with the same colour.
  EXPECT_EQ(lines[0]->color(), 0x014937ecu);
  EXPECT_EQ(lines[0]->width(), 1.5f);
  EXPECT_EQ(lines[0]->ends[0].x, 20.0f);
  // The last argument is the column where the line ends, not its length: 40 columns of 10 give
  // 400.
  EXPECT_EQ(lines[0]->ends[1].x, 400.0f);
  EXPECT_EQ(lines[0]->ends[0].y, 20.0f);  // 16.25 + 4, halves away from zero
  Advance(10, false, 0.1);
  EXPECT_EQ(lines[0]->color(), 0x014937ecu) << "gated frames do not count";
  // Nine frames make 0.3 seconds, just short of a third; two more make about 0.37 and go past it.
  Advance(9, true, 1.0 / 30.0);
  EXPECT_EQ(lines[0]->color(), 0x014937ecu);
  Advance(2, true, 1.0 / 30.0);
  EXPECT_EQ(lines[0]->color(), 0xff4937ecu);
  EXPECT_TRUE(balloon_->tweens.empty());

  // The same entry rebuilt: its underline is coloured at once.
  lines.clear();
  // An empty newer entry pushes the first one off the balloon, and dropping it brings the first
  // back, which forces the rebuild.
  auto other = balloon_->new_entry();
  Advance(2);
  other.owner.reset();
  Advance(2);
  lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->color(), 0xff4937ecu);
  // An empty list shows that the rebuilt line started no second fade.
  EXPECT_TRUE(balloon_->tweens.empty());
}

TEST_F(BalloonViewerTest, TheCampsDescriptionsAddTheBackdropPairWhenAsked) {
  std::vector<std::shared_ptr<void>> shown;
  const auto panel = std::make_shared<int>(1);
  camp_->add_description(shown, {panel, false});
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(balloon_->box->backdrop());
  camp_->add_description(shown, {panel, true});
  // The second call adds two references, the panel and the backdrop pair, to the one already
  // there.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(balloon_->box->backdrop());
  // The list was the only holder of the pair, so clearing it takes the blur away at once.
  shown.clear();
  EXPECT_FALSE(balloon_->box->backdrop());
}

TEST_F(BalloonViewerTest, APanelWhoseLastReferenceGoesLeavesTheScreenWithoutTheOwner) {
  std::shared_ptr<balloon_viewer_t> panel = tovrane::camp::make_balloon_viewer(*camp_);
  // The root and the box are watched through weak pointers, so that the test itself does not keep
  // them alive.
  const std::weak_ptr<tovrane::camp::panel_root_t> root = panel->root();
  const std::weak_ptr<tovrane::widget::balloon_box_t> box = panel->box;
  EXPECT_EQ(panel.use_count(), 1) << "the owner's lists hold it weakly";
  panel.reset();
  EXPECT_TRUE(root.expired());
  EXPECT_TRUE(box.expired());
}

}  // namespace
