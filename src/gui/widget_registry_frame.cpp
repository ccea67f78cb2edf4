// The widget registry's per-frame calls; nothing until the registry exists.
#include "gui/widget_registry_frame.h"

namespace tovrane::gui {

void AdvanceWidgetRegistry(double) {}
void DrawWidgetRegistry() {}

}  // namespace tovrane::gui
