// The script process: the story scene's frame and draw.
#include "script/protocol/script_process.h"

#include "script/scene/frame/scene_frame.h"
#include "script/scene/draw/story_draw.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

int CScriptProcess::advance(const double seconds) { return scene_frame_advance(*this, seconds); }

int CScriptProcess::draw() { return story_scene_draw(); }

}  // namespace tovrane::script
