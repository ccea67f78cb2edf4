// The sound page: mutes, typed and dragged volumes, the samples heard while a thumb is dragged,
// the voice boost, the page without back voices, its reset, and what is written when it goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/sound/music_player.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"

namespace shell_test {
namespace {
using namespace platform::test;
using tovrane::DSSound;
using tovrane::shell::kSettingsDialogId;

// The row controls: track bars, numbers and "%" of master, music, effects, voices, back voices.
constexpr int kTrackBars[] = {1232, 1236, 1240, 1244, 1252};
constexpr int kNumbers[] = {1233, 1237, 1241, 1245, 1254};
constexpr int kPercents[] = {1234, 1238, 1242, 1246, 1256};

class VolumePageTest : public SettingsTest {
 protected:
  // Opens the sound page with these steps (the dialog closes when they are done).
  void OpenWith(std::vector<DialogStep> steps) {
    ScriptDialog(kSettingsDialogId, std::move(steps));
    Accelerator(VK_F8);
    ASSERT_EQ(DialogCalls().size(), 1u) << "the dialog ran";
  }
  // Which rows can be used (track bar, number and "%" all enabled), master first.
  static std::vector<bool> UsableRows(HWND dialog) {
    std::vector<bool> usable;
    for (int i = 0; i < 5; ++i)
      usable.push_back(Enabled(dialog, kTrackBars[i]) && Enabled(dialog, kNumbers[i]) && Enabled(dialog, kPercents[i]));
    return usable;
  }
  // A tenth of a second of silence of a kind, looping as the game's own sounds would play.
  static DSSound* PlayingSound(int kind) {
    DSSound* sound = nullptr;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    const std::vector<std::int16_t> silence(2205);
    if (FAILED(tovrane::DirectSound::Get()->CreateBuffer(&sound, 0x80, &format, silence.data(), 4410))) return nullptr;
    sound->kind = kind;
    sound->Play(DSBPLAY_LOOPING);
    return sound;
  }
  // The looping samples of a kind playing now, with their volumes.
  static std::vector<LONG> LoopingVolumes(int kind) {
    std::vector<LONG> volumes;
    for (DSSound* sound : SoundsOfKind(kind))
      if (sound->GetStatus() & DSBSTATUS_LOOPING) volumes.push_back(sound->volume());
    return volumes;
  }
};

TEST_F(VolumePageTest, MutingMasterGreysEveryRowAndUnmutingEnablesTheUnmutedOnes) {
  tovrane::Settings().SoundMute = 1;
  std::vector<bool> before, muted, after;
  OpenWith({Call([&](HWND dialog) { before = UsableRows(dialog); }), Click(1231),
            Call([&](HWND dialog) { muted = UsableRows(dialog); }), Click(1231),
            Call([&](HWND dialog) { after = UsableRows(dialog); })});
  EXPECT_EQ(before, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(muted, (std::vector<bool>(5, false)));
  EXPECT_EQ(after, before);
  EXPECT_EQ(tovrane::Settings().MasterMute, 0);
}

TEST_F(VolumePageTest, TypingAVolumeAbove100Gives100AndTextThatIsNotANumberGivesWay) {
  std::u16string shown, replaced;
  OpenWith({SelectAll(1241), Type(1241, u"150"), Call([&](HWND dialog) { shown = Text(Item(dialog, 1241)); }),
            Call([&](HWND dialog) { SetWindowTextW(Item(dialog, 1241), u"x"); }),
            Call([&](HWND dialog) {  // the field tells the page as typing would
              SendMessageW(PageOf(dialog), WM_COMMAND, MAKEWPARAM(1241, EN_UPDATE), reinterpret_cast<LPARAM>(Item(dialog, 1241)));
              replaced = Text(Item(dialog, 1241));
            })});
  EXPECT_EQ(shown, u"100");
  EXPECT_EQ(replaced, u"100");
  EXPECT_EQ(tovrane::Settings().SoundVolume, 100);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 10000);
}

TEST_F(VolumePageTest, DraggingTheEffectsThumbPlaysTheirSampleLoopingAndTheReleaseStopsIt) {
  std::vector<LONG> at40, at70, released, paged;
  const auto level = [](int percent) { return static_cast<LONG>(tovrane::gain_to_volume(percent / 100.0) - 10000); };
  OpenWith({Scroll(1240, TB_THUMBTRACK, 40), Call([&](HWND) { at40 = LoopingVolumes(DSSound::kEffect); }),
            Scroll(1240, TB_THUMBTRACK, 70), Call([&](HWND) { at70 = LoopingVolumes(DSSound::kEffect); }),
            Scroll(1240, TB_THUMBPOSITION, 70), Call([&](HWND) { released = LoopingVolumes(DSSound::kEffect); }),
            Scroll(1240, TB_PAGEDOWN, 90), Call([&](HWND) { paged = LoopingVolumes(DSSound::kEffect); })});
  EXPECT_EQ(at40, std::vector<LONG>{level(40)});
  EXPECT_EQ(at70, std::vector<LONG>{level(70)}) << "the same sample follows the thumb";
  EXPECT_TRUE(released.empty());
  EXPECT_TRUE(paged.empty()) << "a click in the channel plays nothing";
  EXPECT_EQ(tovrane::Settings().SoundVolume, 90);
}

TEST_F(VolumePageTest, TheVoiceSampleIsMadeAgainWhenTheBoostChangesDuringADrag) {
  tovrane::VoiceBoostFactor() = 2.0f;
  std::int16_t boosted = 0, plain = 0;
  std::size_t voices_after = 1;
  OpenWith({Click(1247), Scroll(1244, TB_THUMBTRACK, 60), Call([&](HWND) {
              const auto voices = SoundsOfKind(DSSound::kVoice);
              if (voices.size() == 1) boosted = FirstSample(voices[0]);
            }),
            Click(1247), Scroll(1244, TB_THUMBTRACK, 55), Call([&](HWND) {
              const auto voices = SoundsOfKind(DSSound::kVoice);
              if (voices.size() == 1) plain = FirstSample(voices[0]);
            }),
            Scroll(1244, TB_THUMBPOSITION, 55), Call([&](HWND) { voices_after = SoundsOfKind(DSSound::kVoice).size(); })});
  EXPECT_EQ(boosted, -2 * kSampleAmplitude);
  EXPECT_EQ(plain, -kSampleAmplitude);
  EXPECT_EQ(voices_after, 0u);
  EXPECT_EQ(tovrane::Settings().VoicePower, 0);
}

TEST_F(VolumePageTest, DraggingBackVoicesLeavesAPlayingVoiceAtTheVoiceVolume) {
  PutBackVoiceArchive();
  DSSound* voice = PlayingSound(DSSound::kVoice);
  ASSERT_NE(voice, nullptr);
  const LONG voice_level = tovrane::VolumeLevels().voice - 10000;
  voice->SetVolume(voice_level);
  OpenWith({Scroll(1252, TB_THUMBTRACK, 20), Scroll(1252, TB_THUMBPOSITION, 20)});
  EXPECT_EQ(tovrane::Settings().BackVolume, 20);
  EXPECT_EQ(voice->volume(), voice_level);
  voice->Release();
}

TEST_F(VolumePageTest, WithoutBackVoicesTheirRowGoesAndTheRowsAboveSpreadDown) {
  struct Layout {
    std::vector<LONG> tops;
    bool back_visible = false;
  };
  const auto read = [](Layout& layout) {
    return Call([&layout](HWND dialog) {
      for (const int id : {1386, 1385, 1236, 1384, 1240, 1383, 1244, 1422, 1232}) {
        RECT rect{};
        GetWindowRect(Item(dialog, id), &rect);
        layout.tops.push_back(rect.top);
      }
      layout.back_visible = IsWindowVisible(Item(dialog, 1252)) && IsWindowVisible(Item(dialog, 1382));
    });
  };
  Layout with, without;
  PutBackVoiceArchive();
  OpenWith({read(with)});
  std::filesystem::remove(program_.path() / "backvoice.pak");
  tovrane::shell::test::ForgetBackVoiceArchive();
  platform::test::ClearDialogs();
  OpenWith({read(without)});
  EXPECT_TRUE(with.back_visible);
  EXPECT_FALSE(without.back_visible);
  ASSERT_EQ(with.tops.size(), 9u);
  const std::vector<LONG> moved{8, 16, 16, 32, 32, 48, 48, 0, 0};
  for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(without.tops[i] - with.tops[i], moved[i]) << "control " << i;
}

TEST_F(VolumePageTest, HalfMasterAndEffectsAt95GiveTheEffectsLevelOfTheirGain) {
  OpenWith({SelectAll(1233), Type(1233, u"50")});
  EXPECT_EQ(tovrane::Settings().MasterVolume, 50);
  EXPECT_EQ(tovrane::VolumeLevels().sound, tovrane::gain_to_volume(0.475));
  EXPECT_EQ(tovrane::VolumeLevels().music, 1750);
}

TEST_F(VolumePageTest, MusicAtZeroSilencesTheMusicWindow) {
  OpenWith({Select(1236, 0)});
  EXPECT_EQ(tovrane::Settings().MusicVolume, 0);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 0);
}

TEST_F(VolumePageTest, AnEffectAlreadyPlayingFollowsTheEffectsRow) {
  DSSound* effect = PlayingSound(DSSound::kEffect);
  ASSERT_NE(effect, nullptr);
  OpenWith({Scroll(1240, TB_PAGEUP, 30)});
  EXPECT_EQ(effect->volume(), tovrane::gain_to_volume(0.3) - 10000);
  effect->Release();
}

TEST_F(VolumePageTest, ClosingUnchangedWritesNothingNewAndKeepsWhatIsStored) {
  StoreDword(u"MusicVolume", 35);  // stored once at its default: it stays
  OpenWith({});
  for (const WCHAR* name : {u"MasterVolume", u"SoundVolume", u"VoiceVolume", u"BackVolume", u"MasterMute", u"SoundMute",
                            u"MusicMute", u"VoiceMute", u"BackMute", u"VoicePower"})
    EXPECT_FALSE(Stored(tovrane::kMainSection, name).has_value()) << std::string(name, name + std::char_traits<char16_t>::length(name));
  EXPECT_EQ(Stored(tovrane::kMainSection, u"MusicVolume"), 35u);
}

TEST_F(VolumePageTest, ResetAsksAndOnYesRestoresTheDefaultsAndForgetsTheStoredValues) {
  tovrane::Settings().MasterVolume = 40;
  tovrane::Settings().SoundMute = 1;
  tovrane::Settings().VoicePower = 1;
  tovrane::VoiceBoostFactor() = 3.0f;
  StoreDword(u"MasterVolume", 40);
  StoreDword(u"VoicePower", 1);
  ScriptMessageBox(IDNO);
  ScriptMessageBox(IDYES);
  std::vector<bool> usable;
  bool boost_shown = true;
  OpenWith({Click(1248), Call([](HWND) { EXPECT_EQ(tovrane::Settings().MasterVolume, 40) << "No keeps everything"; }),
            Click(1248), Call([&](HWND dialog) {
              usable = UsableRows(dialog);
              boost_shown = IsDlgButtonChecked(PageOf(dialog), 1247) == BST_CHECKED;
            })});
  ASSERT_EQ(MessageBoxCalls().size(), 2u);
  EXPECT_EQ(MessageBoxCalls()[0].type & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
  const tovrane::SettingsRecord& s = tovrane::Settings();
  EXPECT_EQ(std::vector<int>({s.MasterVolume, s.MusicVolume, s.SoundVolume, s.VoiceVolume, s.BackVolume}),
            std::vector<int>({100, 35, 95, 100, 100}));
  EXPECT_EQ(s.SoundMute, 0);
  EXPECT_EQ(s.VoicePower, 0);
  EXPECT_EQ(tovrane::VoiceBoostFactor(), 2.0f);
  EXPECT_EQ(usable, std::vector<bool>(5, true));
  EXPECT_FALSE(boost_shown);
  EXPECT_FALSE(Stored(tovrane::kMainSection, u"MasterVolume").has_value());
  EXPECT_FALSE(Stored(tovrane::kMainSection, u"VoicePower").has_value());
}

}  // namespace
}  // namespace shell_test
