// Every screen of the game is a process: an object derived from CProcess that stands on the one
// global process stack from the end of its constructor to the start of its destructor. The
// stack holds borrowed pointers, bottom first; it never changes a reference count, and every
// reader treats a null entry as absent. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane {

class CProcess {
 public:
  // Copies the name, sets the count and both flags to 1 and enters the top of the stack. When
  // entering throws, the exception propagates and the process is not on the stack.
  explicit CProcess(const char* name);
  // Leaves the stack (the lowest entry equal to this process; order of the others kept).
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // One step with the frame time in seconds. Only a "SystemMenu" process's result matters:
  // nonzero lets the process just below the top advance in the same frame.
  virtual int advance(double seconds);
  // Draws the process; the frame loop ignores the result.
  virtual int draw();
  // Sees every message of the main window first; 0 = consumed.
  virtual int message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The end hook: runs when the process is ended from outside (a reset of the story ends every
  // process), before that releases its one reference.
  virtual void hook();

  // Reference counting for callers that may end a process they must keep: whoever brings the
  // count from 1 to 0 destroys the process.
  void AddRef() { ++reference_count; }
  void Release();

  const std::string name;  // compared byte for byte
  std::int32_t reference_count = 1;
  std::uint8_t alive = 1;      // 0: the frame loop does not advance it
  std::uint8_t draw_flag = 1;  // 0: the frame loop does not draw it on top

 protected:
  // Leaves the stack before the destructor does, for a process whose owners keep the object a
  // while after it has ended; no effect when it is not on the stack.
  void LeaveStack();
};

// The stack, bottom first (for walks and tests; entries may be null).
const std::vector<CProcess*>& ProcessStack();

// The topmost process of that name, or null.
CProcess* FindProcess(const char* name);
// The top of the stack, or null when it is empty.
CProcess* GetTopProcess();
// True when the stack is not empty and its top has that name.
bool IsTopProcess(const char* name);
// Moves the process to the top; the entries above it move down one place each. Null (and no
// change) for null or a process not on the stack; otherwise the process.
CProcess* BringProcessToTop(CProcess* process);
// The top's name, empty when the stack is empty or its top is null.
std::string TopProcessName();

}  // namespace tovrane
