// The shipped system sounds: every "seNNN" the program's code plays by name is found beside the
// built program through the sound-effect file kind and decodes to a short, audible sound.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/sound/decode_sound.h"
#include "device/sound/sound_decode.h"
#include "support/program_folder.h"
#include "tlib/files/file_names.h"

namespace {

// Every literal u"seNNN" in the program's sources.
std::set<std::string> SoundNamesInSources() {
  std::set<std::string> names;
  const std::filesystem::path sources = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "src";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (std::size_t at = text.find("u\"se"); at != std::string::npos; at = text.find("u\"se", at + 1)) {
      const std::string name = text.substr(at + 2, 6);
      const bool digits = name.size() == 6 && std::isdigit(static_cast<unsigned char>(name[2])) &&
                          std::isdigit(static_cast<unsigned char>(name[3])) &&
                          std::isdigit(static_cast<unsigned char>(name[4]));
      if (digits && name[5] == '"') names.insert(name.substr(0, 5));
    }
  }
  return names;
}

class ShippedSystemSounds : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    tovrane::files::test::SetProgramFolder(Wide(built.string()) + u"/");
  }
};

TEST_F(ShippedSystemSounds, EveryNamedSoundDecodesBesideTheProgram) {
  const std::set<std::string> names = SoundNamesInSources();
  // The menus' accept, cancel, refusal and cursor sounds at least.
  for (const char* name : {"se001", "se002", "se003", "se004"}) EXPECT_TRUE(names.count(name)) << name;
  for (const std::string& name : names) {
    const std::u16string wide(name.begin(), name.end());
    const LPCWSTR built = CreateFileName(ResourceFileNames, SoundFileKind, wide.c_str());
    ASSERT_NE(built, nullptr) << name;
    const std::u16string path = built;
    WAVEFORMATEX format{};
    BYTE* samples = nullptr;
    const DWORD bytes = tovrane::sound::decode_sound(path.c_str(), &samples, &format, 1.0f);
    ASSERT_GT(bytes, 0u) << name << " is not shipped or does not decode";
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM) << name;
    EXPECT_EQ(format.wBitsPerSample, 16) << name;
    ASSERT_GT(format.nAvgBytesPerSec, 0u) << name;
    // A system sound is over before the next key press.
    EXPECT_LT(static_cast<double>(bytes) / format.nAvgBytesPerSec, 1.0) << name;
    int loudest = 0;
    for (DWORD i = 0; i + 1 < bytes; i += 2)
      loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(samples[i] | (samples[i + 1] << 8)))));
    EXPECT_GT(loudest, 4096) << name << " is silent";
    tovrane::FreeSoundSamples(samples);
  }
}

}  // namespace
