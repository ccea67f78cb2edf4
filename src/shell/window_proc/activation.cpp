// Activation changes of the main window (0x412): the screen, the active and pause flags, the
// crash marker's background flag, music and looping sounds, and the input devices.
#include <algorithm>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/input/input_state.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "platform/windows/windows.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"

namespace tovrane::shell {
namespace {

// Looping sounds stopped by a pause, played again when it ends.
std::vector<DSSound*>& StoppedLoops() {
  static std::vector<DSSound*> sounds;
  return sounds;
}

void FollowPauseWithSounds(bool paused) {
  MusicPause(paused ? TRUE : FALSE);
  DirectSound* sound = DirectSound::Get();
  std::vector<DSSound*>& stopped = StoppedLoops();
  if (sound) {
    scoped_sound_lock lock;
    if (paused) {
      for (DSSound* s : sound->sounds()) {
        if ((s->GetStatus() & DSBSTATUS_LOOPING) == 0) continue;
        s->Stop();
        if (std::find(stopped.begin(), stopped.end(), s) == stopped.end()) stopped.push_back(s);
      }
    } else {
      for (DSSound* s : stopped)
        if (sound->Lists(s)) s->Play(DSBPLAY_LOOPING);
      stopped.clear();
    }
  } else {
    stopped.clear();
  }
  GetWindowEnvironment().stop_voices(paused);
}

void WriteSafetyPause(int value) {
  Settings().SafetyPause = value;
  WriteSetting(*FindSetting(u"SafetyPause"), value);
}

}  // namespace

void OnActivation(HWND window, bool activate) {
  if (!GetD3DApplication()) return;
  ShellStateRecord& s = ShellState();
  const WindowEnvironment& environment = GetWindowEnvironment();
  const bool disguised = environment.disguise_active();
  // 1. Full screen: back from the taskbar, or down to it (or the disguise's own way).
  if (!s.windowed && !WindowProc().closing) {
    if (activate) {
      if (IsIconic(window)) ShowWindow(window, SW_SHOW);
    } else {
      ShowWindow(window, environment.disguise_show_command(SW_SHOWMINIMIZED));
    }
  }
  // 2 to 4. The flags.
  if (activate) {
    s.active = 1;
  } else if (!(s.windowed && Settings().PauseInactive == 0 && !IsIconic(window))) {
    s.active = 0;
  }
  WriteSafetyPause(!activate && s.active ? 1 : 0);
  if (!s.active) {
    s.pause = 1;
  } else if (!disguised) {
    s.pause = 0;
  }
  // 5. Music, looping sounds and voices follow the pause.
  FollowPauseWithSounds(s.pause != 0);
  // 6. The input devices.
  if (DIApplication* input = DIApplication::Instance()) {
    input->SetAcquire(7, activate);
    if (activate) RefreshInputState();
  }
}

}  // namespace tovrane::shell
