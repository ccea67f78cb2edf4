// A moving link sprite refreshes the hover.
#include "script/scene/objects/link_hover.h"

#include "device/d3d/shell_globals.h"
#include "device/input/hover_refresh.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"

namespace tovrane::script {

// Asks the main window for a hover refresh when this sprite belongs to an object named in the link
// list; one request is enough, so the first match ends the search.
void refresh_link_hover(CSprite& sprite) {
  for (const LinkEntry& link : scene_state().link_list) {
    const SceneObject* object = find_object(link.name);
    if (object && object->sprite == &sprite) {
      post_hover_refresh(ShellGlobals().MainWindow);
      return;
    }
  }
}

}  // namespace tovrane::script
