// How a link group shows the reader where the pointer is: its sprites' hover and rest animations
// (each with an optional one-shot start that then loops the state's own), its layers' shake.
#include <string>

#include "app/cursor_glide.h"
#include "script/scene/links/link_steps.h"
#include "script/scene/links/links.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"

namespace tovrane::script {

namespace {

bool ValidPresentedLink(const StorySceneState& s, const std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < s.link_list.size();
}

const std::string* Label(const LinkEntry& link, const std::int32_t key) {
  const auto found = link.labels.find(key);
  return found == link.labels.end() ? nullptr : &found->second;
}

// The link whose sprite this is, or null.
const LinkEntry* LinkOfSprite(const ISprite* sprite) {
  for (const LinkEntry& link : scene_state().link_list) {
    const SceneObject* object = find_sprite(link.name);
    if (object && static_cast<const ISprite*>(object->sprite) == sprite) return &link;
  }
  return nullptr;
}

// The end of a one-shot start: the state's own animation loops (a name the sprite does not have
// leaves the animation stopped). Each clears itself from the sprite first.
int LoopLabel(ISprite* sprite, const std::int32_t key) {
  sprite->end_callback = nullptr;
  sprite->end_context = nullptr;
  if (const LinkEntry* link = LinkOfSprite(sprite))
    if (const std::string* label = Label(*link, key)) sprite->play(label->c_str(), kPlayLooping, 0.0);
  return 1;
}
int HoverStartEnd(ISprite* sprite, double, void*) { return LoopLabel(sprite, kLinkHovered); }
int HoverEndEnd(ISprite* sprite, double, void*) { return LoopLabel(sprite, kLinkNormal); }

// Drops a pending end of a hover start or end from the sprite.
void DropHoverEnd(ISprite& sprite) {
  if (sprite.end_callback != HoverStartEnd && sprite.end_callback != HoverEndEnd) return;
  sprite.end_callback = nullptr;
  sprite.end_context = nullptr;
}

// One link in a state: its one-shot start, then the state's looping animation; or that at once.
// A start the sprite cannot play falls back to the looping one. A layer shakes instead.
void ShowState(const LinkEntry& link, const std::int32_t start_key, const std::int32_t loop_key,
               const SpriteEndCallback start_end, const float shake) {
  if (SceneObject* object = find_sprite(link.name)) {
    CSprite& sprite = *object->sprite;
    DropHoverEnd(sprite);
    if (const std::string* start = Label(link, start_key)) {
      sprite.end_callback = start_end;
      sprite.end_context = nullptr;
      if (sprite.play(start->c_str(), kPlayOnce, 0.0) != 0) return;
      sprite.end_callback = nullptr;
    }
    if (const std::string* loop = Label(link, loop_key)) sprite.play(loop->c_str(), kPlayLooping, 0.0);
  } else if (SceneObject* layer = find_layer(link.name)) {
    layer->layer->shake_x = layer->layer->shake_y = shake;
  }
}

// Every link of the group of link `index` in one state.
void ShowGroup(const std::int32_t index, const std::int32_t start_key, const std::int32_t loop_key,
               const SpriteEndCallback start_end, const float shake) {
  const StorySceneState& s = scene_state();
  if (!ValidPresentedLink(s, index)) return;
  const std::int32_t group = s.link_list[static_cast<std::size_t>(index)].group;
  for (const LinkEntry& link : s.link_list)
    if (link.group == group) ShowState(link, start_key, loop_key, start_end, shake);
}

}  // namespace

void hover_link(const std::int32_t index) {
  ShowGroup(index, kLinkHoverStart, kLinkHovered, HoverStartEnd, kLinkHoverShake);
}

void leave_link() {
  ShowGroup(scene_state().link_selected, kLinkHoverEnd, kLinkNormal, HoverEndEnd, kLinkRestShake);
}

void clear_links() {
  std::vector<LinkEntry>& links = scene_state().link_list;
  for (const LinkEntry& link : links) {
    if (SceneObject* object = find_sprite(link.name)) DropHoverEnd(*object->sprite);
  }
  links.clear();
}

void reset_link_glide(const int follow) {
  CursorGlide() = CursorGlideState{};
  CursorGlide().follow = follow;
}

}  // namespace tovrane::script
