// The mouse-cursor request registry shared by every scene: the scenes, the most recently raised
// last, and the shapes their objects ask for. While nothing asks, the cursor stays hidden until
// the mouse moves 4 pixels; a request for shape 0 hides it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/advancer.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {

class core_t;

// A cursor shape (0 hidden, 1 the arrow, 4 refresh).
using CSRTYPE = std::int32_t;

// Asks for a shape while the returned handle is kept.
std::shared_ptr<CSRTYPE> request_cursor(CSRTYPE shape);
// Drops the requests that have gone; with none left the cursor hides until the mouse moves.
void refresh_cursor();
// Moves the scene to the back (the newest); false when it is not registered.
bool raise_scene(core_t& scene);
// Appends the scene when it is not registered yet.
void register_scene(core_t& scene);

struct cursor_position_t {
  float x, y;
  bool inside;  // within the logical screen
};
// The newest live scene's cursor, or the system cursor when there is none.
cursor_position_t cursor_position();

// Applies the requests once per pass of the scene on top.
void resolve_cursor_requests(const advancer::state_t& state);

}  // namespace tovrane::core

namespace tovrane::core::test {
// Empties the registry: no scenes, no requests, shape 1. Tests only.
void ResetCursorRegistry();
// The registry's current shape and shown flag.
CSRTYPE CursorShape();
bool CursorShown();
}  // namespace tovrane::core::test
