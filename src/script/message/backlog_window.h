// The backlog window's record as the message log sees it: whether it is open, the absolute log
// position of the entry in its first row and the entries its four rows show. The backlog view
// adds its planes, buttons and scroll bar here. Owned by `MessageSystem::backlog`.
#pragma once

#include <array>
#include <cstdint>

namespace tovrane::script {

struct LogEntry;

struct BacklogWindow {
  std::uint8_t open = 0;  // 1 while open, 0 while fading out
  std::int64_t top = 0;   // start offset + index of the entry in row 0
  // The entries of rows 0-3 (null: an empty row). Entries are only added at the back of the
  // log's deque, which keeps them in place, and the log is emptied only with the window gone.
  std::array<const LogEntry*, 4> rows{};
};

}  // namespace tovrane::script
