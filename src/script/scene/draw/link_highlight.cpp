// The highlight of the scene's text links (none yet).
#include "script/message/scene_calls.h"

namespace tovrane::script {

void clear_link_highlight() {}

}  // namespace tovrane::script
