// Whole-file decoding: no byte limit, with or without a sample block.
#include "core/sound/decode_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/sound/sound_decode.h"
#include "support/temp_home.h"

namespace {

// Builds a 16-bit mono wave file in memory, writes it to a temporary folder and decodes it by
// path. The decoder is asked first for the size and format alone, then for the samples too, which
// must equal the bytes put in. The RIFF size stays 0; the data length is appended low byte first,
// so 300000 becomes E0 93 04 00.
std::vector<std::uint8_t> Wave(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                   16,  0,   0,   0,   1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0,
                                   2,   0,   16,  0,   'd', 'a', 't', 'a'};
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(DecodeSound, DeliversTheWholeSoundWithoutALimit) {
  test_support::TempDir dir;
  std::vector<std::uint8_t> data(300000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const auto file = Wave(data);
  const std::string path = (dir.path() / "long.wav").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before decoding opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  const std::u16string wide(path.begin(), path.end());

  WAVEFORMATEX format{};
  EXPECT_EQ(tovrane::sound::decode_sound(wide.c_str(), nullptr, &format, 1.0f), 300000u);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  // The decoder allocates the block and the caller gives it back through FreeSoundSamples, after
  // the comparison has copied it.
  BYTE* samples = nullptr;
  ASSERT_EQ(tovrane::sound::decode_sound(wide.c_str(), &samples, &format, 1.0f), 300000u);
  ASSERT_NE(samples, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(samples, samples + data.size()), data);
  tovrane::FreeSoundSamples(samples);
  EXPECT_EQ(tovrane::sound::decode_sound(u"/nonexistent/none.wav", nullptr, &format, 1.0f), 0u);
}

}  // namespace
