// Resolving the language marker, finding files for scripts, and loading loose files and
// archive entries whole or as text.
#include <optional>
#include <regex>
#include <string_view>

#include "platform/files/files.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "support/program_folder.h"
#include "support/test_names.h"
#include "tlib/files/file_load.h"
#include "tlib/files/localized_path.h"

namespace {

using FilesTest = test_support::ProgramFolderTest;

// Stands for a language folder together with its backslash, so the file name follows it directly:
// "doc\" + kMarker + "manual.pdf".
const std::u16string kMarker = LanguageMarker;

// Loads through LoadDataFile and returns the bytes as a string, with marker texts for a null block
// and for a block whose four bytes after the data are not zero. A max_size of 0 sets no limit.
std::string Load(LPCWSTR path, DWORD max_size = 0, DWORD* size_out = nullptr) {
  DWORD size = 0;
  BYTE* block = LoadDataFile(path, &size, max_size);
  if (!block) return "<null>";
  std::string out(reinterpret_cast<char*>(block), size);
  const bool zero_tail = block[size] == 0 && block[size + 1] == 0 && block[size + 2] == 0 && block[size + 3] == 0;
  // The block belongs to the caller and is freed with LocalFree, so the copy and the check of the
  // tail come first.
  LocalFree(block);
  if (size_out) *size_out = size;
  return zero_tail ? out : "<no zero tail>";
}

// Removes the winning copy after each lookup, so the next in rank has to be found.
TEST_F(FilesTest, MarkerTriesCurrentThenNoneThenEnglish) {
  WriteLoose("doc/lang_ja-JP/manual.pdf", "ja");
  WriteLoose("doc/manual.pdf", "plain");
  WriteLoose("doc/lang_en-US/manual.pdf", "en");
  const std::u16string path = ProgramW() + u"doc\\" + kMarker + u"manual.pdf";
  LocalizeProbe probe;
  EXPECT_EQ(LocalizePath(path.c_str(), &probe).text(), ProgramW() + u"doc\\lang_ja-JP\\manual.pdf");
  EXPECT_EQ(probe.marker_present, 1);
  EXPECT_EQ(probe.found_while_probing, 1);
  std::filesystem::remove(program() / "doc/lang_ja-JP/manual.pdf");
  EXPECT_EQ(LocalizePath(path.c_str(), nullptr).text(), ProgramW() + u"doc\\manual.pdf");
  std::filesystem::remove(program() / "doc/manual.pdf");
  EXPECT_EQ(LocalizePath(path.c_str(), nullptr).text(), ProgramW() + u"doc\\lang_en-US\\manual.pdf");
  std::filesystem::remove(program() / "doc/lang_en-US/manual.pdf");
  // With no copy left the marker is simply removed, and found_while_probing tells this result from
  // the same path found on disk.
  EXPECT_EQ(LocalizePath(path.c_str(), &probe).text(), ProgramW() + u"doc\\manual.pdf");
  EXPECT_EQ(probe.found_while_probing, 0);
}

TEST_F(FilesTest, EnglishAsCurrentLanguageHasNoFallbackFolder) {
  tovrane::files::test::SetLanguageFolder(u"lang_en-US");
  // English is already the current language here, so there is no second folder to fall back to.
  EXPECT_EQ(tovrane::files::FallbackLanguageFolder(), u"");
  WriteLoose("lang_en-US/a.txt", "en");
  EXPECT_EQ(Load((ProgramW() + kMarker + u"a.txt").c_str()), "en");
}

TEST_F(FilesTest, PathsWithoutMarkerAreUnchanged) {
  LocalizeProbe probe;
  EXPECT_EQ(LocalizePath(u"data\\x.dat", &probe).text(), u"data\\x.dat");
  EXPECT_EQ(probe.marker_present, 0);
  EXPECT_TRUE(LocalizePath(nullptr, nullptr).is_null());
  std::u16string held = u"held\\path";
  // A null path gives a null result unless a held path is passed, which is then used in its place.
  EXPECT_EQ(LocalizePath(nullptr, nullptr, &held).text(), u"held\\path");
}

struct FindCase {
  const char* name;
  std::vector<std::string> loose;
  const char16_t* path;     // relative to the program folder
  // 0 when a file was found, 1 when none was; neither is an error code.
  HRESULT result;
  const char16_t* found;    // relative to the program folder
};
class FindLocalized : public FilesTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindLocalized, WritesThePathItFound) {
  for (const std::string& file : GetParam().loose) WriteLoose(file, "x");
  WCHAR out[1024];
  EXPECT_EQ(FindLocalizedFile(out, 1024, GetParam().path), GetParam().result);
  // The buffer is filled in both cases: after a result of 1 it holds the path asked for, below the
  // program folder.
  EXPECT_EQ(std::u16string(out), ProgramW() + GetParam().found);
}

// The first four cases give the search order: the language folder at the root, the one inside the
// first folder, the path itself, then English. A path that already names a language folder does
// not fall back to the plain file, and one with the marker is not resolved.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindLocalized,
    ::testing::Values(
        FindCase{"LanguageFolderFirst", {"lang_ja-JP/script/a.lua", "script/a.lua"}, u"script\\a.lua", 0,
                 u"lang_ja-JP\\script\\a.lua"},
        FindCase{"LanguageFolderInsideTheFirstFolder", {"script/lang_ja-JP/a.lua", "script/a.lua"}, u"script\\a.lua", 0,
                 u"script\\lang_ja-JP\\a.lua"},
        FindCase{"ThePathItself", {"script/a.lua", "lang_en-US/script/a.lua"}, u"script\\a.lua", 0, u"script\\a.lua"},
        FindCase{"EnglishLast", {"script/lang_en-US/a.lua"}, u"script\\a.lua", 0, u"script\\lang_en-US\\a.lua"},
        FindCase{"NothingFound", {}, u"script\\a.lua", 1, u"script\\a.lua"},
        FindCase{"AlreadyLanguageSpecific", {"script/a.lua"}, u"script\\lang_ja-JP\\a.lua", 1, u"script\\lang_ja-JP\\a.lua"},
        FindCase{"CarriesTheMarker", {"a.lua"}, u"@LOCALIZAE_POINT@|\\a.lua", 1, u"@LOCALIZAE_POINT@|\\a.lua"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, FindLocalizedFileChecksItsArguments) {
  WCHAR out[16];
  EXPECT_EQ(FindLocalizedFile(nullptr, 16, u"a"), E_INVALIDARG);
  EXPECT_EQ(FindLocalizedFile(out, 16, nullptr), E_INVALIDARG);
  EXPECT_EQ(FindLocalizedFile(out, 0, u"a"), STRSAFE_E_INSUFFICIENT_BUFFER);
  // Four characters cannot hold the full path. The call then leaves an empty string in the buffer
  // and no cut-off path.
  EXPECT_EQ(FindLocalizedFile(out, 4, u"script\\a.lua"), static_cast<HRESULT>(0x80070216u));
  EXPECT_EQ(out[0], 0);
  WCHAR wide[64];
  // A path that starts at the root is kept as it is, without the program folder in front, even
  // though nothing is found.
  EXPECT_EQ(FindLocalizedFile(wide, 64, u"/elsewhere/a.lua"), 1);
  EXPECT_EQ(std::u16string(wide), u"/elsewhere/a.lua");
}

TEST_F(FilesTest, FindLocalizedFileSearchesTheArchives) {
  test_support::PakWriter writer;
  writer.Add("script\\b.lua", "b");
  ASSERT_TRUE(Mount(writer));
  WCHAR out[1024];
  EXPECT_EQ(FindLocalizedFile(out, 1024, u"script\\b.lua"), 0);
  // The path written names a place in the program folder where no loose file exists; the file is
  // in the archive alone.
  EXPECT_EQ(std::u16string(out), ProgramW() + u"script\\b.lua");
}

TEST_F(FilesTest, LooseFilesWinOverArchives) {
  test_support::PakWriter writer;
  writer.Add("data\\a.dat", "archived");
  writer.Add("data\\b.dat", "archived b");
  ASSERT_TRUE(Mount(writer));
  WriteLoose("data/a.dat", "loose");
  // Starts at 9, so both the 0 and the 1 expected below must have been written by the call.
  DWORD in_archive = 9;
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(u"data\\a.dat", &info, &in_archive));
  EXPECT_EQ(in_archive, 0u);
  EXPECT_EQ(info.name, ProgramW() + u"data\\a.dat");
  EXPECT_EQ(Load(u"data\\a.dat"), "loose");
  ASSERT_TRUE(FindFileInfo(u"data\\b.dat", &info, &in_archive));
  EXPECT_EQ(in_archive, 1u);
  // The name shows the source as well: a loose file gives its full path, an archive entry its own
  // name in capitals.
  EXPECT_EQ(info.name, u"B.DAT");
  // The "." component has to be removed before the archive is searched, since the entry is stored
  // as data\b.dat.
  EXPECT_EQ(Load((ProgramW() + u"data\\.\\b.dat").c_str()), "archived b");
}

TEST_F(FilesTest, MarkerPathsReachTheRankedArchiveCopy) {
  test_support::PakWriter writer;
  writer.Add("data\\a.dat", "plain");
  writer.Add("lang_ja-JP\\data\\a.dat", "ja archived");
  ASSERT_TRUE(Mount(writer));
  const std::u16string path = ProgramW() + kMarker + u"data\\a.dat";
  // Both copies are in the archive, so the marker path must lead to the Japanese one and not stop
  // at the plain one.
  EXPECT_EQ(Load(path.c_str()), "ja archived");
  WriteLoose("lang_ja-JP/data/a.dat", "ja loose");
  EXPECT_EQ(Load(path.c_str()), "ja loose");
}

TEST_F(FilesTest, LoadKeepsFourZeroBytesAfterTheData) {
  WriteLoose("a.bin", "0123456789");
  WriteLoose("empty.bin", "");
  DWORD size = 99;
  // The limit cuts the ten bytes to four, and the size reported is the cut one. Load also checks
  // that bytes 4 to 7 of the block are zero and not the file's "4567".
  EXPECT_EQ(Load(u"a.bin", 4, &size), "0123");
  EXPECT_EQ(size, 4u);
  // An empty file gives a block of size 0, not null, so it differs from a missing one.
  EXPECT_EQ(Load(u"empty.bin", 0, &size), "");
  EXPECT_EQ(size, 0u);
  test_support::PakWriter writer;
  writer.Add("c.bin", "abcdefgh");
  ASSERT_TRUE(Mount(writer));
  EXPECT_EQ(Load(u"c.bin", 3), "abc");
}

TEST_F(FilesTest, MissingFilesAreLogged) {
  EXPECT_EQ(Load(u"none.bin"), "<null>");
  EXPECT_NE(Log().find(u"File not found. \"none.bin\""), std::u16string::npos);
}

TEST_F(FilesTest, NarrowPathsFindTheSameFile) {
  WriteLoose("caf\xC3\xA9.txt", "12");  // names on disk are UTF-8
  char narrow_name[32] = {};
  // The call returns 0 on failure, so this stops the test early if the name could not be converted
  // to the active code page.
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, u"caf\u00E9.txt", -1, narrow_name, 32, nullptr, nullptr), 0);
  FileInfo info;
  ASSERT_TRUE(FindFileInfoA(narrow_name, &info));
  EXPECT_EQ(info.size, 2u);
  const FileInfoA narrow = ToFileInfoA(info);
  EXPECT_EQ(narrow.size, 2u);
  // The converted name is a full path, so only its end, as long as the file name, is compared.
  EXPECT_EQ(narrow.name.substr(narrow.name.size() - std::string(narrow_name).size()), narrow_name);
}

TEST_F(FilesTest, AFileSpelledInAnotherCaseGivesTheSizeAndTimeOfTheFileLoaded) {
  WriteLoose("Save/SAVE004.DAT", "0123456789");
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(u"save\\save004.dat", &info, nullptr));
  // The name keeps the spelling that was asked for, while size and time must be those of the file
  // on disk.
  EXPECT_EQ(info.name, ProgramW() + u"save\\save004.dat");
  EXPECT_EQ(info.size, 10u);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ASSERT_TRUE(GetFileAttributesExW((ProgramW() + u"Save\\SAVE004.DAT").c_str(), GetFileExInfoStandard, &attributes));
  EXPECT_EQ(info.last_write.dwLowDateTime, attributes.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(info.last_write.dwHighDateTime, attributes.ftLastWriteTime.dwHighDateTime);
  EXPECT_EQ(Load(u"save\\save004.dat"), "0123456789");
  // Ignoring case must not loosen the match further: a name that differs in a digit is still not
  // found.
  EXPECT_FALSE(FindFileInfo(u"save\\save005.dat", &info, nullptr));
  ASSERT_TRUE(FindFileInfo(u"save\\*.dat", &info, nullptr)) << "a pattern still searches the folder";
  EXPECT_EQ(info.size, 10u);
}

TEST_F(FilesTest, DirectoriesCountOnlyWithARecord) {
  std::filesystem::create_directories(program() / "folder");
  FileInfo info;
  EXPECT_TRUE(FindFileInfo(u"folder", &info, nullptr));
  // Without a record to fill, a loose folder does not count as found, but the same name in an
  // archive does, as the last check shows.
  EXPECT_FALSE(FindFileInfo(u"folder", nullptr, nullptr));
  test_support::PakWriter writer;
  writer.Add("folder\\x.txt", "x");
  ASSERT_TRUE(Mount(writer));
  EXPECT_TRUE(FindFileInfo(u"folder", nullptr, nullptr));
}

struct TextCase {
  const char* name;
  // A std::string with an explicit length where needed, because the UTF-16 and UTF-32 cases
  // contain zero bytes.
  std::string bytes;
  UINT default_code_page;
  // Selects whether ReadCodePageComment is passed, which lets the first line name the code page.
  bool pattern;
  std::u16string expected;
  const char16_t* log;  // or null
};
class TextFiles : public FilesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFiles, DecodeByMarkOrCodePageLine) {
  WriteLoose("text.txt", GetParam().bytes);
  EXPECT_EQ(LoadTextFile(LocalizedPath(u"text.txt"), GetParam().default_code_page,
                         GetParam().pattern ? ReadCodePageComment : nullptr),
            GetParam().expected);
  if (GetParam().log) {
    EXPECT_NE(Log().find(GetParam().log), std::u16string::npos);
  }
}

// The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so the longer mark
// must be recognised first. With the reader passed, a missing code-page line gives an empty text
// and not one decoded with the default 1252. The literal after \xBF is split because "caf" would
// otherwise be read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Encodings, TextFiles,
    ::testing::Values(
        TextCase{"Utf8MarkIsDropped", "\xEF\xBB\xBF" "caf\xC3\xA9", 1252, false, u"caf\u00E9", nullptr},
        TextCase{"Utf16LittleEndian", std::string("\xFF\xFE" "A\0\xE9\0", 6), 1252, false, u"A\u00E9", nullptr},
        TextCase{"Utf16BigEndianIsSwapped", std::string("\xFE\xFF\0A\x30\x42", 6), 1252, false, u"A\u3042", nullptr},
        TextCase{"Utf32IsRefused", std::string("\xFF\xFE\0\0A\0\0\0", 8), 1252, false, u"", u"Unsupported UTF-XX."},
        TextCase{"Utf32BigEndianIsRefused", std::string("\0\0\xFE\xFF\0\0\0A", 8), 1252, false, u"", u"Unsupported UTF-XX."},
        TextCase{"Utf7MarkIsDropped", "+/v8-Hi", 1252, false, u"Hi", nullptr},
        TextCase{"DefaultCodePage", "caf\xE9", 1252, false, u"caf\u00E9", nullptr},
        TextCase{"CodePageLineDecides", "// codepage 932\r\n\x82\xA0", 1252, true, u"// codepage 932\r\n\u3042", nullptr},
        TextCase{"NoCodePageLine", "no line here\n", 1252, true, u"", u"Could not get codepage from line."},
        TextCase{"EmptyFile", "", 1252, false, u"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The hand-written reader of the code-page comment agrees with the pattern it stands for.
struct CodePageLineCase {
  const char* name;
  std::string line;
};
class CodePageComment : public ::testing::TestWithParam<CodePageLineCase> {};

TEST_P(CodePageComment, ReadsWhatThePatternMatches) {
  // The standard regex serves as the reference, so both must agree on whether a line matches and
  // on which digits it gives.
  const std::regex pattern(R"(^\s*//\s*codepage\s+(\d+).*$)");
  std::smatch match;
  const std::string& line = GetParam().line;
  const bool matched = std::regex_search(line, match, pattern);
  const std::optional<std::string_view> digits = ReadCodePageComment(line);
  // An ASSERT, because the digits are dereferenced below and may be absent if the two disagree.
  ASSERT_EQ(digits.has_value(), matched);
  if (matched) {
    EXPECT_EQ(std::string(*digits), match[1].str());
  }
}

// The digits come back as text, so thirty of them do not overflow. The length 20 keeps the zero
// byte and "rest" in the string: 15 characters, the zero and 4 more.
INSTANTIATE_TEST_SUITE_P(
    Lines, CodePageComment,
    ::testing::Values(CodePageLineCase{"Plain", "// codepage 932"}, CodePageLineCase{"Tight", "//codepage 1252"},
                      CodePageLineCase{"Indented", " \t\v\f// \tcodepage\t\t65001 trailing text"},
                      CodePageLineCase{"DigitsThenLetters", "// codepage 932abc"},
                      CodePageLineCase{"NoBlankBeforeDigits", "// codepage932"},
                      CodePageLineCase{"NoDigits", "// codepage x932"}, CodePageLineCase{"OneSlash", "/ codepage 932"},
                      CodePageLineCase{"CapitalLetters", "// CodePage 932"},
                      CodePageLineCase{"TextBefore", "x // codepage 932"}, CodePageLineCase{"Empty", ""},
                      CodePageLineCase{"NulInTheRest", std::string("// codepage 437\0rest", 20)},
                      CodePageLineCase{"ManyDigits", "// codepage 123456789012345678901234567890"}),
    test_support::ByName());

// A first line of 100 KB is read without a regex engine's recursion per character.
TEST_F(FilesTest, LongCodePageLineIsRead) {
  WriteLoose("long.txt", "// codepage 932" + std::string(100000, ' ') + "\n\x82\xA0");
  // The first line has 15 + 100000 characters and a line feed, so the second begins at 100016. The
  // bytes 82 A0 are U+3042 in code page 932 but two other characters in 1252, which shows that the
  // line was obeyed.
  EXPECT_EQ(LoadTextFile(LocalizedPath(u"long.txt"), 1252, ReadCodePageComment).substr(100016), u"\u3042");
  // The same length with the blanks in front, so that skipping leading white space is tried as
  // well as passing over the rest of the line.
  WriteLoose("blank.txt", std::string(100000, ' ') + "// codepage 932\n\x82\xA0");
  EXPECT_EQ(LoadTextFile(LocalizedPath(u"blank.txt"), 1252, ReadCodePageComment).substr(100016), u"\u3042");
}

}  // namespace
