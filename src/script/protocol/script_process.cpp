// The script process: made and released with the frames of the script stack. Its advance and draw
// are the story scene's (defined in scene/frame/scene_frame.cpp and scene/draw/story_draw.cpp).
#include "script/protocol/script_process.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

}  // namespace tovrane::script
