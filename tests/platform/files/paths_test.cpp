// Paths: backslashes at the boundary, case-insensitive resolution, shlwapi helpers.
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/strings.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {
TEST(Paths, HostPathResolvesComponentsWithoutRegardToCase) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Data" / "Save");
  // "Data" and "Save" exist and take their spelling on disk. "new.dat" does not exist and keeps
  // the spelling given, so a file about to be created gets the name its caller chose.
  const std::u16string engine = platform::Utf8ToUtf16(dir.path().string()) + u"\\data\\SAVE\\new.dat";
  EXPECT_EQ(platform::HostPath(engine), (dir.path() / "Data" / "Save" / "new.dat").string());
  // Nothing matches "none", so the rest of the path is passed on as given, with just its
  // separators changed.
  const std::u16string missing = platform::Utf8ToUtf16(dir.path().string()) + u"\\none\\data";
  EXPECT_EQ(platform::HostPath(missing), (dir.path() / "none" / "data").string());
}

TEST(Paths, HostPathFindsALastComponentSpelledInAnotherCaseInAFolderThatExists) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Save");
  const std::string folder = (dir.path() / "Save").string();
  EXPECT_EQ(platform::HostPath((folder + "/Save004.dat").c_str()), folder + "/Save004.dat") << "none found: as given";
  { std::ofstream(dir.path() / "Save" / "SAVE004.DAT") << "x"; }
  EXPECT_EQ(platform::HostPath((folder + "/save004.dat").c_str()), folder + "/SAVE004.DAT");
  EXPECT_EQ(platform::HostPath((dir.path().string() + "/SAVE/save004.dat").c_str()), folder + "/SAVE004.DAT")
      << "a folder spelled in another case is walked";
  EXPECT_EQ(platform::HostPath((folder + "//save004.dat").c_str()), folder + "/SAVE004.DAT")
      << "an empty component is dropped";
  // The parent component stays in the result as written and is not folded into the folder above.
  EXPECT_EQ(platform::HostPath((folder + "/..").c_str()), folder + "/..");
}

TEST(Paths, DisplayPathUsesTheHostSeparator) {
  EXPECT_EQ(platform::DisplayPath(u"/home/a/Documents\\HalvicorWorks\\zerin_1\\zerin_1.log"),
            u"/home/a/Documents/HalvicorWorks/zerin_1/zerin_1.log");
  EXPECT_EQ(platform::DisplayPath(u"save\\save001.dat"), u"save/save001.dat");
  EXPECT_EQ(platform::DisplayPath(u""), u"");
}

TEST(Paths, WildcardMatching) {
  EXPECT_TRUE(platform::MatchesWildcard(u"*.pak", u"Game_EN.PAK"));
  // This pattern is not taken literally: it accepts a name that has no dot at all.
  EXPECT_TRUE(platform::MatchesWildcard(u"*.*", u"noext"));
  // Each question mark takes exactly one character. "001" fills the three, but in "save01.dat"
  // they would have to take "01." and leave "dat" to match ".dat", which fails.
  EXPECT_TRUE(platform::MatchesWildcard(u"save???.dat", u"save001.dat"));
  EXPECT_FALSE(platform::MatchesWildcard(u"save???.dat", u"save01.dat"));
  // The stars take "xx" and "yy", and the pattern's last letter must still end the name. Without
  // that "c" the next name fails.
  EXPECT_TRUE(platform::MatchesWildcard(u"a*b*c", u"axxbyyc"));
  EXPECT_FALSE(platform::MatchesWildcard(u"a*b*c", u"axxbyy"));
}

// A pattern ending in '.' matches the names without an extension (and names that end in a
// '.'), as on Windows; its wildcards then do not stand for a '.'.
struct TrailingDotCase {
  // Serves as the case's label. gtest wants parameter names unique within a suite and made of
  // letters, digits and underscores, so keep spaces and dots out of it.
  const char* name;
  const char16_t* pattern;
  const char16_t* file;
  bool matches;
};
class TrailingDot : public testing::TestWithParam<TrailingDotCase> {};

TEST_P(TrailingDot, MatchesOnlyNamesWithoutAnExtension) {
  EXPECT_EQ(platform::MatchesWildcard(GetParam().pattern, GetParam().file), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, TrailingDot,
    testing::Values(TrailingDotCase{"StarDotNoExtension", u"*.", u"readme", true},
                    TrailingDotCase{"StarDotWithExtension", u"*.", u"x.txt", false},
                    TrailingDotCase{"StarDotTwoDots", u"*.", u"a.b.c", false},
                    TrailingDotCase{"StarDotNameEndingInADot", u"*.", u"odd.", true},
                    TrailingDotCase{"PrefixStarDot", u"w*.", u"w2", true},
                    TrailingDotCase{"PrefixStarDotWithExtension", u"w*.", u"w2.dat", false},
                    TrailingDotCase{"NameDot", u"abc.", u"ABC", true},
                    TrailingDotCase{"NameDotWithExtension", u"abc.", u"abc.txt", false},
                    TrailingDotCase{"DottedNameDot", u"v1.2.", u"v1.2", true},
                    TrailingDotCase{"QuestionMarksDot", u"???.", u"a.b", false},
                    TrailingDotCase{"QuestionMarksDotNoExtension", u"???.", u"abc", true}),
    test_support::ByName());

TEST(Paths, FileSpecAndExtensionHelpers) {
  // The array is writable because some of these helpers edit the path in place. The order matters:
  // the file name and extension are read before the file part is cut off.
  WCHAR path[260] = u"/home/u/zerin/zerin.bin";
  EXPECT_EQ(std::u16string(PathFindFileNameW(path)), u"zerin.bin");
  EXPECT_EQ(std::u16string(PathFindExtensionW(path)), u".bin");
  // The dot belongs to the folder, so the search must not look past the last separator, here a
  // backslash.
  EXPECT_EQ(std::u16string(PathFindExtensionW(u"dir.v2\\file")), u"");
  EXPECT_TRUE(PathRemoveFileSpecW(path));
  EXPECT_EQ(std::u16string(path), u"/home/u/zerin");
  PathAddBackslashW(path);
  EXPECT_EQ(std::u16string(path), u"/home/u/zerin/");  // a host folder keeps its separator
  WCHAR engine[260] = u"save";
  PathAddBackslashW(engine);
  EXPECT_EQ(std::u16string(engine), u"save\\");
  WCHAR joined[260];
  // The ".." removes "data" and the "." drops out, so "C:\game\data" joined with "..\save\.\s.dat"
  // gives "C:\game\save\s.dat".
  PathCombineW(joined, u"C:\\game\\data", u"..\\save\\.\\s.dat");
  EXPECT_EQ(std::u16string(joined), u"C:\\game\\save\\s.dat");
  WCHAR name[260] = u"save\\slot";
  // The last component has no extension yet, so the new one is appended in place.
  EXPECT_TRUE(PathAddExtensionW(name, u".dat"));
  EXPECT_EQ(std::u16string(name), u"save\\slot.dat");
  EXPECT_FALSE(PathIsRelativeW(u"/abs"));
  EXPECT_TRUE(PathIsRelativeW(u"rel\\x"));
}
TEST(Paths, HostPathHandsOverWhatItsLooksToldOfThePath) {
  test_support::TempDir dir;
  { std::ofstream(dir.path() / "Seen.dat") << "four"; }
  std::filesystem::create_symlink(dir.path() / "Seen.dat", dir.path() / "link.dat");
  const std::u16string base = platform::Utf8ToUtf16(dir.path().string());
  struct stat info{};
  platform::HostLook look = platform::HostLook::unknown;
  EXPECT_EQ(platform::HostPath(base + u"\\Seen.dat", info, look), (dir.path() / "Seen.dat").string());
  EXPECT_EQ(look, platform::HostLook::entry);
  // The stream in the block above closed at its brace, so the four bytes were written out before
  // this lookup read the size.
  EXPECT_EQ(info.st_size, 4);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Cleared so that the size of 4 just read cannot linger and confuse the zero check at the end of
  // the test.
  info = {};
  EXPECT_EQ(platform::HostPath(base + u"\\link.dat", info, look), (dir.path() / "link.dat").string());
  EXPECT_EQ(look, platform::HostLook::unknown) << "a link's own lstat is not what stat says";
  EXPECT_EQ(platform::HostPath(base + u"\\SEEN.DAT", info, look), (dir.path() / "Seen.dat").string());
  EXPECT_EQ(look, platform::HostLook::unknown) << "found in another case: not looked at as resolved";
  EXPECT_EQ(platform::HostPath(base + u"\\none.dat", info, look), (dir.path() / "none.dat").string());
  EXPECT_EQ(look, platform::HostLook::missing) << "its folder is there and holds nothing of that name";
  EXPECT_EQ(platform::HostPath(base + u"\\gone\\none.dat", info, look), (dir.path() / "gone" / "none.dat").string());
  EXPECT_EQ(look, platform::HostLook::unknown) << "no folder: the walk does not say";
  // A caller may rely on these fields when the look says entry. After this last lookup they hold
  // no size left from an earlier file.
  EXPECT_EQ(info.st_size, 0);
}

}  // namespace
