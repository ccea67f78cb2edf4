// The auto and skip indicator on the page cursor sprite.
#include "script/message/mode_indicator.h"

#include <string>
#include <utility>

#include "core/sprite/sprite.h"
#include "script/message/mode_switches.h"

namespace tovrane::script {

namespace {

// The indicator's sprite when the page cursor has one, its end callback pointed at the cursor.
ISprite* Sprite() {
  // The callback is attached on each access, so a sprite newly placed in the cursor is hooked up
  // the first time the indicator touches it.
  PageCursor& cursor = wait_indicator();
  ISprite* const sprite = cursor.sprite.get();
  if (sprite) {
    sprite->end_callback = page_cursor_end;
    sprite->end_context = &cursor;
  }
  return sprite;
}

bool Plays(const ISprite& sprite, const char* name) { return sprite.animation_name == name; }

// Plays `name` keeping the owner's visible bit, looping (the follow-ups' way).
void PlayKeepingVisible(const char* name) {
  ISprite* const sprite = Sprite();
  if (sprite) sprite->play(name, (sprite->flags & 1) | SPRITE_PLAYING | SPRITE_LOOP, 0.0);
}

}  // namespace

PageCursor& wait_indicator() {
  static PageCursor cursor;
  return cursor;
}

int page_cursor_end(ISprite*, double, void* const context) {
  PageCursor* const cursor = static_cast<PageCursor*>(context);
  if (!cursor || !cursor->on_end) return 1;
  // on_end may start another animation and store a new follow-up. It then answers 0, which keeps
  // that follow-up for the end of the new animation.
  const int result = cursor->on_end();
  if (result == 1 && cursor->follow_up) std::exchange(cursor->follow_up, nullptr)();
  return result;
}

void page_cursor_release() {
  PageCursor& cursor = wait_indicator();
  cursor.sprite.reset();
  cursor.on_end = nullptr;
  cursor.follow_up = nullptr;
}

IndicatorState& indicator_state() {
  static IndicatorState state;
  return state;
}

void indicator_sync() {
  if (!auto_mode_on() && !skip_in_effect()) {
    indicator_end();
  } else {
    indicator_begin();
  }
}

void indicator_begin() {
  ISprite* const sprite = Sprite();
  if (!sprite) return;
  const bool on = auto_mode_on();
  // A mode whose begin or loop animation is already playing is left alone, so repeated syncs do
  // not restart it.
  if (Plays(*sprite, on ? "AUTO" : "SKIP") || Plays(*sprite, on ? "AUTO_BEGIN" : "SKIP_BEGIN")) return;
  PageCursor& cursor = wait_indicator();
  cursor.on_end = indicator_on_end;
  cursor.follow_up = indicator_loop;
  sprite->play(on ? "AUTO_BEGIN" : "SKIP_BEGIN", kIndicatorPlayFlags, 0.0);
  sprite->flags |= 1;
  indicator_state().shown_auto = on ? 1 : 0;
  indicator_state().mode = on ? 1 : 0;
}

void indicator_end() {
  ISprite* const sprite = Sprite();
  if (!sprite) return;
  // The flags have already changed by now, so the stored mode tells which end animation fits what
  // is on screen.
  const char* const end_name = indicator_state().mode == 0 ? "SKIP_END" : "AUTO_END";
  if (Plays(*sprite, end_name) || Plays(*sprite, "STANDARD")) return;
  PageCursor& cursor = wait_indicator();
  cursor.on_end = indicator_on_end;
  // A sprite that has not played anything has no mode to leave and goes straight to "STANDARD".
  if (!sprite->animation_name.empty()) {
    cursor.follow_up = indicator_standard;
    sprite->play(end_name, kIndicatorPlayFlags, 0.0);
  } else {
    cursor.follow_up = nullptr;
    sprite->play("STANDARD", kIndicatorPlayFlags, 0.0);
  }
  sprite->flags |= 1;
  indicator_state().shown_auto = auto_mode_on() ? 1 : 0;
}

void indicator_loop() {
  // Reads the stored mode, not the live flag, so the loop matches the begin animation that led to
  // it.
  PlayKeepingVisible(indicator_state().mode == 1 ? "AUTO" : "SKIP");
  wait_indicator().follow_up = nullptr;
}

void indicator_standard() {
  PlayKeepingVisible("STANDARD");
  wait_indicator().follow_up = nullptr;
}

// Catches auto changes made without a sync, as in scene_auto_off(). With auto off and shown_auto
// 1, the end of an "AUTO" pass starts "AUTO_END" and answers 0; at the next end both are 0, the
// answer is 1 and indicator_standard() runs. A change of skip alone is not noticed here.
int indicator_on_end() {
  const std::int32_t on = auto_mode_on() ? 1 : 0;
  if (on == indicator_state().shown_auto) return 1;
  if (on) {
    indicator_begin();
  } else {
    indicator_end();
  }
  // Needed when the call above returned early without storing the flag; otherwise the mismatch
  // would come up again at each animation end.
  indicator_state().shown_auto = on;
  return 0;
}

}  // namespace tovrane::script
