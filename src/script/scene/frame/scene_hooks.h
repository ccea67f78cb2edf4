// Calls from the story's voices and objects into parts of the scene built on top of them: the
// scene frame fills `scene_hooks()`; empty entries do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

class CLayer;
class CSprite;

struct SceneHooks {
  // Restarts the auto wait and cancels an armed auto step (a main voice started).
  void (*reset_auto_wait)() = nullptr;
  // The scene's skip switch; empty: system_flags.cpp's own switch.
  void (*toggle_skip)() = nullptr;
  // Flag 5 is set again while it is set: closes an open backlog (showing the hidden windows).
  void (*close_backlog)() = nullptr;
  // Flag 19 changes: both message windows closed and emptied.
  void (*reset_window_pair)() = nullptr;
  // `_clear`: asks for a save snapshot as a new page does.
  void (*request_page_snapshot)() = nullptr;
  // The save point's image: title, label (empty: none) and the automatic-save request.
  void (*build_save_image)(const std::u16string& title, const std::string& label, bool write) = nullptr;
  // Shows (or, for an empty name, removes) the face picture of the current message window.
  void (*set_face)(const std::u16string& name) = nullptr;
  // A layer's page animation shows a page, or starts another animation (`_playanime`).
  void (*apply_page)(CLayer& layer, std::int32_t page) = nullptr;
  void (*play_layer_animation)(CLayer& layer, const std::string& name) = nullptr;
  // A sprite that is a link's object moved: the link hover is looked at again.
  void (*refresh_link_hover)(CSprite& sprite) = nullptr;
  // The title's "me" flag of a picture, motion or expression name (UTF-8).
  void (*set_me_flag)(const std::string& name) = nullptr;
  // Draws the scene into the back buffer at the given scale; empty: the back buffer is
  // captured as it stands.
  void (*draw_scene_for_capture)(float scale) = nullptr;
};

SceneHooks& scene_hooks();

void reset_auto_wait();
void close_backlog();
void reset_window_pair();
void request_page_snapshot();
void build_save_image(const std::u16string& title, const std::string& label, bool write);
void set_face(const std::u16string& name);
void apply_page(CLayer& layer, std::int32_t page);
void play_layer_animation(CLayer& layer, const std::string& name);
void refresh_link_hover(CSprite& sprite);
void set_me_flag(const std::string& name);
void draw_scene_for_capture(float scale);

// Adds a voice name to the current message-log entry (script/message/message_log.h).
void log_add_voice(const std::u16string& name);

}  // namespace tovrane::script
