// The links' set-up, link mode, the decision and the presentation of a link group.
#include "script/scene/links/links.h"

#include <optional>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/message/scene_calls.h"
#include "script/message/window_fade.h"
#include "script/scene/choice/choice_replay.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/links/link_steps.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/scene/text/message_text_commands.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/variables/script_variables.h"
#include "tlib/rounding.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

constexpr char kCodeVariable[] = "Code";

// Link mode over: no selection, no cancel, no cancel link.
void EndLinkState(StorySceneState& s) {
  s.cancel_link_name.clear();
  s.link_mode = 0;
  s.link_cancel_ok = s.link_cancel_held = false;
  s.link_selected = -1;
}

// The end of a decide animation: one hold less. It clears itself so that a later animation
// played once on the sprite cannot release a hold twice.
int DecideAnimationEnd(ISprite* sprite, double, void*) {
  std::int32_t& hold = scene_waits().link_hold;
  if (hold > 0) --hold;
  scene_state().link_selected = -1;
  sprite->end_callback = nullptr;
  sprite->end_context = nullptr;
  return 1;
}

// Starts the decided group's animation on a sprite; one hold for each that started. The hold and
// the end are in place before the animation starts, so one that ends at once still releases it.
void StartDecideAnimation(CSprite& sprite, const std::string& label) {
  std::int32_t& hold = scene_waits().link_hold;
  ++hold;
  sprite.end_callback = DecideAnimationEnd;
  sprite.end_context = nullptr;
  if (sprite.play(label.c_str(), kPlayOnce, 0.0) != 0) return;
  --hold;
  sprite.end_callback = nullptr;
}

// Where the pointer goes for the focus object: the start of its first move, else its position.
std::optional<POINT> FocusPoint(const std::u16string& name) {
  if (const SceneObject* object = find_object(name); object && object->sprite) {
    for (const TweenItem& item : object->sprite->tweens)
      if (item.type == TWEEN_MOVE || item.type == TWEEN_MOVE_BY)
        return POINT{saturate_to_int32(item.start_a.as_float()), saturate_to_int32(item.start_b)};
  }
  if (const SceneObject* sprite = find_sprite(name))
    return POINT{saturate_to_int32(sprite->sprite->position.x), saturate_to_int32(sprite->sprite->position.y)};
  return std::nullopt;
}

// A replay passes a decide animation over at once: longer than any link's decided look.
constexpr double kDecidedLookSeconds = 10.0;

// The decided group's sprites as the decision left them: their decided animation played to its
// end, without the hold a live decision waits on.
void ShowDecidedLook(const std::int32_t index) {
  const std::vector<LinkEntry>& links = scene_state().link_list;
  if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return;
  const std::int32_t group = links[static_cast<std::size_t>(index)].group;
  for (const LinkEntry& link : links) {
    const auto label = link.labels.find(kLinkDecided);
    SceneObject* const object = link.group == group && label != link.labels.end() ? find_sprite(link.name) : nullptr;
    if (!object) continue;
    CSprite& sprite = *object->sprite;
    sprite.end_callback = nullptr;
    sprite.end_context = nullptr;
    if (sprite.play(label->second.c_str(), kPlayOnce, 0.0) != 0) sprite.advance(kDecidedLookSeconds);
  }
}

// Replay: the recorded decision goes into "Code", the decided sprites take their decided look and
// the script goes on at once.
void ReplayLinkDecision(const bool cancel_allowed) {
  StorySceneState& s = scene_state();
  std::int32_t index = 0;
  if (const auto recorded = choice_next_recorded()) {
    index = recorded->first;
    set_script_var(kCodeVariable, recorded->second);
    ShowDecidedLook(index);
  } else {
    LogPrintfA("Script Loading Error. startlink");
  }
  if (!(cancel_allowed && index < 0)) clear_links();
  EndLinkState(s);
}

}  // namespace

void set_link(const std::u16string& name, const std::int32_t group, const std::array<std::string, 5>& labels) {
  if (choice_skipping_ahead()) choice_stop_skip();
  if (!find_sprite(name)) return;
  LinkEntry entry{name, group, {}};
  for (std::size_t i = 0; i < labels.size() && !labels[i].empty(); ++i)
    entry.labels[static_cast<std::int32_t>(i)] = labels[i];
  StorySceneState& s = scene_state();
  s.link_mode = 0;
  s.link_cancel_ok = s.link_cancel_held = false;
  s.link_list.push_back(std::move(entry));
}

void start_link_mode(const bool cancel_allowed, const std::u16string& focus_name,
                     const std::u16string& cancel_link_name) {
  request_save_snapshot();
  if (choice_skipping_ahead()) {
    choice_stop_skip();
  } else if (choice_replaying()) {
    ReplayLinkDecision(cancel_allowed);
    return;
  }
  StorySceneState& s = scene_state();
  close_message_window(true);
  show_enter_cursor(false);
  ++scene_waits().link_hold;
  CursorGlide().follow = 1;
  if (Settings().CursorAutoMove != 0 && !focus_name.empty()) {
    if (std::optional<POINT> point = FocusPoint(focus_name)) {
      ClientToScreen(ShellGlobals().MainWindow, &*point);
      SetCursorPos(point->x, point->y);
      reset_link_glide(1);
    }
  }
  s.link_selected = -1;
  s.link_mode = 1;
  s.link_cancel_ok = s.link_cancel_held = cancel_allowed;
  s.cancel_link_name = cancel_link_name;
}

void decide_link(std::int32_t index) {
  StorySceneState& s = scene_state();
  const bool cancel = index < 0;
  if (cancel) {
    if (s.link_selected != -1) leave_link();
    if (!s.cancel_link_name.empty()) {
      for (std::size_t i = 0; i < s.link_list.size(); ++i)
        if (s.link_list[i].name == s.cancel_link_name) {
          index = static_cast<std::int32_t>(i);
          break;
        }
    }
  }
  if (index < 0) {
    clear_links();
    EndLinkState(s);
    PlaySoundEffect(u"se002");
    set_script_var(kCodeVariable, index);
  } else {
    if (static_cast<std::size_t>(index) >= s.link_list.size()) return;
    const std::int32_t group = s.link_list[static_cast<std::size_t>(index)].group;
    for (const LinkEntry& link : s.link_list) {
      if (SceneObject* object = find_sprite(link.name)) {
        CSprite& sprite = *object->sprite;
        sprite.end_callback = nullptr;
        sprite.end_context = nullptr;
        const auto label = link.labels.find(kLinkDecided);
        if (link.group == group && label != link.labels.end()) StartDecideAnimation(sprite, label->second);
      } else if (SceneObject* layer = find_layer(link.name)) {
        layer->layer->shake_x = layer->layer->shake_y = kLinkRestShake;
      }
    }
    set_script_var(kCodeVariable, group);
    SetCursorShape(kCursorNormal);
    EndLinkState(s);
    if (!cancel && scene_waits().link_hold > 0) --scene_waits().link_hold;
    CursorGlide().follow = 0;
    PlaySoundEffect(u"se001");
  }
  if (!choice_replaying()) s.link_choices.emplace_back(index, get_script_var(kCodeVariable));
}

bool has_link(const std::u16string& name) {
  const std::vector<LinkEntry>& links = scene_state().link_list;
  if (name.empty()) return !links.empty();
  for (const LinkEntry& link : links)
    if (lstrcmpiW(link.name.c_str(), name.c_str()) == 0) return true;
  return false;
}

// The backlog opens: the selected group rests again and nothing stays selected.
void clear_link_highlight() {
  leave_link();
  scene_state().link_selected = -1;
}

}  // namespace tovrane::script
