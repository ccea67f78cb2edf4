// Sound files (WAVE, MP3 through the ACM, Ogg Vorbis): decoded whole with a gain, for the format
// alone, and up to a limit, as playback, the sound player and the music stream ask; the samples
// are summed.
#include "device/sound/sound_decode.h"
#include "device/sound/sound_io.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tovrane::SoundFileImage image{data, static_cast<DWORD>(size), static_cast<DWORD>(size)};
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD whole = tovrane::DecodeSoundImage(image, u"fuzz", &format, &samples, 0, 0.7f);
  if (samples) fuzz::Consume(samples, whole);
  tovrane::FreeSoundSamples(samples);
  fuzz::Consume(tovrane::DecodeSoundImage(image, u"fuzz", &format, nullptr, 0, 1.0f));
  samples = nullptr;
  const DWORD head = tovrane::DecodeSoundImage(image, u"fuzz", &format, &samples, 4096, 1.0f);
  if (samples) fuzz::Consume(samples, head);
  tovrane::FreeSoundSamples(samples);
  return 0;
}
