// The link hover seen from the object list: a sprite that moves while it is one of the scene's
// links asks the main window to work out hovering again. It sits with the objects because their
// runners move sprites; the links themselves (script/scene/links) sit above. Main thread only.
#pragma once

namespace tovrane::script {

class CSprite;

// A link's sprite moved: the main window gets a mouse move at the pointer, so the hover follows.
// A sprite that is no link's moves nothing.
void refresh_link_hover(CSprite& sprite);

}  // namespace tovrane::script
