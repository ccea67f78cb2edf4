// The cursor registry and its per-pass resolution.
#include "core/services/cursor_registry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "app/shell_calls.h"
#include "core/input/input_cursor.h"
#include "core/scene/core.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/windows.h"

namespace tovrane::core {
namespace {

// Chooses the mouse cursor's shape from requests that callers hold as shared handles; the registry
// keeps weak ones, so letting a handle go withdraws the request. The last live scene in the list
// supplies the mouse position, or the system cursor does when there is none. Each pass of the
// focused scene on top applies the newest live request, or, when none is left, hides the cursor
// until the mouse has moved far enough. All of this works on one shared registry.
constexpr CSRTYPE kHidden = 0;
constexpr CSRTYPE kArrow = 1;
constexpr CSRTYPE kRefresh = 4;
// Compared with a squared distance: a move of (3, 2) gives 13 and counts as still, while (4, 0)
// gives 16 and counts as a move.
constexpr float kStillDistanceSquared = 16.0f;  // moves under 4 pixels do not count

struct requests_t {
  std::map<std::int32_t, std::vector<std::weak_ptr<CSRTYPE>>> by_key;
  // A NaN x means that no position is remembered.
  D3DXVECTOR2 remembered{NAN, NAN};
};

struct registry_t {
  std::vector<std::weak_ptr<core_t>> scenes;
  // Stays empty until the first request or refresh; until then a focused pass leaves the shape as
  // it is.
  std::optional<requests_t> requests;
  CSRTYPE shape = kArrow;
  bool shown = false;
};

registry_t& Registry() {
  static registry_t registry;
  return registry;
}

bool Remembered(const requests_t& requests) { return !std::isnan(requests.remembered.x); }

D3DXVECTOR2 CurrentPosition() {
  const cursor_position_t position = cursor_position();
  return D3DXVECTOR2(position.x, position.y);
}

void SetShape(const CSRTYPE shape) {
  Registry().shape = shape;
  SetCursorShape(shape);
}

// Hides the cursor, refreshing it first when it was showing.
void Hide() {
  // `SetShape` records the hidden shape, so calling this in every pass refreshes once and not each
  // time.
  if (Registry().shape != kHidden) SetShape(kRefresh);
  SetShape(kHidden);
}

void DropExpired(requests_t& requests) {
  for (auto key = requests.by_key.begin(); key != requests.by_key.end();) {
    auto& handles = key->second;
    handles.erase(std::remove_if(handles.begin(), handles.end(), [](const auto& h) { return h.expired(); }),
                  handles.end());
    key = handles.empty() ? requests.by_key.erase(key) : std::next(key);
  }
}

// The newest live request; expired ones met on the way go, and so does a key left empty.
std::shared_ptr<CSRTYPE> NewestLiveRequest(requests_t& requests) {
  // Keys are tried in ascending order and handles from the back, so a lower key would win over a
  // newer request under a higher one; `request_cursor` files everything under key 0. Expired
  // handles in front of a live one stay for now.
  for (auto key = requests.by_key.begin(); key != requests.by_key.end();) {
    auto& handles = key->second;
    while (!handles.empty()) {
      if (std::shared_ptr<CSRTYPE> live = handles.back().lock()) return live;
      handles.pop_back();
    }
    key = requests.by_key.erase(key);
  }
  return nullptr;
}

void ResolveWithoutRequest(registry_t& registry) {
  requests_t& requests = *registry.requests;
  if (!Remembered(requests)) {
    // `requests` refers into this optional and must not be used after the reset.
    registry.requests.reset();
    SetShape(kArrow);
    registry.shown = false;
    return;
  }
  const cursor_position_t now = cursor_position();
  const D3DXVECTOR2 moved = D3DXVECTOR2(now.x, now.y) - requests.remembered;
  // The reference position is kept while the move is too small, so slow movement adds up: two
  // steps of 2 pixels in one direction reach 16 and show the arrow. Only then does the reference
  // move on.
  if (!now.inside || moved.x * moved.x + moved.y * moved.y < kStillDistanceSquared) {
    Hide();
  } else {
    requests.remembered = D3DXVECTOR2(now.x, now.y);
    SetShape(kArrow);
  }
  registry.shown = registry.shape != kHidden;
}

}  // namespace

std::shared_ptr<CSRTYPE> request_cursor(const CSRTYPE shape) {
  registry_t& registry = Registry();
  if (!registry.requests) registry.requests = requests_t{{}, CurrentPosition()};
  auto& handles = registry.requests->by_key[0];
  handles.erase(std::remove_if(handles.begin(), handles.end(), [](const auto& h) { return h.expired(); }),
                handles.end());
  // The caller's handle alone keeps the request alive, and a shape written through it counts from
  // the next resolution.
  auto handle = std::make_shared<CSRTYPE>(shape);
  handles.push_back(handle);
  // Only the flag changes here; the shape itself is set when the requests are next resolved.
  registry.shown = shape != kHidden;
  return handle;
}

void refresh_cursor() {
  registry_t& registry = Registry();
  if (!registry.requests) {
    registry.requests = requests_t{{}, CurrentPosition()};
    registry.shown = false;
    return;
  }
  DropExpired(*registry.requests);
  if (registry.requests->by_key.empty()) {
    // Movement is measured from here on, so what the mouse did before the last request went does
    // not bring the arrow back.
    registry.requests->remembered = CurrentPosition();
    registry.shown = false;
  }
}

bool raise_scene(core_t& scene) {
  auto& scenes = Registry().scenes;
  scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [](const auto& s) { return s.expired(); }), scenes.end());
  const auto found = std::find_if(scenes.begin(), scenes.end(), [&scene](const auto& s) { return s.lock().get() == &scene; });
  if (found == scenes.end()) return false;
  // Keeps the order of the other scenes: raising B in A, B, C gives A, C, B.
  std::rotate(found, std::next(found), scenes.end());
  return true;
}

void register_scene(core_t& scene) {
  // The scene must already be owned by a shared pointer; from its constructor this would store an
  // empty handle, which the next raise removes.
  if (!raise_scene(scene)) Registry().scenes.push_back(scene.weak_from_this());
}

cursor_position_t cursor_position() {
  auto& scenes = Registry().scenes;
  while (!scenes.empty() && scenes.back().expired()) scenes.pop_back();
  if (!scenes.empty()) {
    auto& cursor = scenes.back().lock()->input_cursor().cursor;
    cursor.update();
    return {cursor.value.first.x, cursor.value.first.y, cursor.value.second};
  }
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(ShellGlobals().MainWindow, &point);
  // Half a pixel puts the point at the pixel's centre: in a view from 0 to 800, pixel 799 gives
  // 799.5 and is inside, pixel 800 gives 800.5 and is outside.
  const float x = static_cast<float>(point.x) + 0.5f, y = static_cast<float>(point.y) + 0.5f;
  const RECT& view = ShellGlobals().ScreenRect;
  return {x, y, view.left <= x && x < view.right && view.top <= y && y < view.bottom};
}

void resolve_cursor_requests(const advancer::state_t& state) {
  if (!state.on_top) return;
  registry_t& registry = Registry();
  if (!state.focused) {
    // The reference follows the mouse while the focus is away, so those moves do not count once it
    // returns.
    if (registry.requests && Remembered(*registry.requests)) registry.requests->remembered = CurrentPosition();
    if (registry.shape != kArrow) SetShape(kArrow);
    registry.shown = false;
    return;
  }
  if (!registry.requests) return;
  const D3DXVECTOR2 now = CurrentPosition();
  if (const std::shared_ptr<CSRTYPE> request = NewestLiveRequest(*registry.requests)) {
    // Keeps the reference current while a request lives, so the 4 pixels count from where the
    // mouse was at its last pass.
    if (Remembered(*registry.requests)) registry.requests->remembered = now;
    if (*request == kHidden) {
      Hide();
      registry.shown = false;
    } else {
      SetShape(*request);
      registry.shown = true;
    }
    return;
  }
  ResolveWithoutRequest(registry);
}

}  // namespace tovrane::core

namespace tovrane::core::test {

void ResetCursorRegistry() { Registry() = {}; }
CSRTYPE CursorShape() { return Registry().shape; }
bool CursorShown() { return Registry().shown; }

}  // namespace tovrane::core::test
