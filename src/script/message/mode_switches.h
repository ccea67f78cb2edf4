// The story's auto and skip switches: the skip command, the button bar, `_SetSystemFlag`, pad
// button 3 and the main window's menu all turn them through here, and the page cursor follows.
// Main thread only.
#pragma once

namespace tovrane::script {

// Skip on or off (off while the page is unread and unread skipping is off, or while a menu is
// busy); auto goes off; the indicator follows.
void scene_toggle_skip();
// Auto on or off (off while a menu is busy); skip goes off; an open backlog closes as auto starts.
void scene_toggle_auto();
// Auto off with its wait put back: the page waits for the reader again and a running auto wait
// is dropped. Nothing when auto is already off.
void scene_auto_off();
// Skip off, requested and in effect, unless the reader keeps it through choices
// ("MsgSkipLowCancel"): a choice opening and the curtain stop it.
void skip_off_unless_held();

// Skip requested (`MsgSkipMode`) or in effect (`MsgSkipFlag`); auto mode on.
bool skip_requested();
bool skip_in_effect();
bool auto_mode_on();

}  // namespace tovrane::script
