// The process of an entered script: one stands on the process stack for every frame of the
// script stack (the protocol's event handler creates and releases them). Its advance is the story
// scene's frame (scene/frame/scene_frame.h), which runs at most one step of the script stack; its
// draw is the story scene's (scene/draw/story_draw.h); its window messages are the links' input
// (scene/links/links.h). All three are defined there.
#pragma once

#include <string>

#include "app/process/process.h"

namespace tovrane::script {

class CScriptProcess : public CProcess {
 public:
  static constexpr const char* kName = "Script";

  CScriptProcess();
  ~CScriptProcess() override;

  int advance(double seconds) override;
  int draw() override;
  int message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  // `_SetCancelLabel`'s label (empty: no cancel input is watched) and whether a cancel input came.
  std::string cancel_label;
  bool cancel_input = false;
};

}  // namespace tovrane::script
