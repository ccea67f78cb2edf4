// The settings dialog's fixture.
#include "shell/dialogs/settings/settings_fixture.h"

#include <fstream>

#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "device/sound/music_player.h"
#include "platform/dialogs/controls.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "platform/windows/menus.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "platform/windows/windows.h"
#include "script/sound/story_voices.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/main_window_proc.h"
#include "support/sound_fixtures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
namespace fs = std::filesystem;

// Builds the whole surrounding of a settings test and takes it down again: language document,
// program folder, main window, sound device and music window. Much of this is process-wide state,
// so TearDown puts back what SetUp replaced or the next test would inherit it. Command and
// Accelerator drive the dialog through the main window, while the static helpers find controls,
// sounds and registry values from inside or after a scripted run. The order in SetUp matters:
// folders and samples come before the window and the device, and manual mixing is on before the
// sound device is initialised.
void SettingsTest::SetUp() {
  ShellTest::SetUp();
  platform::SetDialogFontFace(u"DejaVu Sans");
  tovrane::shell::RegisterShellDialogs();
  platform::test::ClearDialogs();
  platform::test::ClearMessageBoxes();
  const fs::path shipped = fs::path(ZERIN_TEST_OUTPUT).parent_path();
  document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((shipped / "lang_en-US.bin").string()), u"lang_en-US");
  ASSERT_TRUE(document_.has_value());
  // Only a pointer is handed over, so document_ must stay alive and unmoved until TearDown
  // restores the document.
  INTERNATIONAL::test::OverrideUIDocument(&*document_);
  INTERNATIONAL::test::ResetTextTables();
  tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program_.path().string()) + u"/");
  tovrane::files::test::SetLanguageFolder(u"lang_en-US");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  tovrane::shell::test::ForgetBackVoiceArchive();
  WriteSample("voice/Lq00017.wav");
  WriteSample("sound/se076.wav");
  // A fatal failure inside the called function only leaves that function; this wrapper ends SetUp
  // as well.
  ASSERT_NO_FATAL_FAILURE(StartWindowAndDevice());
  platform::test::SetSoundMixingManual(true);
  ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
  music_ = tovrane::CreateMusicWindow();
  ASSERT_NE(music_, nullptr);
  tovrane::ComputeChannelLevels();
  tovrane::ReadVoiceSwitches();
}

// The music window goes before the sound device is shut down, and the language document is
// restored while document_ still exists.
void SettingsTest::TearDown() {
  tovrane::DestroyMusicWindow();
  tovrane::script::test::ResetVoiceState();
  tovrane::DirectSound::Shutdown();
  platform::test::SetSoundMixingManual(false);
  tovrane::Voices() = tovrane::VoiceSwitches{};
  tovrane::VolumeLevels() = tovrane::ChannelLevels{};
  tovrane::VoiceBoostFactor() = tovrane::kDefaultVoiceBoost;
  tovrane::shell::test::ForgetBackVoiceArchive();
  tovrane::files::test::SetProgramFolder(u"");
  tovrane::files::test::SetLanguageFolder(u"");
  INTERNATIONAL::test::RestoreUIDocument();
  INTERNATIONAL::test::ResetTextTables();
  platform::test::ClearDialogs();
  platform::test::ClearMessageBoxes();
  platform::SetDialogFontFace(u"");
  ShellTest::TearDown();
}

void SettingsTest::Command(UINT command) { SendMessageW(window_, WM_COMMAND, command, 0); }

// Hands a made-up key press to the accelerator table. TranslateAcceleratorW sends the resulting
// command instead of posting it, so the dialog has opened, run its script and closed by the time
// it returns.
void SettingsTest::Accelerator(UINT vk) {
  const HACCEL table = tovrane::shell::LoadMainAccelerators();
  MSG key{};
  key.hwnd = window_;
  key.message = WM_KEYDOWN;
  key.wParam = vk;
  key.lParam = 1;
  EXPECT_TRUE(TranslateAcceleratorW(window_, table, &key)) << "not an accelerator: " << vk;
  DestroyAcceleratorTable(table);
}

int SettingsTest::TakeSettingsChanged() {
  int count = 0;
  MSG msg;
  // The same message is both the lower and the upper bound of the filter, so other messages stay
  // in the queue.
  while (PeekMessageW(&msg, window_, tovrane::shell::kSettingsChangedMessage, tovrane::shell::kSettingsChangedMessage,
                      PM_REMOVE))
    ++count;
  return count;
}

void SettingsTest::PutBackVoiceArchive() {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // remembered lookup is dropped.
  std::ofstream(program_.path() / "backvoice.pak", std::ios::binary) << "PAK";
  tovrane::shell::test::ForgetBackVoiceArchive();
}

void SettingsTest::WriteSample(const std::string& relative) {
  std::vector<std::uint8_t> data;
  // The sign flips every 50 samples, so a period is 100 samples and 44100 / 100 gives 441 Hz.
  // Samples 0 to 49 are negative, which makes the first one -6000.
  for (int i = 0; i < 22050; ++i)  // half a second of a 441 Hz square wave, 16-bit mono
    test_support::PutLe16(data, static_cast<std::uint16_t>((i / 50) % 2 ? kSampleAmplitude : -kSampleAmplitude));
  const std::vector<std::uint8_t> file = test_support::MakeWave(1, 44100, 16, data);
  const fs::path path = program_.path() / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

HWND SettingsTest::Item(HWND dialog, int id) {
  // The dialog's own children win over those of the page; null comes back when neither has the id
  // or no page is shown.
  if (const HWND direct = GetDlgItem(dialog, id)) return direct;
  const HWND page = PageOf(dialog);
  return page ? GetDlgItem(page, id) : nullptr;
}

HWND SettingsTest::PageOf(HWND dialog) { return FindWindowExW(dialog, nullptr, WC_DIALOG, nullptr); }

std::u16string SettingsTest::Text(HWND window) {
  // Longer texts are cut to 255 characters and the terminator.
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

platform::test::DialogStep SettingsTest::SelectAll(int id) {
  return platform::test::Call([id](HWND dialog) {
    const HWND field = Item(dialog, id);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
  });
}

// The lock covers only the walk through the list. The returned pointers outlive it and are good
// only as long as the sounds themselves. Without a device the list is empty.
std::vector<tovrane::DSSound*> SettingsTest::SoundsOfKind(int kind) {
  std::vector<tovrane::DSSound*> found;
  const tovrane::scoped_sound_lock lock;
  if (tovrane::DirectSound* device = tovrane::DirectSound::Get())
    for (tovrane::DSSound* sound : device->sounds())
      if (sound->kind == kind) found.push_back(sound);
  return found;
}

// Locks just the two bytes of one 16-bit sample. A null sound, a missing buffer and a failed lock
// all give 0, the same as silence.
std::int16_t SettingsTest::FirstSample(tovrane::DSSound* sound) {
  void* audio = nullptr;
  DWORD bytes = 0;
  std::int16_t first = 0;
  if (sound && sound->buffer() &&
      SUCCEEDED(sound->buffer()->Lock(0, 2, &audio, &bytes, nullptr, nullptr, 0))) {
    std::memcpy(&first, audio, sizeof first);
    sound->buffer()->Unlock(audio, bytes, nullptr, 0);
  }
  return first;
}

std::optional<std::uint32_t> SettingsTest::Stored(const WCHAR* section, const WCHAR* name) {
  std::uint32_t value = 0;
  // Keeps a value that was never written apart from a stored 0.
  if (!RegReadValue(section, name, value)) return std::nullopt;
  return value;
}

}  // namespace shell_test
