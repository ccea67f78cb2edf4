// The core's field scene filled by the field: maps, their render through RenderField with the
// owner's pass hook in the render-hook slot, the advance of every model, the global pass hook
// and the model-table hold. The shell installs it at start-up and removes it at shutdown.
#pragma once

namespace tovrane::field {

void InstallFieldScene();
void RemoveFieldScene();

}  // namespace tovrane::field
