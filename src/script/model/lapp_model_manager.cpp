// The model manager, the model timer, the view set-up, the debug printers and the file reader.
#include "script/model/lapp_model_manager.h"

#include <cmath>
#include <cstdarg>

#include "device/d3d/d3d_application.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/kernel/local_memory.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_texture_manager.h"
#include "script/model/lapp_view.h"
#include "script/model/runtime/framework.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialisation.
std::unique_ptr<LAppModelTimer>& timer_slot() {
  static std::unique_ptr<LAppModelTimer> timer;
  return timer;
}

std::unique_ptr<LAppModelManager>& manager_slot() {
  static std::unique_ptr<LAppModelManager> manager;
  return manager;
}

// Written by UpdateAllModels just before it steps the models, and kept unchanged until the next
// step that runs.
double g_model_step = 0.0;

// The printers' buffer holds 65,535 characters; the text keeps room for CR LF and the end.
constexpr std::size_t kLongestPrintedText = 65531;

}  // namespace

LAppModelTimer* model_timer() { return timer_slot().get(); }
// Calling this again replaces the timer, so pointers from an earlier model_timer call must not be
// kept.
void create_model_timer() { timer_slot() = std::make_unique<LAppModelTimer>(); }
void release_model_timer() { timer_slot().reset(); }
double model_step() { return g_model_step; }

LAppModelManager* LAppModelManager::GetInstance() {
  // The constructor is private, which rules out std::make_unique. A call after ReleaseInstance
  // makes a new manager; HasInstance asks without making one.
  if (!manager_slot()) manager_slot().reset(new LAppModelManager());
  return manager_slot().get();
}

bool LAppModelManager::HasInstance() { return manager_slot() != nullptr; }

void LAppModelManager::ReleaseInstance() { manager_slot().reset(); }

// Live models first join the release list, so one loop deletes everything, newest entry first and
// without regard to the frames left. The runtime is disposed only once no model remains.
LAppModelManager::~LAppModelManager() {
  ScheduleReleaseAll();
  for (auto it = release_list_.rbegin(); it != release_list_.rend(); ++it) delete it->model;
  release_list_.clear();
  charmodel::dispose();
}

void LAppModelManager::UpdateAllModels(double frame_time) {
  LAppModelTimer* timer = model_timer();
  if (!timer || frame_time == 0.0) return;
  timer->accumulated += frame_time * timer->speed;
  // Short frames add up instead of being lost. At speed 1, two frames of 0.0015 s give nothing on
  // the first call and one step of 0.003 s on the second.
  if (timer->accumulated < kShortestModelStep) return;
  g_model_step = timer->accumulated;
  // UpdateFrame must not add or remove models here, because changing models_ would invalidate the
  // loop's iterators.
  for (LAppModel* model : models_)
    if (model->initialized() && !model->updating()) model->UpdateFrame();
  timer->accumulated = 0.0;
}

void LAppModelManager::ScheduleReleaseAll() {
  for (LAppModel* model : models_) {
    model->release_mark = true;
    // With 2 frames left, the first tick lowers the count to 1 and the second deletes the model.
    // Until then the mark keeps DrawFrame from drawing it.
    release_list_.push_back({model, 2});
  }
  models_.clear();
}

void LAppModelManager::TickReleaseList() {
  for (auto it = release_list_.begin(); it != release_list_.end();) {
    if (--it->frames_left < 1) {
      delete it->model;
      // erase returns the following entry, so the iterator advances only in the other branch.
      it = release_list_.erase(it);
    } else {
      ++it;
    }
  }
}

void LAppModelManager::ReleaseDeviceObjects() {
  for (LAppModel* model : models_) model->ReleaseDeviceObjects();
  charmodel::Renderer::drop_device_objects();
}

void StartModelRuntime(float width, float height) {
  create_model_timer();
  LAppAllocator& allocator = GetLAppAllocator();
  // Viewport and screen are the same here, so the view spans -1 to 1 across. The view is set up
  // before the runtime starts.
  InitializeModelView(width, height, width, height);
  charmodel::start_up(&allocator, allocator.options);
  // The renderer and the composing sprite draw on the application's device, when it has one.
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device) charmodel::Renderer::set_up(device, 1);
  LAppModelManager::GetInstance();
  if (device) CreateViewSprite();
}

void ShutdownModelRuntime() {
  // Models go first, while the view, the textures and the renderer's device objects still exist.
  LAppModelManager::ReleaseInstance();
  ReleaseView(true);
  GetLAppTextureManager().ReleaseTextures();
  charmodel::Renderer::drop_device_objects();
  charmodel::dispose();
  release_model_timer();
  EndModelView();
}

void RestartModelRuntime() {
  // Without this test, GetInstance would create a manager for a runtime that is not running.
  if (!charmodel::is_started()) return;
  if (LAppModelTimer* timer = model_timer()) *timer = LAppModelTimer{};
  // The manager stays; its models are deleted by later calls of TickReleaseList.
  LAppModelManager::GetInstance()->ScheduleReleaseAll();
}

void InitializeModelView(float viewport_width, float viewport_height, float screen_width, float screen_height) {
  // A zero size leaves the whole view as it was, before any division by it.
  if (viewport_width == 0.0f || viewport_height == 0.0f) return;
  LAppView& view = *GetLAppAllocator().view;
  const float right = screen_width / viewport_width;
  // Both extents are divided by the viewport's width, which keeps units square: 1280 x 720 gives
  // right 1 and top 0.5625.
  const float top = screen_height / viewport_width;
  view.view_matrix.set_screen_rect(-right, right, -top, top);
  view.view_matrix.scale(1.0f, 1.0f);
  view.device_to_screen.load_identity();
  view.device_to_screen.translate_relative(-viewport_width / 2.0f, -viewport_height / 2.0f);
  const float span = std::fabs(right - -right);
  // Pixels to view units, with y turned upward: a span of 2 over 1280 pixels is 0.0015625 per
  // pixel.
  view.device_to_screen.scale_relative(span / viewport_width, -span / viewport_width);
  view.view_matrix.set_max_scale(4.0f);
  view.view_matrix.set_min_scale(0.5f);
  view.view_matrix.set_max_screen_rect(-2.0f, 2.0f, -2.0f, 2.0f);
  view.screen_width = screen_width;
  view.screen_height = screen_height;
}

void LAppPrintf(const char* pattern, ...) {
  if (!GetLogSwitch() || !pattern) return;
  va_list args;
  va_start(args, pattern);
  std::string text = platform::FormatV(pattern, args, CP_THREAD_ACP);
  va_end(args);
  // Cut before the line end is added, so even a shortened text ends in CR LF.
  if (text.size() > kLongestPrintedText) text.resize(kLongestPrintedText);
  text += "\r\n";
  LogTextA(text.c_str());
}

// The wide twin: the limit counts UTF-16 units, and no code page is involved.
void LAppPrintfW(const WCHAR* pattern, ...) {
  if (!GetLogSwitch() || !pattern) return;
  va_list args;
  va_start(args, pattern);
  std::u16string text = platform::FormatV(pattern, args);
  va_end(args);
  if (text.size() > kLongestPrintedText) text.resize(kLongestPrintedText);
  text += u"\r\n";
  WriteLog(text.c_str(), false);
}

// An empty file and a failed load both return an empty vector, so callers cannot tell them apart.
std::vector<std::uint8_t> ReadWholeModelFile(const std::u16string& path) {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(path.c_str(), &size, 0);
  if (!bytes) return {};
  std::vector<std::uint8_t> data(bytes, bytes + size);
  // The loader's block is local memory owned by this function; it is freed once its bytes are
  // copied.
  LocalFree(bytes);
  return data;
}

}  // namespace tovrane::script
