// The top-level menus' listeners: other subsystems hear when the first top-level menu opens and
// when the last one closes (and whether the screen below is being replaced). Main thread only.
#pragma once

namespace tovrane {

// (opened, final, user): final is true when the menus close because the scene below them is
// being replaced (a load, the return to the title, the end of the program).
using toplevel_listener_t = void (*)(bool opened, bool final, void* user);

// Appends the pair at the back.
void add_toplevel_listener(toplevel_listener_t listener, void* user);
// Removes the first equal pair; whether one was found.
bool remove_toplevel_listener(toplevel_listener_t listener, void* user);
// Calls every listener once: front to back when opened, back to front when closed. Listeners
// added or removed by a listener during the walk are taken into account, and still no
// listener is called twice for one notice.
void notify_toplevel_listeners(bool opened, bool final);

}  // namespace tovrane
