// The page, wait and frame commands and the flush of the queued text lines.
#include "script/scene/draw/page_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/mode_indicator.h"
#include "script/message/mode_switches.h"
#include "script/message/name_plates.h"
#include "script/message/window_fonts.h"
#include "script/protocol/script_stack.h"
#include "script/records/read_record.h"
#include "script/scene/text/message_text_commands.h"
#include "script/message/layout/message_words.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/text/text_target.h"
#include "script/message/window_fade.h"
#include "script/scene/text/window_text.h"
#include "script/sound/story_voices.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

// Turns queued text lines into drawn pages and sets how long the script then waits.
// flush_text_lines passes each line to PresentLine, which records it, draws the speaker's name
// when due and adjusts the scene's auto wait; page_command flushes first and then derives the
// page's wait from that sum, the typing time and the settings. type_due_texts draws the pending
// glyphs later, as the typing clock reaches them. The commands share the current message window,
// the scene state and the scene waits, so the order of steps inside them matters.
constexpr std::size_t kPageNameLimit = 512;
constexpr std::uint32_t kLeastLineWait = 200;

bool Playing(DSSound* const sound) { return sound && (sound->GetStatus() & DSBSTATUS_PLAYING) != 0; }

// Draws the speaker's name once a page, centred on the plate centre, in the window's text colour.
void DrawSpeakerName(MessageWindow& w, D3DFont* const font) {
  const NamePlateRecord& plate = name_plate_find(w.speaker_name);
  std::u16string shown = name_plate_format(plate, w.speaker_name);
  if (shown.size() > kPageNameLimit) shown.resize(kPageNameLimit);
  const PageTextCalls& calls = page_text_calls();
  std::int32_t width = 0;
  if (calls.text_width) {
    width = calls.text_width(shown, font);
  } else if (font && font->Shared()) {
    SIZE size{};
    D3DFont::MeasureSegments(*font->Shared(), &size, shown.c_str(), shown.c_str() + shown.size(), font->DrawFlags(),
                             nullptr, font->user_icon);
    width = size.cx;
  }
  // The plate's offset (in lines) comes from the name-plate file: the sum is held within 32 bits.
  const std::int32_t line = message_geometry(message_metrics().base).line;
  // A centre of 400, a line of 30, an offset of 2 and a width of 101 give 400 + 60 - 50 = 410.
  const std::int32_t x = pixel_sum(w.point[1].x, pixel_product(line, plate.x_offset), -std::int64_t{width / 2});
  // The text area's top and bottom stay 0, so the name sits on the band's first row.
  const std::int32_t y = 0;
  if (calls.draw_window_text)
    calls.draw_window_text(x, y, shown, w.text_colour, font);
  else
    draw_window_text(x, y, font, w.text_colour, nullptr, shown.c_str(), static_cast<std::int32_t>(shown.size()));
}

void LogFailedLine(const std::u16string& line) {
  LogPrintfW(u"%s:%s: warning. %s", u"script", u"_text", line.c_str());
  if (!GetLogSwitch()) return;
  LogPrintfW(u"----------------------------------------");
  log_dump();
  LogPrintfW(u"----------------------------------------");
}

// A line's message name, the line in the log, the page text and the font.
// `typing` is the message system's state before the lines of this flush: a line laid out with
// typing leaves its glyphs pending, which must not keep the next line of the same page out of
// the log.
D3DFont* PrepareLine(MessageWindow& w, const std::u16string& text, const bool typing) {
  StorySceneState& s = scene_state();
  if (!typing) {
    // PresentLine replaces the name with an asterisk once it is drawn, so later lines of the page
    // leave the message's name alone. An empty name is stored, which clears the last speaker.
    if (w.speaker_name.empty() || w.speaker_name[0] != u'*') message_system_instance().current.name = w.speaker_name;
    log_add_line(text);
  }
  // take_snapshot asks for this reset after keeping the text as its caption, so page_text can
  // gather lines from one snapshot to the next. During fast forward each line replaces the text
  // instead.
  if (s.page_text_reset || s.fast_forward) {
    s.page_text_reset = false;
    s.page_text.clear();
  }
  s.page_text += text;
  const NamePlateRecord& plate = name_plate_find(w.speaker_name);
  D3DFont* const font = current_text_font(plate.style);
  if (!typing && font && font->Shared()) message_system_instance().current.font = font->Shared()->description;
  return font;
}

bool PresentLine(const std::u16string& line, const bool typing) {
  MessageWindow& w = current_message_window();
  const std::u16string text = expand_global_words(line.c_str());
  D3DFont* const font = PrepareLine(w, text, typing);
  StorySceneState& s = scene_state();
  // Read before the line is drawn, so that the line's own addition can be measured afterwards. The
  // first line of a page measures from the auto interval, later ones from the sum so far.
  const std::uint32_t base =
      w.page_counter <= 0 ? static_cast<std::uint32_t>(Settings().MsgAutoInterval) : s.auto_wait_acc;
  if (!begin_message_draw()) {
    LogFailedLine(line);
    return false;
  }
  bool new_page = true;
  if (!w.speaker_name.empty() && w.speaker_name[0] != u'*') {
    begin_message_page(new_page);
    DrawSpeakerName(w, font);
    // The asterisk marks the name as drawn and stays until the name is set or cleared again, which
    // keeps later lines from drawing the plate a second time.
    w.speaker_name.assign(1, u'*');  // not = u"*", which g++ 12 warns of as an overflow (falsely)
    new_page = !new_page;
  }
  const std::uint8_t answer = draw_message_text(text, new_page, font);
  // A negative counter counts as 0, so -1 becomes 1. The line counts even when its drawing answers
  // 0.
  w.page_counter = std::max(w.page_counter, 0) + 1;
  if (s.auto_wait_acc > base) {
    const auto interval = static_cast<std::uint32_t>(std::max(Settings().MsgAutoInterval, 0));
    // The line adds at least 200 ms and at least the auto interval. With a base of 1000, a sum of
    // 1100 and an interval of 300, the growth of 100 is raised to 300 and the sum becomes 1300.
    s.auto_wait_acc = base + std::max({kLeastLineWait, interval, s.auto_wait_acc - base});
  }
  if (answer != 0) return true;
  LogFailedLine(line);
  return false;
}

}  // namespace

PageTextCalls& page_text_calls() {
  static PageTextCalls calls;
  return calls;
}

D3DFont* current_text_font(std::int32_t /*style*/) {
  window_font_ensure();
  return current_message_window().font.get();
}

void type_due_texts(const double dt) {
  MessageTyping& typing = message_typing_state();
  typing.timed_clock += dt;
  if (!message_typing()) return;
  // When the window can't be drawn to, the due items keep their times and are tried again on the
  // next call.
  if (begin_message_draw()) {
    for (TimedText& item : typing.timed_texts) {
      if (item.due < 0.0 || item.due > typing.timed_clock) continue;
      // A negative due time marks an item as done, so later calls pass over it and its text is
      // drawn once.
      item.due = -1.0;
      if (item.draw)
        item.draw(item.x, item.y, item.font.get(), item.colour, nullptr, item.text.c_str(),
                  static_cast<std::int32_t>(item.text.size()));
      item.font.reset();
    }
  }
  show_enter_cursor(!message_typing());
}

bool present_text_line(const std::u16string& line) { return PresentLine(line, message_typing()); }

void flush_text_lines() {
  // The queue is taken first: a line may queue or clear lines of its own.
  const std::vector<std::u16string> lines = std::move(current_message_window().text_queue);
  current_message_window().text_queue.clear();
  const bool typing = message_typing();
  for (const std::u16string& line : lines) PresentLine(line, typing);
}

std::uint32_t page_text_ms(const double typing_time, const double per_character) {
  const double rest = typing_time - per_character;
  // Written as a negated test so that NaN also gives 0. A typing time of 2.5 s with 0.5 s per
  // character gives 2000 ms; the cap below keeps the conversion within 32 bits.
  if (!(rest >= 0.0)) return 0;
  return static_cast<std::uint32_t>(std::min(rest * 1000.0, 4294967295.0));
}

void page_command(const std::int32_t number, const double wait, const bool mark_read) {
  StorySceneState& s = scene_state();
  MessageTyping& typing = message_typing_state();
  SceneWaits& waits = scene_waits();
  ++s.page_count;
  if (mark_read)
    if (const auto script = ScriptNameAt(0)) read_record_mark(*script, number);
  // Must come before the speaker's name is cleared, because the plate is drawn from it, and before
  // the waits are worked out, because each line can change auto_wait_acc.
  flush_text_lines();
  request_save_snapshot();
  s.voice_page_mark = true;
  current_message_window().speaker_name.clear();
  waits.wait_ms = 0;
  waits.page_wait = 1;
  if (s.flags.StrictWaitSkipped != 0) s.flags.StrictWaitSkipped = -1;
  waits.strict_wait_until = 0.0;
  waits.page_wait_pending = 1;
  indicator_sync();

  const double per_character = typing.text_draw_time >= 0.0 ? typing.text_draw_time : text_speed_seconds(Settings().TextSpeed);
  const std::uint32_t text_ms = page_text_ms(typing.page_typing_time, per_character);
  const auto interval_setting = static_cast<std::uint32_t>(std::max(Settings().MsgAutoInterval, 0));
  if (wait > 0.0) {
    waits.page_extra_wait = wait;
    // Saturates rather than wrapping: a huge wait stays the longest one.
    const double total = static_cast<double>(text_ms) + std::min(wait * 1000.0, 4294967295.0);
    // The explicit wait is added to the typing: 1.5 s with 2000 ms of text gives 3500 ms.
    waits.wait_ms = static_cast<std::uint32_t>(std::min(std::trunc(total), 4294967295.0));
  } else if (s.flags.MsgAutoMode == 1) {
    std::uint32_t interval = text_ms + interval_setting;
    const std::vector<DSSound*>& voices = voice_list();
    if (!voices.empty() && Playing(voices.front())) {
      waits.wait_ms = waits.auto_wait_ms = interval_setting;
    } else {
      // Without a playing voice this setting drops the page's own interval, yet the accumulated
      // line wait still holds: with 1300 accumulated and 2000 + 300 for the page, the wait is 1300
      // instead of 2300.
      if (Settings().MsgAutoNoVoiceToSkip) interval = 0;
      waits.wait_ms = waits.auto_wait_ms = std::max(s.auto_wait_acc, interval);
    }
  }
  open_message_window_now();
  show_enter_cursor(s.flags.DisableInput != 1 && current_message_window().page_counter > 0);
}

std::int32_t wait_command(const std::u16string& name, double seconds, const bool reset_page_text) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (reset_page_text) {
    s.page_text.clear();
    s.snapshot_wait_marker = 1;
  }
  // The windows close and the cursor hides even when the call only asks about a named object.
  close_message_window(true);
  show_enter_cursor(false);
  if (!Settings().AdvEffectEnable || s.fast_forward || !(seconds > 0.0)) seconds = 0.0;
  if (!name.empty()) {
    // Layers are tried first, then sprites, then models, and a found object returns before wait_ms
    // is touched.
    if (const SceneObject* o = find_layer(name); o && o->layer) return o->layer->tweens.empty() ? 1 : 2;
    if (const SceneObject* o = find_sprite(name); o && o->sprite) return o->sprite->tweens.empty() ? 1 : 2;
    if (const SceneObject* o = find_l2d_model(name); o && o->model) return o->model->tweens.empty() ? 1 : 2;
    return 0;
  }
  waits.wait_ms = s.flags.MsgSkipFlag == 1 ? 1u : static_cast<std::uint32_t>(std::min(seconds * 1000.0, 4294967295.0));
  if (s.fast_forward) s.wait_total += waits.wait_ms / 1000.0;
  return 0;
}

void frame_command(const std::u16string& frame, const std::u16string& backdrop, const bool force) {
  const MessageWindow& current = current_message_window();
  if (!force && current.frame_name == frame && current.background_name == backdrop) return;
  message_window_set_frame_names(frame, backdrop);
  // The names are compared with the current window's only, but every window loses its placement.
  for (MessageWindow& w : message_windows()) {
    w.explicit_x = w.explicit_y = -1;
    w.point = {};
    w.point[3] = {-1, -1};
  }
}

void curtain_command(const bool close, const double seconds) {
  SceneWaits& waits = scene_waits();
  const D3DApplication* const app = GetD3DApplication();
  if (app && (app->view_rect.left > 0 || app->view_rect.top > 0)) {
    waits.curtain_closing = close;
    waits.curtain_time = seconds >= 0.0 ? seconds : 0.5;
  }
  waits.page_wait = 0;
  waits.page_wait_pending = 0;
  skip_off_unless_held();
}

}  // namespace tovrane::script
