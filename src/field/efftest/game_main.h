// dunsoke::CGameMain, the base of a scene main that a process owns and forwards its work to, and
// dunsoke::CGameProc, the process that owns one scene main of a kind. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/process/process.h"
#include "field/input/view_input.h"

namespace tovrane::dunsoke {

class CGameMain {
 public:
  explicit CGameMain(std::string scene_name) : name(std::move(scene_name)) {}
  virtual ~CGameMain() = default;
  CGameMain(const CGameMain&) = delete;
  CGameMain& operator=(const CGameMain&) = delete;

  virtual void Begin() {}
  virtual void Update(double frame_time) = 0;
  virtual void Draw() = 0;
  virtual int OnMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }
  virtual void Prepare() {}
  virtual void OnActivate() {}
  virtual void OnIdle() {}

  const std::string name;
  MouseOrbitState orbit;
};

// A process named like its scene main, forwarding advance, messages and idle time to it; the
// process-wide slot that refers to it is cleared when it ends.
template <class Main>
class CGameProc final : public CProcess {
 public:
  CGameProc(const char* name, CGameProc** slot) : CProcess(name), main(std::make_shared<Main>(name)), slot_(slot) {}
  ~CGameProc() override {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
    main.reset();
  }

  int advance(const double seconds) override {
    if (main) {
      main->Prepare();
      main->Update(seconds);
    }
    return 1;
  }
  int draw() override;
  int message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!main) return 1;
    main->Prepare();
    if (message == 6 && (wParam & 0xFFFF) != 0) main->OnActivate();  // WM_ACTIVATE, not inactive
    return main->OnMessage(window, message, wParam, lParam);
  }
  void hook() override {
    if (main) main->OnIdle();
  }

  std::shared_ptr<Main> main;

 private:
  CGameProc** slot_;
};

// Draws what lies behind a scene on top: the lowest drawn process other than "Script" and
// "SystemMenu" (and one more above it, drawn first), else the lowest "Script".
void DrawBehindScene(CProcess& self);

template <class Main>
int CGameProc<Main>::draw() {
  if (IsTopProcess(name.c_str())) DrawBehindScene(*this);
  if (main) {
    main->Prepare();
    main->Draw();
  }
  return 1;
}

}  // namespace tovrane::dunsoke
