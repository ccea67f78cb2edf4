// The message system's log: the entry being assembled, commits, whole records and the dump.
#include "script/message/message_log.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "device/fonts/d3d_font.h"
#include "script/message/log_text.h"
#include "script/message/message_doubles.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

// Assembles log entries and keeps the finished ones for the backlog. The scene adds voices, a face
// and lines to the current entry, then log_commit moves it into the log or drops it and starts
// afresh. log_record_message borrows that same current entry for a whole record, so it shares the
// commit's rules. An open backlog blocks commits, and its rows point at entries, which ties its
// lifetime to the log's. The text column setting is kept apart from the system object.
std::int32_t& ColumnSetting() {
  static std::int32_t columns = kDefaultTextColumn;
  return columns;
}

// The colour in force at the end of the line is not the default: its last "]" has something
// other than "[" before it.
bool EndsColoured(const std::u16string& line) {
  // "[ff]Hi" ends coloured and "[ff]Hi[]" does not; nor does a line without a "]", or one whose
  // only "]" is its first character.
  const std::size_t close = line.rfind(u']');
  return close != std::u16string::npos && close > 0 && line[close - 1] != u'[';
}

void DumpEntry(const LogEntry& entry) {
  LogPrintfW(u" name  : %s", entry.name.c_str());
  if (!entry.face.empty()) LogPrintfW(u" face  : %s", entry.face.c_str());
  for (const std::u16string& voice : entry.voices) LogPrintfW(u" voice : %s", voice.c_str());
  for (std::size_t i = 0; i < entry.lines.size(); ++i) {
    LogPrintfW(i == 0 ? u" msg   : %s" : u"         %s", entry.lines[i].c_str());
  }
}

// The current window font's description, or the window's stored one while it has no font.
FontDescription WindowFont() {
  const MessageWindow& window = current_message_window();
  return window.font && window.font->Shared() ? window.font->Shared()->description : window.font_desc;
}

std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

MessageSystem& message_system_instance() {
  static MessageSystem system;
  return system;
}

bool log_is_empty() {
  if (const auto double_answer = test::message_doubles().log_is_empty) return double_answer();
  return message_system_instance().log.empty();
}

bool log_open_for_writing() {
  const BacklogWindow* const backlog = message_system_instance().backlog.get();
  return !backlog || !backlog->open;
}

void log_add_voice(const std::u16string& voice) {
  if (log_open_for_writing()) message_system_instance().current.voices.push_back(voice);
}

void log_set_face(const std::u16string& face) {
  if (log_open_for_writing()) message_system_instance().current.face = face;
}

// Lines are collected whatever the backlog's state; log_commit decides whether they are kept.
// After "[ff]Hello", the text "World" is stored as "[]World", while "[00]World" brings its own
// command and stays as it is.
void log_add_line(const std::u16string& text) {
  std::vector<std::u16string>& lines = message_system_instance().current.lines;
  if (!lines.empty() && !text.starts_with(u'[') && EndsColoured(lines.back())) {
    lines.push_back(u"[]" + text);
  } else {
    lines.push_back(text);
  }
}

void log_reset_current() {
  // log_commit may just have moved this entry away, which leaves its strings and vectors with
  // unspecified contents, so each is cleared explicitly before new text is added.
  LogEntry& current = message_system_instance().current;
  current.lines.clear();
  current.voices.clear();
  current.face.clear();
  current.name.clear();
  current.font = WindowFont();
}

void log_commit() {
  MessageSystem& system = message_system_instance();
  LogEntry& current = system.current;
  if (log_open_for_writing() && scene_state().flags.DisableRecord != 1) {
    // One voice is enough to keep an entry, even a voice with an empty name; an entry with neither
    // voices nor lines is blank.
    const bool blank = current.voices.empty() &&
                       std::all_of(current.lines.begin(), current.lines.end(),
                                   [](const std::u16string& line) { return log_only_whitespace(line); });
    if (!blank) system.log.push_back(std::move(current));
  }
  log_reset_current();
}

void log_record_message(const char16_t* const text, const char16_t* const name, const char16_t* const voice,
                        const char16_t* const face) {
  MessageSystem& system = message_system_instance();
  // The entry being assembled is set aside so that log_add_voice and log_commit can work on an
  // empty one; the last line of the function puts it back, also after a caught error or when the
  // log is closed.
  LogEntry aside = std::exchange(system.current, LogEntry{});
  if (log_open_for_writing()) {
    system.current.name = Text(name);
    system.current.face = Text(face);
    // A null voice is still added, as an empty name, so log_commit does not find the record blank
    // even when its text is empty.
    log_add_voice(Text(voice));
    system.current.font = WindowFont();
    const std::u16string message = Text(text);
    try {
      system.current.lines = message.empty() ? std::vector<std::u16string>{std::u16string()}
                                             : log_fold(log_message_lines(message));
      log_commit();
    } catch (const std::runtime_error& error) {
      // A text the pattern engine gives up on is not recorded.
      LogPrintfW(u"_RecordLog: %S", error.what());
    }
  }
  system.current = std::move(aside);
}

void log_dump() {
  if (!GetLogSwitch()) return;
  const MessageSystem& system = message_system_instance();
  if (system.log.empty()) {
    LogPrintfW(u"<none>");
    return;
  }
  if (system.backlog && system.backlog->open) {
    LogPrintfW(u"<back %d>", static_cast<int>(system.backlog->top));
    // A row of the page may be null when no entry fills it.
    for (const LogEntry* row : system.backlog->rows) {
      if (row) DumpEntry(*row);
    }
  }
  LogPrintfW(u"<new>");
  DumpEntry(system.log.back());
}

void message_log_reset() {
  MessageSystem& system = message_system_instance();
  // The window goes first because its rows are pointers to log entries, which the clear below
  // destroys.
  system.backlog.reset();
  log_reset_current();
  // Has to read the size before the clear. With a start of 100 and 20 entries the next entry gets
  // position 120, so absolute positions are not used twice.
  system.log_start += static_cast<std::int64_t>(system.log.size());
  system.log.clear();
}

std::int32_t text_column() {
  // A column set while a backlog window exists is stored but shows only once the window is gone.
  return message_system_instance().backlog ? kDefaultTextColumn : ColumnSetting();
}

void set_text_column(const std::int32_t columns) { ColumnSetting() = columns < 1 ? kDefaultTextColumn : columns; }

namespace test {
void ResetMessageSystem() {
  MessageSystem& system = message_system_instance();
  system.backlog.reset();
  system.log.clear();
  // Unlike message_log_reset, this takes positions back to 0 and gives the current entry a default
  // font without asking the current window.
  system.log_start = 0;
  system.current = LogEntry{};
  ColumnSetting() = kDefaultTextColumn;
}
}  // namespace test

}  // namespace tovrane::script
