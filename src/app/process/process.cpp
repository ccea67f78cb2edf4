// The process stack and the base of every process.
#include "app/process/process.h"

#include <algorithm>

namespace tovrane {
namespace {

// Keeps the shared list behind the lookups, with its back as the top. Constructors append to it
// and LeaveStack erases from it, while name searches run from the back to meet the topmost match
// first. The vector is built on first use, so a process constructed during static initialisation
// still finds it ready.
std::vector<CProcess*>& Stack() {
  static std::vector<CProcess*> stack;
  return stack;
}

}  // namespace

CProcess::CProcess(const char* name) : name(name ? name : "") { Stack().push_back(this); }

CProcess::~CProcess() { LeaveStack(); }

// The destructor calls this again after an early leave; the search then finds nothing and the
// stack stays as it is.
void CProcess::LeaveStack() {
  std::vector<CProcess*>& stack = Stack();
  const auto found = std::find(stack.begin(), stack.end(), this);
  if (found != stack.end()) stack.erase(found);
}

int CProcess::advance(double) { return 1; }
int CProcess::draw() { return 1; }
int CProcess::message(HWND, UINT, WPARAM, LPARAM) { return 1; }
void CProcess::hook() {}

void CProcess::Release() {
  // The object may be gone after this line, so neither this method nor its caller may touch a
  // member afterwards without holding another reference.
  if (--reference_count == 0) delete this;
}

const std::vector<CProcess*>& ProcessStack() { return Stack(); }

CProcess* FindProcess(const char* name) {
  const std::vector<CProcess*>& stack = Stack();
  // A null name is searched as the empty name and can match a process built without one;
  // IsTopProcess instead answers false for null.
  const std::string_view wanted = name ? name : "";
  const auto found = std::find_if(stack.rbegin(), stack.rend(),
                                  [&](const CProcess* p) { return p && p->name == wanted; });
  return found == stack.rend() ? nullptr : *found;
}

CProcess* GetTopProcess() { return Stack().empty() ? nullptr : Stack().back(); }

bool IsTopProcess(const char* name) {
  const CProcess* top = GetTopProcess();
  return top && name && top->name == name;
}

CProcess* BringProcessToTop(CProcess* process) {
  if (!process) return nullptr;
  std::vector<CProcess*>& stack = Stack();
  // base() points one past the found element, hence the - 1 in the rotation. With A B C and
  // process B, the range B C becomes C B and the stack A C B.
  const auto found = std::find(stack.rbegin(), stack.rend(), process);
  if (found == stack.rend()) return nullptr;
  // A rotation: the others keep their relative order.
  std::rotate(found.base() - 1, found.base(), stack.end());
  return process;
}

std::string TopProcessName() {
  const CProcess* top = GetTopProcess();
  return top ? top->name : std::string();
}

}  // namespace tovrane
