// The adapters' bodies and their two global owners.
#include "core/process/adapters.h"

#include <string>
#include <vector>

namespace tovrane::process {
namespace common {

// Puts a scene on the process stack through a body that forwards frames and messages to it. A
// start builds the scene from the factory and wraps it; once a draw reports the scene's end, the
// owner's `finished` either releases the body or keeps it, stopped. The owner's `body` pointer
// does not own: the body clears it on destruction, and both kinds refuse a start while it is set.
process_t::body_t::body_t(process_t* const owner, std::shared_ptr<core::core_t> core)
    : CProcess(owner->name), owner(owner), core(std::move(core)), core_pointer(this->core.get()) {}

process_t::body_t::~body_t() {
  if (owner->body == this) owner->body = nullptr;
  core.reset();
}

int process_t::body_t::advance(const double seconds) {
  core->advance(this, frozen, seconds);
  return 1;
}

int process_t::body_t::draw() {
  if (core->draw(this)) return 1;
  process_t* const the_owner = owner;  // `finished` may destroy this body
  return the_owner->finished() ? 1 : 0;
}

int process_t::body_t::message(const HWND window, const UINT message, const WPARAM wParam, LPARAM) {
  return core->message(window, message, wParam) ? 1 : 0;
}

int process_t::start(const factory_t& factory, const bool running) {
  if (!factory) return 0;
  try {
    std::shared_ptr<core::core_t> scene = factory();
    if (!scene) return 0;
    auto* const made = new body_t(this, std::move(scene));
    made->alive = made->draw_flag = running ? 1 : 0;
    made->running = running ? 1 : 0;
    made->frozen = false;
    body = made;
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace common

namespace immediate {

bool process_t::finished() {
  // Destroying the body nulls `body` through its destructor, after which `start` accepts a new
  // scene instead of returning -1.
  if (body) body->Release();
  return false;
}

process_t& owner() {
  static process_t the_owner;
  return the_owner;
}

}  // namespace immediate

namespace stepping {

int process_t::start(const factory_t& factory) {
  if (body) return -1;
  const int result = common::process_t::start(factory, false);
  if (result == 1) reorder();
  return result;
}

bool process_t::finished() {
  reorder();
  return true;
}

void process_t::reorder() {
  if (!body) return;
  const std::vector<CProcess*>& stack = ProcessStack();
  if (stack.size() >= 2 && stack.back() == body) {
    std::vector<CProcess*> scripts;  // from right below the body downwards
    for (auto below = stack.rbegin() + 1; below != stack.rend(); ++below) {
      if (!*below || (*below)->name != "Script") break;
      scripts.push_back(*below);
    }
    // Raising the deepest script first keeps the scripts' own order: from bottom to top, S1, S2,
    // body becomes body, S1, S2.
    for (auto deepest = scripts.rbegin(); deepest != scripts.rend(); ++deepest) BringProcessToTop(*deepest);
  }
  // An ended scene stays on the stack and reports its end at every draw, so `started` is cleared
  // here to give one `stopped` call per run.
  if (started) {
    started = false;
    body->running = 0;
    body->frozen = false;
    body->alive = 0;
    if (auto* const battle = dynamic_cast<core::stepping::core_t*>(body->core_pointer)) battle->stopped();
  }
}

process_t& owner() {
  static process_t the_owner;
  return the_owner;
}

}  // namespace stepping

int start_immediate(const factory_t& factory) { return immediate::owner().start(factory); }

int start_stepping(const factory_t& factory) { return stepping::owner().start(factory); }

}  // namespace tovrane::process
