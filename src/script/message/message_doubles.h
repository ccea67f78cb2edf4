// Test doubles of the backlog and the message log for tests of the windows and the frame that
// do not build a real backlog. Each empty entry means the real answer.
#pragma once

namespace tovrane::script::test {

struct MessageDoubles {
  // Open at the newest page, close, whether it is open, whether a backlog window exists (an
  // open backlog's "current entry").
  bool (*backlog_open)() = nullptr;
  void (*backlog_close)() = nullptr;
  bool (*backlog_is_open)() = nullptr;
  bool (*backlog_window_exists)() = nullptr;
  // The message log holds no entry.
  bool (*log_is_empty)() = nullptr;
};
MessageDoubles& message_doubles();

}  // namespace tovrane::script::test
