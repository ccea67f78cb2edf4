// The widget registry's per-frame calls.
#include "gui/widget_registry_frame.h"

#include "gui/menu2/widgets/widgets.h"

namespace tovrane::gui {

// Forwards the frame's two halves to the single CWidgets instance; the stamp moves on only once
// drawing has returned.
void AdvanceWidgetRegistry(const double seconds) { menu2::CWidgets::instance().Advance(seconds); }

void DrawWidgetRegistry() {
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  registry.Draw();
  registry.NextFrameStamp();
}

}  // namespace tovrane::gui
