// The scene's links: sprites and layers the reader chooses with the mouse, the arrow keys or the
// pad, whose group the script then reads from the variable "Code". `_setlink` registers a link,
// `_startlink` starts link mode, the script process's message handler moves the selection and
// decides; a group is presented together (hover, unhover and decide animations, or a shake for a
// layer). The link state lives in scene_state(). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::script {

// The label keys of a link's sprite animations.
inline constexpr std::int32_t kLinkNormal = 0;
inline constexpr std::int32_t kLinkHovered = 1;
inline constexpr std::int32_t kLinkDecided = 2;
inline constexpr std::int32_t kLinkHoverStart = 3;
inline constexpr std::int32_t kLinkHoverEnd = 4;

// `_setlink`: the sprite `name` becomes a link of `group` with the labels up to the first empty
// one; link mode ends. Nothing is added when no sprite has that name.
void set_link(const std::u16string& name, std::int32_t group, const std::array<std::string, 5>& labels);
// `_startlink`: link mode begins (in a replay the recorded decision is taken instead), the
// pointer put on the focus object when "CursorAutoMove" is on.
void start_link_mode(bool cancel_allowed, const std::u16string& focus_name, const std::u16string& cancel_link_name);
// Ends link mode with the decision of link `index`, or a cancel for a negative index (the caller
// checked that a cancel is allowed).
void decide_link(std::int32_t index);

// The group of link `index` shows its hover (label 3 once then 1 looping, or 1; layers shake by
// 3), and the selected link's group shows its rest again (label 4 once then 0, or 0; layers 0.5).
void hover_link(std::int32_t index);
void leave_link();
// `_clearlink`: every link goes, and the hover animations' end operations with them.
void clear_links();
// `_haslink`: whether a link has that name (no case); an empty name asks whether any link exists.
bool has_link(const std::u16string& name);

// The script process's window messages: the link input and the wheel's key presses. 0 when the
// message was taken, 1 to pass it on.
int link_input_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tovrane::script
