// The two message window records, their reset and the creation of a window's frame sprite with
// its geometry and anchor points.
#include "script/message/message_window.h"

#include <algorithm>
#include <optional>

#include "app/message_font.h"
#include "core/sprite/sprite.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "script/message/backlog.h"
#include "script/message/message_metrics.h"
#include "script/message/window_buttons.h"
#include "script/message/window_fonts.h"
#include "script/state/scene_state.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

namespace {

// Keeps the two message window records and builds each one's frame sprite on demand.
// message_window_create_frame() leads to CreateFrame(), which works out default points from the
// metrics, loads the frame, lets its anchors replace those points and, for window 0, makes the
// buttons and limits. A point 2 with y 0 is the signal that the geometry must be computed, so
// whatever drops a frame to have it laid out again also zeroes the points. Resets keep the text
// target and several planes; only the shutdown and the test reset release those.
constexpr int kSpriteKind = 5;
constexpr std::uint32_t kPlayOnce = 8;

// Whether the sprite "message" exists, looked up once per run.
std::optional<bool>& MessageFrameExists() {
  static std::optional<bool> exists;
  return exists;
}

// The sprite name of the window's frame; empty for none.
std::u16string FrameName(const MessageWindow& w) {
  // Only the default name is checked for existence, and a negative answer is remembered as well,
  // so a missing "message" is not searched for again on each call. A name set by the script goes
  // to the sprite loader unchecked.
  if (w.frame_name.empty()) {
    std::optional<bool>& exists = MessageFrameExists();
    if (!exists) {
      const WCHAR* const built = CreateFileName(ResourceFileNames, kSpriteKind, u"message");
      const std::u16string path = built ? built : u"";
      FileInfo info{};
      DWORD in_archive = 0;
      exists = !path.empty() && FindFileInfo(path.c_str(), &info, &in_archive);
    }
    return *exists ? u"message" : u"";
  }
  // The empty name was handled above, so there is a first character to test.
  return w.frame_name[0] == u'*' ? u"" : w.frame_name;
}

// The geometry without a frame to read it from.
void ComputeGeometry(MessageWindow& w, const MessageMetrics& m, const std::int32_t y) {
  const std::int32_t p = m.line, q = m.pitch;
  const std::int32_t x0 = pixel_sum(m.width, -std::int64_t{pixel_product(28, p)}) / 2;
  w.frame_x = m.scene.left;
  w.frame_y = y;
  w.point[0] = {pixel_sum(x0, pixel_product(29, p)), saturate_to_int32(static_cast<double>(y) - q / 2 + 2 * m.scale)};
  w.point[1] = {x0, pixel_sum(y, -std::int64_t{pixel_product(4, q)}, -std::int64_t{q / 2}, p / 2)};
  w.point[2] = {x0, pixel_sum(y, -std::int64_t{pixel_product(3, q)}, -std::int64_t{q / 2})};
  w.geometry_flag = 0;
}

// The frame's anchors (signed 16-bit, in 1280 x 720 units) override the points.
void ApplyAnchors(MessageWindow& w, const ISprite& frame, const MessageMetrics& m, const std::int32_t y) {
  // Without anchors the computed points stay. With fewer than four, only the leading points are
  // replaced.
  const SpriteAnchorList* const anchors = frame.shown_anchors();
  if (!anchors || !anchors->points) return;
  const double s = m.scale;
  const std::int32_t count = anchors->count < 4 ? anchors->count : 4;
  for (std::int32_t i = 0; i < count; ++i) {
    // The low half is x and the high half y, each sign-extended by the int16 cast. For example
    // 0xFFF60014 reads as x 20, y -10, which at scale 1.5 gives 30 and -15.
    const auto packed = static_cast<std::uint32_t>(anchors->points[i]);
    const double x = static_cast<std::int16_t>(packed & 0xFFFFu) * s;
    const double v = static_cast<std::int16_t>(packed >> 16) * s;
    WindowPoint& p = w.point[static_cast<std::size_t>(i)];
    // Points 0 and 3 include the scene's left edge; points 1 and 2 are stored without it. Point 1
    // is also raised by half a line.
    switch (i) {
      case 0:
      case 3: p = {saturate_to_int32(x + m.scene.left), saturate_to_int32(v + y)}; break;
      case 1: p = {saturate_to_int32(x), saturate_to_int32(v - m.line / 2 + y)}; break;
      default: p = {saturate_to_int32(x), saturate_to_int32(v + y)}; break;
    }
  }
}

OwnedSprite MakeFrame(const std::u16string& name, const MessageMetrics& m, const std::int32_t y) {
  OwnedSprite frame(ISprite::create(name.c_str(), 0));
  if (!frame) return frame;
  frame->play("FRAME", kPlayOnce, 0.0);
  frame->filter = m.scale == 1.0 ? 1 : 2;
  frame->scale = {static_cast<float>(m.scale), static_cast<float>(m.scale)};
  frame->camera_offset = static_cast<float>(m.scale);
  // The flags passed to play() lack the visible bit, so it is added afterwards.
  frame->flags |= 1u;
  // The scene advances and draws the frame (and the buttons copied from it): a window it leaves
  // undrawn, closed or without a page, shows no empty frame.
  frame->manual = 1;
  frame->position = {static_cast<float>(m.scene.left), static_cast<float>(y)};
  return frame;
}

// Does nothing but answer true when the frame exists. The geometry is computed before the name is
// looked up, so a window without a frame still has usable points although the answer is false.
bool CreateFrame(const int k) {
  MessageWindow& w = message_windows()[static_cast<std::size_t>(k)];
  if (w.frame_sprite) return true;
  const MessageMetrics m = message_metrics();
  const std::int32_t y = k == 0 ? m.scene.bottom : message_geometry(m.base).upper_window_bottom(m.scene.top);
  // Taken before ComputeGeometry() fills the points, because the same answer decides further down
  // whether the anchors apply. Points that were already set are left alone by both steps.
  const bool computed = w.point[2].y == 0;
  if (computed) ComputeGeometry(w, m, y);
  if (k == 0) {
    button_rect_cache_clear();
    button_bar().side = 0;
  }
  const std::u16string name = FrameName(w);
  if (name.empty()) return false;
  w.frame_sprite = MakeFrame(name, m, y);
  if (!w.frame_sprite) return false;
  if (k == 0) buttons_create(*w.frame_sprite);
  if (computed) ApplyAnchors(w, *w.frame_sprite, m, y);
  if (k == 0) {
    // The higher of name and first text line counts as the top of the text. With y 570 and 594,
    // pitch 36 and scene bottom 720, the bar threshold is 594 + 36 = 630 and the choice limit 2 *
    // 570 - 720 = 420, as far above the text as the text's top is above the scene bottom.
    const std::int32_t top = w.point[1].y < w.point[2].y ? w.point[1].y : w.point[2].y;
    window_limits() = {pixel_sum(w.point[2].y, m.pitch), pixel_sum(pixel_product(2, top), -std::int64_t{m.scene.bottom})};
    // Placing the bar fixes its side against `bar_threshold_y`, so the limits come first.
    bar_position();
  }
  return true;
}

// The text targets and the planes that outlive the resets; they go with the device.
void ReleaseKeptPlanes() {
  for (MessageWindow& w : message_windows()) {
    for (auto& plane : w.text_planes) plane.reset();
    w.text_target.reset();
    // Has to change together with the target, since window_shows_text() relies on the flag alone.
    w.has_texture = false;
    w.frame_plane.reset();
    w.overlay_plane.reset();
    for (auto& plane : w.plate_planes) plane.reset();
  }
}

}  // namespace

// Defined here because the header only forward-declares ISprite; deleting through an incomplete
// type would not reliably run its destructor.
void SpriteDeleter::operator()(ISprite* const sprite) const { delete sprite; }

std::array<MessageWindow, 2>& message_windows() {
  static std::array<MessageWindow, 2> windows;
  return windows;
}

int current_window_index() { return scene_state().flags.MsgUpper == 1 ? 1 : 0; }

MessageWindow& current_message_window() { return message_windows()[static_cast<std::size_t>(current_window_index())]; }

WindowLimits& window_limits() {
  static WindowLimits limits;
  return limits;
}

// Any index other than 1 means window 0. The frame, overlay and name plate planes survive, as does
// the text target. Because the points are zeroed, the next frame creation computes the geometry
// afresh.
void message_window_reset(const int window) {
  MessageWindow& w = message_windows()[window == 1 ? 1 : 0];
  if (window != 1) buttons_release();
  w.frame_sprite.reset();
  w.background_plane.reset();
  w.face_plane.reset();
  w.font.reset();
  w.font2.reset();
  w.font3.reset();
  w.has_texture = w.text_target != nullptr;  // the text target is kept (release_message_windows)
  w.explicit_x = w.explicit_y = -1;
  w.frame_name.clear();
  w.background_name.clear();
  w.speaker_name.clear();
  w.text_queue.clear();
  w.frame_x = w.frame_y = 0;
  w.point = {};
  w.point[3] = {-1, -1};
  w.face_side = 0;
  w.geometry_flag = 0;
  w.font_desc = MessageFontRecord();
  w.font_desc.logfont.lfHeight = message_metrics().line;
  w.text_colour = 0xFFFFFFFFu;
  w.font_follows_default = 1;
  end_window_page(w);
  w.state = 0;
}

void end_window_page(MessageWindow& w) {
  w.page_counter = -1;
  w.lines_drawn = -1;
}

// Lighter than a full reset: frames, fonts, names and geometry stay, so the windows can be shown
// again without loading anything.
void message_window_pair_reset() {
  for (MessageWindow& w : message_windows()) {
    w.state = 0;
    end_window_page(w);
    w.text_queue.clear();
  }
}

// The resets come first because they leave the kept planes and the text target behind, which
// ReleaseKeptPlanes() then drops.
void release_message_windows() {
  message_window_reset(0);
  message_window_reset(1);
  ReleaseKeptPlanes();
  font_cache_clear();
}

void advance_window_sprites(const double dt) {
  for (MessageWindow& w : message_windows())
    if (w.frame_sprite) w.frame_sprite->advance(dt);
  for (ButtonRecord& b : button_bar().buttons)
    if (b.sprite) b.sprite->advance(dt);
}

bool message_window_create_frame() {
  const int k = current_window_index();
  // The buttons and the limits are made only along with window 0's frame, so the upper window
  // needs that frame too. Its result is ignored: a missing lower frame does not stop the upper
  // one.
  if (k == 1 && !message_windows()[0].frame_sprite) {
    std::int32_t& word = scene_state().flags.MsgUpper;
    const std::int32_t kept = word;
    // While window 0 is built the flag word names it, so code that asks current_window_index() on
    // the way gets 0. The old value is put back afterwards, whatever CreateFrame() answered.
    word = 0;
    CreateFrame(0);
    word = kept;
  }
  return CreateFrame(k);
}

void message_window_set_frame_names(const std::u16string& frame, const std::u16string& background) {
  MessageWindow& current = current_message_window();
  current.frame_name = frame;
  current.background_name = background;
  // Only the current window takes the new names, but both lose their frame, background and points,
  // so each is laid out again on its next creation. Text queues, fonts and states are untouched.
  for (MessageWindow& w : message_windows()) {
    w.frame_sprite.reset();
    w.background_plane.reset();
    w.point = {};
    w.point[3] = {-1, -1};
  }
  buttons_release();
}

bool message_text(const std::u16string& text) {
  current_message_window().text_queue.push_back(text);
  return true;
}

bool window_shows_text() {
  const MessageWindow& w = current_message_window();
  // A page counter of 0 or -1 means there is no page to wait on. The fade must be exactly 0, so a
  // window still fading does not count.
  return w.state == 2 && w.has_texture && w.page_counter > 0 && scene_state().window_fade == 0.0f && !backlog_is_open();
}

namespace test {
void ResetMessageWindows() {
  message_window_reset(0);
  message_window_reset(1);
  ReleaseKeptPlanes();
  button_bar() = {};
  MessageFrameExists().reset();
  window_limits() = {};
}
}  // namespace test

}  // namespace tovrane::script
