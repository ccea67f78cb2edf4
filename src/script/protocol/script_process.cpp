// The script process: made and released with the frames of the script stack. Its advance, draw
// and window messages are the story scene's (defined in scene/frame/scene_frame.cpp,
// scene/draw/story_draw.cpp and scene/links/link_input.cpp).
#include "script/protocol/script_process.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

}  // namespace tovrane::script
