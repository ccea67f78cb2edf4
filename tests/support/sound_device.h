// The sound device for tests and benchmarks: the mixer in manual mode (nothing plays until
// the test mixes), a message-only window for the sound timers standing in for the main window,
// and the DirectSound object on it; all undone when the object goes. Header-only, so that the
// benchmarks can use it too.
#pragma once

#include "device/d3d/shell_globals.h"
#include "device/sound/direct_sound.h"
#include "platform/sound/dsound.h"
#include "platform/windows/windows.h"

namespace test_support {

class SoundDevice {
 public:
  SoundDevice() {
    platform::test::SetSoundMixingManual(true);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"SoundTimers";
    RegisterClassExW(&window_class);  // fails harmlessly when the class exists
    window_ = CreateWindowExW(0, u"SoundTimers", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    tovrane::ShellGlobals().MainWindow = window_;  // as the shell fills it before starting sound
    result_ = window_ ? tovrane::DirectSound::Initialize() : E_FAIL;
  }
  ~SoundDevice() {
    tovrane::DirectSound::Shutdown();
    tovrane::ShellGlobals().MainWindow = nullptr;
    DestroyWindow(window_);
    UnregisterClassW(u"SoundTimers", nullptr);
    platform::test::ResetThreadQueue();
    platform::test::SetSoundMixingManual(false);
  }
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // DS_OK when the DirectSound object started (needs SDL_AUDIODRIVER=dummy without a device).
  HRESULT result() const { return result_; }
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  HRESULT result_ = E_FAIL;
};

}  // namespace test_support
