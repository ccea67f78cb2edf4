// The scrolling battle log and the cockpit's log: lines arriving in a burst, a line's stay, climb
// and fade, held lines, blank texts, the narrow band, the history's order in the log window and
// in the dump, and the window's cursor, cancel and close callback. Time is given frame by frame.
#include "battle/hud/battle_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "battle/hud/cockpit_fixture.h"
#include "battle/hud/hud_fixture.h"
#include "core/graphic/matrices.h"

namespace hud_log_test {

namespace ui = tovrane::Interface;

// Checks how log lines live and how the cockpit keeps them. Some tests push lines straight into a
// scrolling log and advance it by hand; others go through the cockpit, which trims a text, records
// it in the history and makes the scrolling log when none is alive. The history then feeds both
// the log window and the dump, which order it by the same key. Logs and windows are owned by the
// core's holder list, so the tests watch them through weak pointers and must drop their own strong
// ones before expecting an end.
tovrane::wstring_t LogText(const char16_t* text) { return tovrane::to_basic_string_t(text); }

// The draw state of the logical screen drawn as it is.
tovrane::draw::state_t ScreenState() {
  tovrane::draw::state_t state;
  state.transform = tovrane::graphic::shared_view_matrix();
  return state;
}

std::u16string ShownText(const ui::dynamic_log_t::line_t& line) {
  // The text is read back from the line's drawn widget, so the tests see what would be shown and
  // not what was pushed.
  return tovrane::widget::menu::to_u16(line.text->text());
}

class ScrollingLog : public hud_test::HudTest {
 protected:
  std::shared_ptr<ui::dynamic_log_t> MakeLog() { return tovrane::pre_shared::make<ui::dynamic_log_t>(Core()); }
  // `seconds` of running frames of a quarter second (exact in binary).
  static void Run(const std::weak_ptr<ui::dynamic_log_t>& log, double seconds) {
    // Times such as 0.5 or 6.75 are whole numbers of these frames, so rows and alphas can be
    // compared exactly. A length in between is rounded up: 0.3 seconds would run two frames.
    for (double t = 0.0; t < seconds; t += 0.25)
      if (const auto live = log.lock()) live->advance(Running(0.25));
  }
  static std::vector<double> Rows(const ui::dynamic_log_t& log) {
    std::vector<double> rows;
    for (const auto& line : log.lines) rows.push_back(line.row);
    return rows;
  }
};

TEST_F(ScrollingLog, SixLinesWithinTwoSecondsLeaveFiveTheNewestOnRowFive) {
  auto log = MakeLog();
  const char16_t* texts[] = {u"1", u"2", u"3", u"4", u"5", u"6"};
  for (const char16_t* text : texts) {
    log->push_line(LogText(text), {});
    log->advance(Running(0.25));
  }
  // The sixth line pushes the first one out, although only 1.5 seconds have passed and its time
  // was not up.
  ASSERT_EQ(log->lines.size(), 5u);
  EXPECT_EQ(ShownText(log->lines.front()), u"2");
  EXPECT_EQ(ShownText(log->lines.back()), u"6");
  EXPECT_EQ(Rows(*log), (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}));
  EXPECT_EQ(log->lines.back().text->position().y, 0.0f) << "row 5 rests on the band's bottom edge";
  // Row 1 lies four rows above row 5, so a row is 24 units high.
  EXPECT_EQ(log->lines.front().text->position().y, -96.0f);
  // The last push set the timers back to 2 seconds and one frame of 0.25 followed, leaving 1.75.
  // Without that renewal the older lines would be lower.
  for (const auto& line : log->lines) EXPECT_GT(line.timer, 1.7) << "a newer line gave every waiting line two seconds";
}

struct single_line_case_t {
  double seconds;  // since the line arrived
  double row;
  double text_alpha;
  // Whether the log itself still exists; when it is false, the row and the alpha are not looked
  // at.
  bool alive;
};

TEST_F(ScrollingLog, OneLineStaysTwoSecondsClimbsARowASecondAndFadesPastRowOne) {
  // The climb already begins in the frame that uses up the two seconds, so the row is 5 - (seconds
  // - 1.75): 3.75 at 3 seconds. Below row 1 the alpha equals the row, and at row 0 the line goes
  // and takes the empty log with it.
  const single_line_case_t cases[] = {
      {1.75, 5.0, 1.0, true},  {2.0, 4.75, 1.0, true},  {3.0, 3.75, 1.0, true},  {5.75, 1.0, 1.0, true},
      {6.0, 0.75, 0.75, true}, {6.5, 0.25, 0.25, true}, {6.75, 0.0, 0.0, false},
  };
  const std::size_t holders = Core().holder_list().size();
  auto made = MakeLog();
  const std::weak_ptr<ui::dynamic_log_t> log = made;
  made->push_line(LogText(u"Hit"), {});
  made.reset();  // the core's holder list owns it
  double elapsed = 0.0;
  for (const single_line_case_t& c : cases) {
    // The times count from the line's arrival, so each case runs just the part that the one before
    // it has not.
    Run(log, c.seconds - elapsed);
    elapsed = c.seconds;
    // This strong pointer ends with the loop's body, which lets the log go during the next run.
    const auto live = log.lock();
    ASSERT_EQ(live != nullptr, c.alive) << c.seconds;
    if (!live) continue;
    ASSERT_EQ(live->lines.size(), 1u);
    EXPECT_EQ(live->lines.front().row, c.row) << c.seconds;
    EXPECT_EQ(live->lines.front().text->alpha(), c.text_alpha) << c.seconds;
  }
  EXPECT_EQ(Core().holder_list().size(), holders) << "the empty log has left the core";
}

TEST_F(ScrollingLog, AHeldLineNeverExpiresAndLaterLinesQueueBelowIt) {
  auto log = MakeLog();
  auto hold = std::make_shared<int>(0);
  // The line does not keep its hold alive. The test's pointer is the sole owner, so the reset
  // further down really ends it.
  log->push_line(LogText(u"Held"), hold);
  log->push_line(LogText(u"Second"), {});
  log->push_line(LogText(u"Third"), {});
  // Ten seconds is more than the 6.75 a free line lasts, so the hold is what keeps these three in
  // place.
  Run(log, 10.0);
  ASSERT_EQ(log->lines.size(), 3u);
  EXPECT_EQ(Rows(*log), (std::vector<double>{3.0, 4.0, 5.0}));
  for (const auto& line : log->lines) EXPECT_EQ(line.text->alpha(), 1.0);
  EXPECT_EQ(log->alpha, 1.0) << "the band stays shown";
  hold.reset();
  const std::weak_ptr<ui::dynamic_log_t> watched = log;
  // The test's own pointer has to go as well, or the log could never expire.
  log.reset();
  Run(watched, 10.0);
  EXPECT_TRUE(watched.expired()) << "once its hold is gone the held line leaves, and the others after it";
}

TEST_F(ScrollingLog, TheKeepTokenHidesTheLogAndStopsItsLines) {
  auto log = MakeLog();
  log->push_line(LogText(u"Kept"), {});
  Run(log, 0.5);
  EXPECT_EQ(log->alpha, 1.0) << "faded in within 0.2 s";
  const std::shared_ptr<void> keep = log->keep_token();
  EXPECT_EQ(log->keep_token(), keep) << "one token while it lives";
  log->advance(Running(0.1));
  // The fade takes 0.2 seconds, so 0.1 of it leaves half. A tenth is not exact in binary, hence
  // the tolerance.
  EXPECT_NEAR(log->alpha, 0.5, 1e-12);
  Run(log, 5.0);
  EXPECT_EQ(log->alpha, 0.0);
  // Half a second of the line's two had passed before the token was taken, and the 5.1 seconds
  // since then took nothing more.
  EXPECT_NEAR(log->lines.front().timer, 1.5, 1e-12) << "its timer waits while the token lives";
}

TEST_F(ScrollingLog, TheBandIsSnappedToWholePixelsAndTakesTheLogsOpacity) {
  auto log = MakeLog();
  log->alpha = 0.5;
  log->prepare(ScreenState());
  // This is a reference into the log, so the values read after the second prepare are the new
  // ones.
  const auto& v = log->screen_vertices();
  // The corners sit half a pixel before 1280, 600 and 720, because Direct3D 9 puts pixel centres
  // on whole coordinates.
  EXPECT_EQ(v[0].x, 1279.5f);
  EXPECT_EQ(v[0].y, 599.5f);
  EXPECT_EQ(v[2].x, -0.5f);
  EXPECT_EQ(v[2].y, 719.5f);
  EXPECT_EQ(v[4].y, 575.5f);
  // The log's opacity of 0.5 leaves the band's body an alpha of 0x40, while the edge 24 pixels
  // above it is fully transparent, so the band fades out upwards.
  EXPECT_EQ(v[0].color, 0x40000000u);
  EXPECT_EQ(v[4].color, 0x00000000u);
  log->set_narrow(true);
  log->prepare(ScreenState());
  EXPECT_EQ(v[0].x, 1279.5f) << "no narrowing token lives: the band widens again at its prepare";
}

// ---- The cockpit's log ----------------------------------------------------------------------

class CockpitLog : public cockpit_fixture::CockpitTest {
 protected:
  std::shared_ptr<ui::dynamic_log_t> Shown() { return Cockpit().dynamic_log.lock(); }
  void TearDown() override {
    // The token store is shared between cockpits, so it is emptied here to keep a later test from
    // starting with a narrow band.
    ui::narrowing_token().reset();
    tovrane::CursorGlide() = {};  // the window's cursor steps bring the pointer along
    CockpitTest::TearDown();
  }
};

struct blank_case_t {
  const char* name;
  const char16_t* text;
  // False passes an empty weak pointer, which counts as a hold that has already ended.
  bool live_hold;
  // The number of history entries expected after the call.
  std::size_t history;
  bool shown;
  std::u16string line;
};

TEST_F(CockpitLog, TextsAreTrimmedAndABlankOneNeedsALiveHold) {
  // The ideographic space U+3000 is trimmed like the ordinary ones. A blank text with a live hold
  // puts up an empty line but leaves no entry in the history.
  const blank_case_t cases[] = {
      {"plain", u"  Mirelle hits.\u3000", false, 1, true, u"Mirelle hits."},
      {"blank_dead_hold", u" \t\u3000 ", false, 0, false, u""},
      {"empty_dead_hold", u"", false, 0, false, u""},
      {"blank_live_hold", u"   ", true, 0, true, u""},
  };
  for (const blank_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ui::cockpit_t& cockpit = Cockpit();
    // The cases share one cockpit, so the history and any lines still showing are cleared before
    // each of them.
    cockpit.log_history.clear();
    if (const auto shown = Shown()) shown->lines.clear();
    auto hold = std::make_shared<int>(0);
    cockpit.log(1, 2, LogText(c.text), c.live_hold ? std::weak_ptr<const void>(hold) : std::weak_ptr<const void>());
    EXPECT_EQ(cockpit.log_history.size(), c.history);
    const auto shown = Shown();
    EXPECT_EQ(shown && !shown->lines.empty(), c.shown);
    if (shown && !shown->lines.empty()) {
      EXPECT_EQ(ShownText(shown->lines.back()), c.line);
    }
  }
}

TEST_F(CockpitLog, EqualTextsShareOneStringAndTheLogIsMadeAgainOnceItHasGone) {
  ui::cockpit_t& cockpit = Cockpit();
  cockpit.log(1, 0, LogText(u"Miss"), {});
  cockpit.log(2, 0, LogText(u" Miss "), {});
  ASSERT_EQ(cockpit.log_history.size(), 2u);
  // The second text equals the first only after trimming, so the shared block shows that the texts
  // are compared in their trimmed form.
  EXPECT_EQ(cockpit.log_history[0].text.block(), cockpit.log_history[1].text.block());
  EXPECT_TRUE(cockpit.log_history_changed);
  const std::weak_ptr<ui::dynamic_log_t> first = cockpit.dynamic_log;
  ASSERT_FALSE(first.expired());
  EXPECT_TRUE(cockpit.log_keep.empty()) << "the cockpit takes no keep token while log_keep_off is set";
  // An empty log ends itself at its next frame, so clearing the lines saves waiting out their
  // time.
  first.lock()->lines.clear();
  Step(0.25);
  EXPECT_TRUE(first.expired());
  cockpit.log_keep_off = false;
  cockpit.log(3, 0, LogText(u"Hit"), {});
  EXPECT_FALSE(cockpit.dynamic_log.expired());
  EXPECT_NE(cockpit.dynamic_log.lock(), nullptr);
  // With log_keep_off cleared, the cockpit takes a keep token for the log it has just made.
  EXPECT_EQ(cockpit.log_keep.size(), 1u);
}

TEST_F(CockpitLog, TheNarrowingTokenNarrowsTheNextLogAndItsReleaseWidensItAtTheNextFrame) {
  ui::cockpit_t& cockpit = Cockpit();
  std::shared_ptr<int> token = cockpit.shared_counter_setup();
  EXPECT_EQ(cockpit.shared_counter_setup(), token) << "one token while it lives";
  cockpit.log(1, 0, LogText(u"Narrow"), {});
  const auto shown = Shown();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->narrow());
  shown->prepare(ScreenState());
  // The narrow band ends 220 pixels further left than the full 1279.5, and vertex 6 lies another
  // 24 to the right of that edge.
  EXPECT_EQ(shown->screen_vertices()[0].x, 1059.5f);
  EXPECT_EQ(shown->screen_vertices()[6].x, 1083.5f);
  // Dropping the token does not touch the log. It notices at its next prepare, while taking a
  // token narrows a living log without waiting for one.
  token.reset();
  shown->prepare(ScreenState());
  EXPECT_FALSE(shown->narrow());
  EXPECT_EQ(shown->screen_vertices()[0].x, 1279.5f);
  token = cockpit.shared_counter_setup();
  EXPECT_TRUE(shown->narrow()) << "a log that lives narrows at once";
}

// ---- History, window and dump ---------------------------------------------------------------

TEST_F(CockpitLog, EqualKeysKeepTheirOrderInTheWindowAndInTheDump) {
  ui::cockpit_t& cockpit = Cockpit();
  // The key is the second number times 2^32 plus the first read as unsigned, so 5 and 1 give
  // 4294967301. The three entries with this key are logged with others in between, which an
  // unstable sort could reorder.
  cockpit.log(5, 1, LogText(u"c"), {});
  cockpit.log(1, 1, LogText(u"a"), {});
  cockpit.log(5, 1, LogText(u"d"), {});
  // The second number weighs more, so this entry still comes first, with key 4294967295.
  cockpit.log(-1, 0, LogText(u"b"), {});  // first read unsigned: after every other first
  cockpit.log(5, 1, LogText(u"e"), {});
  const std::weak_ptr<ui::stable_log_t> window = cockpit.open_log_window({}, 1);
  ASSERT_FALSE(window.expired());
  std::vector<std::u16string> listed;
  window.lock()->menu->for_each_item([&listed](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
    listed.push_back(item.text.substr(2));  // after the menu's separator
    return true;
  });
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"b", u"a", u"c", u"d", u"e"}));
  // Logging set this flag, and opening the window has cleared it.
  EXPECT_FALSE(cockpit.log_history_changed);
  std::u16string dump;
  cockpit.dump_log_history(dump);
  EXPECT_EQ(dump, u"4294967295: b\r\n4294967297: a\r\n4294967301: c\r\n4294967301: d\r\n4294967301: e\r\n");
}

TEST_F(CockpitLog, TheDumpWritesTheKeyAsASigned64BitNumberAndThePlainText) {
  ui::cockpit_t& cockpit = Cockpit();
  // The key is -4294967289, that is 7 - 2^32. The space after "falls." survives because the
  // trimming came before the code behind it was removed.
  cockpit.log(7, -1, LogText(u"[ff8000]Mirelle[] falls. {02}"), {});
  cockpit.log(-1, 3, LogText(u" Line one\r\nline two [[sic] "), {});
  std::u16string dump;
  cockpit.dump_log_history(dump);
  // The negative key comes last: entries are ordered by the key read as unsigned and merely
  // printed as signed. Inside a text a line break becomes a bare \n and "[[" becomes "[", while
  // \r\n ends each entry.
  EXPECT_EQ(dump, u"17179869183: Line one\nline two [sic]\r\n-4294967289: Mirelle falls. \r\n");
}

TEST(PlainLogText, TheTextIsCutToTheCapacityWithRoomForItsTerminator) {
  // A capacity of 4 leaves three characters and the terminator. A capacity of 0 has no room even
  // for that and gives an empty text.
  EXPECT_EQ(ui::plain_log_text(LogText(u"abcdef"), 4), u"abc");
  EXPECT_EQ(ui::plain_log_text(LogText(u"a{01}b<tag>c"), 65535), u"abc");
  // A bracket that never closes swallows the rest of the text.
  EXPECT_EQ(ui::plain_log_text(LogText(u"unclosed [colour"), 65535), u"unclosed ");
  EXPECT_EQ(ui::plain_log_text(LogText(u"x"), 0), u"");
}

TEST_F(CockpitLog, AnEmptyHistoryOpensNothingAndNeverCallsBack) {
  int closed = 0;
  EXPECT_TRUE(Cockpit().open_log_window([&closed] { ++closed; }, 1).expired());
  // The temporary hold lives until the end of this statement, so it is still alive while the blank
  // text is judged.
  Cockpit().log(1, 1, LogText(u"  "), std::make_shared<int>(0));  // a line shown, no history entry
  EXPECT_TRUE(Cockpit().open_log_window([&closed] { ++closed; }, 1).expired());
  // One more frame gives a delayed callback the chance to show itself.
  Step(0.25);
  EXPECT_EQ(closed, 0);
}

TEST_F(CockpitLog, TheWindowListsTheHistoryAsItWasAndItsCancelClosesItOnce) {
  ui::cockpit_t& cockpit = Cockpit();
  cockpit.log(1, 1, LogText(u"first"), {});
  int closed = 0;
  const std::weak_ptr<ui::stable_log_t> window = cockpit.open_log_window([&closed] { ++closed; }, 0);
  ASSERT_FALSE(window.expired());
  // Logged after the window opened, so it must not turn up in the count below.
  cockpit.log(2, 1, LogText(u"later"), {});
  // The lock ends with this statement and the reference keeps nothing alive, so the menu is not
  // used again once its cancel has run.
  tovrane::widget::menu::menu_t& menu = *window.lock()->menu;
  EXPECT_EQ(menu.item_count(), 1);
  EXPECT_EQ(menu.line_spacing, 140);
  EXPECT_EQ(menu.rows, 20);
  EXPECT_EQ(menu.width, 850.0f);
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(menu).priority(), 0x7FFF800F);
  EXPECT_EQ(menu.control().show_cursor, 0) << "cursor flag 0: no cursor";
  EXPECT_FALSE(menu.control().frame_appearance);
  ASSERT_TRUE(menu.close_button);
  tovrane::inputter::state_t state;
  state.accepts_input = true;
  ASSERT_TRUE(menu.on_cancel);
  menu.on_cancel(state, nullptr, nullptr, false);
  EXPECT_FALSE(state.accepts_input) << "the input is taken";
  EXPECT_TRUE(window.expired());
  EXPECT_EQ(closed, 1);
  // Closing plays one sound; the count is asserted first so that the element read next exists.
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].name, u"se002");
}

TEST_F(CockpitLog, TheWindowsCursorStepsWithoutWrappingAndAppearsAtTheFirstStep) {
  ui::cockpit_t& cockpit = Cockpit();
  for (int i = 0; i < 3; ++i) cockpit.log(i, 0, LogText(u"line"), {});
  const std::weak_ptr<ui::stable_log_t> window = cockpit.open_log_window({}, 0);
  tovrane::widget::menu::menu_t& menu = *window.lock()->menu;
  menu.prepare(ScreenState());
  menu2::CMenu2& control = menu.control();
  const tovrane::inputter::state_t state;
  const auto filter = [&](menu2::Input_ID id) {
    bool repeat = false, by_pointer = false;
    // The filter may rewrite the id and both flags through its references. The list returned holds
    // taken, id, repeat, by_pointer and the cursor's row, with -1 for a hidden cursor.
    const bool taken = menu.input_filter(state, control, id, repeat, by_pointer);
    return std::vector<int>{taken ? 1 : 0, static_cast<int>(id), repeat ? 1 : 0, by_pointer ? 1 : 0,
                            control.show_cursor ? control.GetCursor().y : -1};
  };
  // The step is not taken, yet its id still becomes -1, so the menu behind the filter gets no
  // upward step to wrap with.
  EXPECT_EQ(filter(menu2::Up), (std::vector<int>{0, -1, 0, 0, -1})) << "no cursor to move back";
  EXPECT_EQ(filter(menu2::Down), (std::vector<int>{1, -1, 0, 0, 0})) << "the first step shows it";
  EXPECT_EQ(filter(menu2::Down), (std::vector<int>{1, -1, 0, 0, 1}));
  EXPECT_EQ(filter(menu2::Down), (std::vector<int>{1, -1, 0, 0, 2}));
  // Row 2 is the last of three lines; the cursor stays there and the step is dropped in the same
  // way.
  EXPECT_EQ(filter(menu2::Down), (std::vector<int>{0, -1, 0, 0, 2})) << "no wrap";
  EXPECT_EQ(filter(menu2::Decide), (std::vector<int>{0, 19, 0, 0, 2})) << "passes";
  EXPECT_EQ(filter(menu2::PointerRight), (std::vector<int>{0, 22, 0, 0, 2}));
  EXPECT_EQ(filter(menu2::PageDown), (std::vector<int>{0, 10, 1, 1, 2})) << "both flags set";
}

TEST_F(CockpitLog, ACoreTeardownEndsAnOpenWindowWithoutItsCallback) {
  Cockpit().log(1, 1, LogText(u"first"), {});
  int closed = 0;
  const std::weak_ptr<ui::stable_log_t> window = Cockpit().open_log_window([&closed] { ++closed; }, 1);
  ASSERT_FALSE(window.expired());
  EXPECT_EQ(window.lock()->menu->pending_row, 0) << "cursor flag 1: on the first line";
  // This empties the holder list directly and does not pass through the menu's cancel, where the
  // callback is run.
  tovrane::suicider::release_all(rig_->core().holder_list());
  EXPECT_TRUE(window.expired());
  EXPECT_EQ(closed, 0);
}

}  // namespace hud_log_test
