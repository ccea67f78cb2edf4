// The highlight of the scene's text links (none yet).
#include "script/scene/draw/link_highlight.h"

namespace tovrane::script {

void clear_link_highlight() {}

}  // namespace tovrane::script
