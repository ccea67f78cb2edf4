// The system menu's open/close listeners: scenes hear when the system menu opens or closes.
#pragma once

namespace tovrane {

using system_menu_listener_t = void (*)(void* user, bool opening);

// Appends the pair; true.
bool add_system_menu_listener(system_menu_listener_t listener, void* user);
// Removes the first equal pair; whether one was found.
bool remove_system_menu_listener(system_menu_listener_t listener, void* user);
// Calls every listener once with its user value and the opening flag (the system menu's).
void notify_system_menu_listeners(bool opening);

}  // namespace tovrane
