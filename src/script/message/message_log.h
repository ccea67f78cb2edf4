// The message system and its log: every message the story scene shows is recorded as a
// `LogEntry` so that the backlog can show it again and replay its voices. The scene fills the
// `current` entry while it shows a message and commits it when the message ends; scripts record
// whole entries with `_RecordLog`. The log is open for writing while no backlog window exists or
// the one there is not open. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "script/message/backlog_window.h"
#include "tlib/fonts/font_description.h"

namespace tovrane::script {

struct LogEntry {
  std::u16string name;  // speaker
  std::u16string face;  // the speaker's face picture
  // Voices played with the message, in order; an empty name records a message without voice.
  std::vector<std::u16string> voices;
  FontDescription font{};  // the window font when the entry was begun
  std::vector<std::u16string> lines;  // with their colour mark-up; at most three after a fold
};

// The current message with its typing state is added by the scene's message window text.
struct MessageSystem {
  std::unique_ptr<BacklogWindow> backlog;  // none when closed and faded out
  std::deque<LogEntry> log;                // oldest first, no size limit
  std::int64_t log_start = 0;              // absolute position of log.front()
  LogEntry current;                        // the entry being assembled
};

// Made on first use, destroyed at program exit.
MessageSystem& message_system_instance();

bool log_open_for_writing();
// The log holds no entry.
bool log_is_empty();
// Each does nothing while the log is not open for writing.
void log_add_voice(const std::u16string& voice);
void log_set_face(const std::u16string& face);  // empty clears
// Appends a line; after a line whose colour in force at its end is not the default, the line
// starts with the reset "[]" (an empty text appends "[]" alone).
void log_add_line(const std::u16string& text);
// Clears the current entry and takes the current window's font description.
void log_reset_current();
// Moves the current entry to the log unless the log is closed, recording is off (system flag
// 6), or it has no voice and only whitespace; the current entry is reset in every case.
void log_commit();
// Records a whole entry (null texts read as empty), leaving the entry being assembled as it was.
void log_record_message(const char16_t* text, const char16_t* name, const char16_t* voice, const char16_t* face);
// The log to the program's log while the log switch is on.
void log_dump();
// The scene reset: backlog gone, current entry reset, log emptied (the start offset moves on).
void message_log_reset();

// `_GetTextColumn`: 28 while a backlog window exists, else the setting. `_SetTextColumn`: a value
// below 1 stores 28 (the value at start-up and after the story reset).
inline constexpr std::int32_t kDefaultTextColumn = 28;
std::int32_t text_column();
void set_text_column(std::int32_t columns);

namespace test {
// A fresh message system and the column setting at 28.
void ResetMessageSystem();
}  // namespace test

}  // namespace tovrane::script
