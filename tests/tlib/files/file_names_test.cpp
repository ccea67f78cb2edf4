// File names by kind: the two tables, the language marker, fallback kinds, base folders and
// the errors of the builders.
#include <functional>

#include "platform/files/folders.h"
#include "support/program_folder.h"
#include "tlib/sys/log.h"

namespace {

using FilesTest = test_support::ProgramFolderTest;

// Checks the builders that turn a kind number and its arguments into a path, over one table rooted
// in the program folder and one rooted in the user and temporary folders. The parameterised cases
// make their loose files first, then build, since some kinds pick an extension by what exists. The
// remaining tests cover archive entries, base folders, failing calls, the log path and the
// widening of narrow names.
const std::u16string kNameMarker = LanguageMarker;

struct NameCase {
  const char* name;
  std::vector<std::string> loose;  // files made first
  // A function rather than a ready string, so that the builder runs in the test body, after the
  // fixture and the loose files exist.
  std::function<LPCWSTR()> build;
  std::u16string expected;         // after the program folder
};

class ResourceNames : public FilesTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ResourceNames, BuildTheirPath) {
  for (const std::string& file : GetParam().loose) WriteLoose(file, "x");
  // Copying the returned pointer into a string compares the characters, not the addresses.
  EXPECT_EQ(std::u16string(GetParam().build()), ProgramW() + GetParam().expected);
}

// Kind 8 with "bgm" gives bgm.ogg while that file exists and bgm.wav otherwise. Kind 17 finds its
// png in lang_ja-JP, yet the path returned still holds the marker, not that folder. Track 7 is
// padded to two digits, as bgm07a.wav.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ResourceNames,
    ::testing::Values(
        NameCase{"SoundKeepsOggWhenItExists", {"sound/bgm.ogg"}, [] { return CreateFileName(ResourceFileNames, 8, u"bgm"); },
                 u"sound\\bgm.ogg"},
        NameCase{"SoundFallsBackToWav", {}, [] { return CreateFileName(ResourceFileNames, 8, u"bgm"); }, u"sound\\bgm.wav"},
        NameCase{"PictureWithALanguageVariantKeepsPng", {"lang_ja-JP/bmp/icon.png"},
                 [] { return CreateFileName(ResourceFileNames, 17, u"icon"); }, kNameMarker + u"bmp\\icon.png"},
        NameCase{"PictureFallsBackToJpg", {}, [] { return CreateFileName(ResourceFileNames, 17, u"icon"); },
                 kNameMarker + u"bmp\\icon.jpg"},
        NameCase{"GivenExtensionIsKept", {}, [] { return CreateFileName(ResourceFileNames, 17, u"icon.jpg"); },
                 kNameMarker + u"bmp\\icon.jpg"},
        NameCase{"DocumentsHaveTheirPrefixBeforeTheMarker", {},
                 [] { return CreateFileName(ResourceFileNames, 3, u"manual.pdf"); }, u"doc\\" + kNameMarker + u"manual.pdf"},
        NameCase{"MusicNumbersItsTrack", {}, [] { return CreateFileName(ResourceFileNames, 1, 7); }, u"music\\bgm07a.wav"},
        NameCase{"ShaderFallsBackToItsSource", {}, [] { return CreateFileName(ResourceFileNames, 12, u"blur"); },
                 u"shader\\blur.fx"},
        NameCase{"PlainKindIsTheName", {}, [] { return CreateFileName(ResourceFileNames, 0, u"*.pak"); }, u"*.pak"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, FallbackSeesArchiveEntries) {
  test_support::PakWriter writer;
  writer.Add("voice\\hello.ogg", "ogg");
  ASSERT_TRUE(Mount(writer));
  // No loose hello.ogg exists, so the mounted archive alone decides for ogg; "bye" is in neither
  // place and falls back to wav.
  EXPECT_EQ(std::u16string(CreateFileName(ResourceFileNames, 10, u"hello")), ProgramW() + kNameMarker + u"voice\\hello.ogg");
  EXPECT_EQ(std::u16string(CreateFileName(ResourceFileNames, 10, u"bye")), ProgramW() + kNameMarker + u"voice\\bye.wav");
}

TEST_F(FilesTest, UserKindsUseTheirBaseFolders) {
  const std::u16string user = Wide(home_.documents().string()) + u"\\HalvicorWorks\\zerin_1\\";
  EXPECT_EQ(std::u16string(CreateUserFileName(UserFileNames, 1, 3)), user + u"save\\save003.dat");
  EXPECT_EQ(std::u16string(CreateUserFileName(UserFileNames, 3, u"a", u"b")), platform::TempFolder() + u"a\\b.tmp");
  // Replaces the folder part below the documents folder, so number 12 of kind 2 lands in
  // Other\game\save.
  SetSaveSourceFolder(u"Other\\game");
  EXPECT_EQ(std::u16string(CreateUserFileName(UserFileNames, 2, 12)),
            Wide(home_.documents().string()) + u"\\Other\\game\\save\\save012.dat");
}

TEST_F(FilesTest, UnknownKindsAreEmptyAndSilent) {
  EXPECT_EQ(std::u16string(CreateFileName(ResourceFileNames, 99, u"x")), u"");
  WCHAR out[64] = u"junk";
  EXPECT_EQ(CreateFileNameTo(out, 64, ResourceFileNames, 99, u"x"), FileKindNotFound);
  // A negative kind is refused with the same code as one past the table's end.
  EXPECT_EQ(CreateUserFileNameTo(out, 64, UserFileNames, -3, u"x"), FileKindNotFound);
  EXPECT_EQ(Log().find(u"CreateFileName"), std::u16string::npos);
}

TEST_F(FilesTest, APathThatDoesNotFitIsEmptiedAndLogged) {
  // The old text proves that a failed build clears the buffer instead of leaving a stale or cut
  // path.
  WCHAR out[8] = u"junk";
  EXPECT_EQ(CreateFileNameTo(out, 8, ResourceFileNames, 4, u"name"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out[0], 0);
  EXPECT_NE(Log().find(u"error: CreateFileName: 8007007a"), std::u16string::npos);
  EXPECT_EQ(CreateFileNameTo(nullptr, 8, ResourceFileNames, 4, u"name"), E_INVALIDARG);
  EXPECT_EQ(CreateFileNameTo(out, 0, ResourceFileNames, 4, u"name"), STRSAFE_E_INSUFFICIENT_BUFFER);
  // The form that returns a pointer has no error code, so a name too long for it comes back empty
  // rather than truncated.
  const std::u16string long_name(400, u'n');
  EXPECT_EQ(std::u16string(CreateFileName(ResourceFileNames, 0, long_name.c_str())), u"");
}

TEST_F(FilesTest, LogPathIsTheProductLogInTheUserFolder) {
  // Emptied first so that a path left by an earlier test cannot satisfy the check, and again below
  // because this path points into this test's own home folder.
  LogPathBuffer()[0] = 0;
  EXPECT_EQ(std::u16string(GetLogFilePath()),
            Wide(home_.documents().string()) + u"\\HalvicorWorks\\zerin_1\\zerin_1.log");
  LogPathBuffer()[0] = 0;
}

TEST_F(FilesTest, NarrowNamesBecomeWideArguments) {
  WCHAR scratch[514];
  EXPECT_EQ(std::u16string(MultiByteToWideFixed(65001, scratch, "_variable.esc")), u"_variable.esc");
  // 65001 is the UTF-8 code page: the five bytes become four characters, C3 A9 joining into
  // U+00E9.
  EXPECT_EQ(std::u16string(MultiByteToWideAlloc(65001, "caf\xC3\xA9")), u"caf\u00E9");
}

}  // namespace
