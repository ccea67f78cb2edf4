// The script process: the story scene's frame, draw and window messages.
#include "script/protocol/script_process.h"

#include "script/scene/frame/scene_frame.h"
#include "script/scene/draw/story_draw.h"
#include "script/scene/links/links.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

int CScriptProcess::advance(const double seconds) { return scene_frame_advance(*this, seconds); }

int CScriptProcess::draw() { return story_scene_draw(); }

int CScriptProcess::message(const HWND window, const UINT message, const WPARAM wparam, const LPARAM lparam) {
  return link_input_message(window, message, wparam, lparam);
}

}  // namespace tovrane::script
