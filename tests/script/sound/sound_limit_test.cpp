// The sound lookup by name and the volume limit, read back from the sound buffers.
#include "script/sound/sound_limit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/sound_device.h"

namespace {

using tovrane::DSSound;
using tovrane::script::DSSound_Find;
using tovrane::script::DSSound_SetVolumeLimit;
using tovrane::script::DSSound_VolumeLimit;

// Checks how sounds are found by name and how one limit caps the volume of live sounds. Make
// creates named buffers on a test device, and the tests change the limit or a sound's own level
// and read the outcome from the DirectSound buffer itself. The limit belongs to the device while
// there is one and is held as pending otherwise, so the fixture resets the pending value around
// each test.
LONG BufferVolume(const DSSound* sound) {
  // DirectSound volumes run from -10000 to 0, so 1 can't be mistaken for a level that was read.
  LONG volume = 1;
  EXPECT_EQ(sound->buffer()->GetVolume(&volume), DS_OK);
  return volume;
}

class SoundLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::script::test::ResetPendingVolumeLimit();
    device_ = std::make_unique<test_support::SoundDevice>();
    ASSERT_EQ(device_->result(), DS_OK);
  }
  void TearDown() override {
    // The sounds are released while their device still exists; the device goes after them.
    for (DSSound* sound : sounds_) sound->Release();
    device_.reset();
    tovrane::script::test::ResetPendingVolumeLimit();
  }

  DSSound* Make(const char16_t* name) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    // The sizes have to agree: 1 channel x 16 bits / 8 = 2 bytes a frame, and 22050 x 2 = 44100
    // bytes a second.
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    DSSound* sound = nullptr;
    EXPECT_EQ(tovrane::DirectSound::Get()->CreateBuffer(&sound, 0, &format, nullptr, 4410), DS_OK);
    if (name) sound->SetName(name);
    // The fixture keeps the creating reference, so a test must not release the sound it gets.
    sounds_.push_back(sound);
    return sound;
  }

  std::unique_ptr<test_support::SoundDevice> device_;
  std::vector<DSSound*> sounds_;
};

TEST_F(SoundLimitTest, FindTakesTheNewestOfANameAndMindsCase) {
  Make(u"bell");
  DSSound* const newer = Make(u"bell");
  Make(u"other");
  EXPECT_EQ(DSSound_Find(u"bell"), newer);
  EXPECT_EQ(DSSound_Find(u"Bell"), nullptr);
  EXPECT_EQ(DSSound_Find(u"missing"), nullptr);
  // Finding a sound adds no reference, so the caller has none to give back.
  EXPECT_EQ(newer->references(), 1);
}

TEST_F(SoundLimitTest, TheLimitSilencesAndRestoresEveryLiveSound) {
  DSSound* const loud = Make(u"a");
  DSSound* const soft = Make(u"b");
  loud->SetVolume(0);
  soft->SetVolume(-600);
  EXPECT_EQ(BufferVolume(soft), -600);
  // A buffer gets the lower of its own level and the limit, in hundredths of a decibel. The sound
  // keeps its -600 meanwhile, so a limit of 0 brings it back.
  DSSound_SetVolumeLimit(-10000);
  EXPECT_EQ(DSSound_VolumeLimit(), -10000);
  EXPECT_EQ(BufferVolume(loud), -10000);
  EXPECT_EQ(BufferVolume(soft), -10000);
  DSSound_SetVolumeLimit(0);
  EXPECT_EQ(BufferVolume(loud), 0);
  EXPECT_EQ(BufferVolume(soft), -600);
}

TEST_F(SoundLimitTest, ASoundMadeUnderTheLimitStaysSilentUntilItsLevelIsSet) {
  // The limit in force becomes the new sound's own level. Lifting it raises the cap to 0 but
  // leaves that level at -10000, until SetVolume sets -200.
  DSSound_SetVolumeLimit(-10000);
  DSSound* const late = Make(u"late");
  EXPECT_EQ(BufferVolume(late), -10000);
  DSSound_SetVolumeLimit(0);
  EXPECT_EQ(late->cap(), 0);
  EXPECT_EQ(BufferVolume(late), -10000);  // its own maximum did not change
  late->SetVolume(-200);
  EXPECT_EQ(BufferVolume(late), -200);
}

TEST_F(SoundLimitTest, WithoutADeviceTheLimitIsOnlyPending) {
  device_.reset();
  EXPECT_EQ(DSSound_Find(u"a"), nullptr);
  DSSound_SetVolumeLimit(-10000);
  EXPECT_EQ(DSSound_VolumeLimit(), -10000);
  device_ = std::make_unique<test_support::SoundDevice>();
  ASSERT_EQ(device_->result(), DS_OK);
  // A new device answers with its own limit of 0, not with the -10000 set while there was none.
  EXPECT_EQ(DSSound_VolumeLimit(), 0);
}

}  // namespace
