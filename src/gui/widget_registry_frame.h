// The menu widget registry's part of every frame: it advances (input, hover, advancing objects)
// and later draws, after which its frame stamp moves on.
#pragma once

namespace tovrane::gui {

void AdvanceWidgetRegistry(double seconds);
// Draws the widgets and advances the registry's frame stamp.
void DrawWidgetRegistry();

}  // namespace tovrane::gui
