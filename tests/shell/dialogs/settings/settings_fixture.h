// The settings dialog over the real main window, in the player's language (the shipped English
// document, the tests' dialog face), with a sound device mixed by hand, the music window, and a
// program folder of its own holding the sound samples the pages play.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "device/sound/direct_sound.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/registry.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "tlib/sys/registry_settings.h"
#include "shell/shell_fixture.h"
#include "support/temp_home.h"

namespace shell_test {

// The amplitude of the samples' square waves.
inline constexpr std::int16_t kSampleAmplitude = 6000;

class SettingsTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A menu command (41050, 41051) or an accelerator key (F7 to F11) at the main window; the
  // dialog runs (scripted) before it returns.
  void Command(UINT command);
  void Accelerator(UINT vk);
  // The settings-changed messages waiting for the main window (taken out).
  int TakeSettingsChanged();
  // "backvoice.pak" beside the program, for the page's next look.
  void PutBackVoiceArchive();
  // A sound file of the program folder ("voice\\Lq00017.wav", "sound\\se076.wav").
  void WriteSample(const std::string& relative);

  // A control anywhere in the dialog (inside its page too), and the page shown now.
  static HWND Item(HWND dialog, int id);
  static HWND PageOf(HWND dialog);
  static std::u16string Text(HWND window);
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Item(dialog, id)) != FALSE; }
  // A step that selects the whole text of a field, so that what is typed next replaces it.
  static platform::test::DialogStep SelectAll(int id);
  // The live sounds of a kind, under the sound lock.
  static std::vector<tovrane::DSSound*> SoundsOfKind(int kind);
  // The first sample value of a sound's buffer.
  static std::int16_t FirstSample(tovrane::DSSound* sound);
  // A registry DWORD of a section, or nothing.
  static std::optional<std::uint32_t> Stored(const WCHAR* section, const WCHAR* name);

  std::optional<nlohmann::json> document_;
  test_support::TempDir program_;
  HWND music_ = nullptr;
};

}  // namespace shell_test
