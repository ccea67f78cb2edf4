// The process-wide side of the character models: the manager that lists every live model,
// advances them with one throttled step and deletes released ones two scene frames later; the
// model timer whose speed the shell and the scene set; the view's set-up from the viewport; the
// debug printers and the whole-file reader the models load through. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane::script {

class LAppModel;

// Models advance at most once per this many seconds of scaled frame time.
inline constexpr double kShortestModelStep = 0.002;

// The model timer: the frame time not yet given to the models, and its speed.
struct LAppModelTimer {
  double accumulated = 0.0;
  double speed = 1.0;
};
// Null until the shell's start-up makes it.
LAppModelTimer* model_timer();
void create_model_timer();
void release_model_timer();

// The step of the last model update, in seconds.
double model_step();

class LAppModelManager {
 public:
  struct Released {
    LAppModel* model;
    std::int32_t frames_left;
  };

  // Made on the first request; null after ReleaseInstance.
  static LAppModelManager* GetInstance();
  static bool HasInstance();
  // Deletes the manager: every model is released and the runtime disposed.
  static void ReleaseInstance();
  ~LAppModelManager();

  // Advances every initialised model that is not loading by the accumulated frame time once it
  // reaches the shortest step.
  void UpdateAllModels(double frame_time);
  // Marks every listed model, moves it to the release list with 2 frames left and empties the
  // model list.
  void ScheduleReleaseAll();
  // One scene frame of the release list: a model whose frames fall below 1 is deleted.
  void TickReleaseList();
  // Before a device reset: every listed model's offscreen picture and renderer go, then what
  // the renderers hold of the device.
  void ReleaseDeviceObjects();

  void Add(LAppModel* model) { models_.push_back(model); }
  const std::vector<LAppModel*>& models() const { return models_; }
  const std::vector<Released>& release_list() const { return release_list_; }

 private:
  LAppModelManager() = default;
  std::vector<LAppModel*> models_;
  std::vector<Released> release_list_;
};

// The shell's start-up of the models: the timer, the allocator with its view set up for a
// back buffer of width x height, the runtime started with the allocator's options, the manager.
void StartModelRuntime(float width, float height);
// Its end at shut-down: every model, the manager, the runtime and the timer.
void ShutdownModelRuntime();

// The story reset's restart of a started model runtime: the timer starts again at speed 1 and
// every model is released.
void RestartModelRuntime();

// Sets the view's rectangle, device-to-screen matrix and limits from a viewport of vw x vh
// pixels for a screen of width x height.
void InitializeModelView(float viewport_width, float viewport_height, float screen_width, float screen_height);

// The debug printers: while the log switch is on, the formatted text (at most 65,531
// characters) with CR LF, in the thread's code page.
void LAppPrintf(const char* pattern, ...);
void LAppPrintfW(const WCHAR* pattern, ...);

// A whole file through the data-file loader; empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeModelFile(const std::u16string& path);

}  // namespace tovrane::script
