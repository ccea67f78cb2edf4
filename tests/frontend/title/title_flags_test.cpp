// The title's names and seen flags: the name data, marking and finding names, the flag file's
// round trip with its scrambled body, and what a damaged or foreign flag file does.
#include "frontend/title/title_flags.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/title/title_fixture.h"

namespace title_flags_test {

using namespace tovrane::frontend;

namespace {

using title_writer::WriteFlagFile;

// Names as the flag file stores them, each ended by NUL.
std::string Stored(std::initializer_list<const char*> names) {
  // The names are joined with their NULs inside one std::string, which compares by length and not
  // up to the first NUL: "beta" takes five bytes.
  std::string stored;
  for (const char* name : names) stored.append(name).push_back('\0');
  return stored;
}

constexpr std::uint32_t kCode = 0x9E3779B9u;
// The position of an entry here is the index of its flag byte, and many expectations below name
// those indices, so a new entry belongs at the end and changes the expected flag lists.
const std::vector<std::string> kNames = {
    "alpha",                           // 0: a single name
    "beta++gamma+",                    // 1: joined, with a run of "+" and an empty end
    "n1+n2+n3+n4+n5+n6+n7+n8+n9",      // 2: nine names
    "*lock+delta",                     // 3: a placeholder and a name
    "shared",                          // 4: a name that entry 5 holds too
    "x+shared",                        // 5
    "*a+*b",                           // 6: placeholders only
};

class TitleFlagsTest : public title_test::TitleTest {
 protected:
  // The data files are only written here, not loaded, so that a test can load a part of them or
  // write others in their place.
  void SetUp() override {
    TitleTest::SetUp();
    WriteData("names", title_writer::WriteNameData(kNames));
    WriteData("code", title_writer::WriteScrambleCode(kCode));
  }
  // The names and the code loaded, then the flags of file 990.
  bool LoadAll() {
    // The flags come last because loading them needs both the names and the code; the first
    // failure ends the chain.
    return load_title_names(DataPath("names")) && load_title_scramble_code(DataPath("code")) && load_title_flags(990);
  }
  // The flag file's body as stored, unscrambled.
  static std::string StoredNames() {
    // The file starts with two words, the mode at 0 and the seed at 4, and the body follows at 8.
    // The size check keeps these reads inside the buffer, and its text makes a comparison fail
    // readably when no file was written. Undoing the scramble needs the same code that SetUp wrote
    // to the data file.
    std::vector<std::uint8_t> file = ReadFlagFile();
    if (file.size() < kTitleFlagHeaderSize) return "<no file>";
    TitleScramble scramble{U32At(file, 0), U32At(file, 4)};
    EXPECT_EQ(scramble.mode, 2u);
    EXPECT_TRUE(title_scramble(scramble, file.size() - 8, file.data() + 8, kCode));
    return std::string(file.begin() + 8, file.end());
  }
  // Lowest byte first: 78 56 34 12 gives 0x12345678. The top byte is made unsigned before its
  // shift, since 0x80 or more shifted by 24 would not fit an int. The caller ensures that four
  // bytes follow at.
  static std::uint32_t U32At(const std::vector<std::uint8_t>& file, const std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
  }
  // The header is written with mode and seed in the clear and only the body is scrambled in place.
  // The local state is used up by title_scramble, but the copy in the header stays, so the loader
  // can undo it.
  static std::vector<std::uint8_t> Scrambled(const std::uint32_t mode, const std::uint32_t seed, const std::string& body) {
    std::vector<std::uint8_t> file = WriteFlagFile(mode, seed, body);
    TitleScramble scramble{mode, seed};
    EXPECT_TRUE(title_scramble(scramble, body.size(), file.data() + 8, kCode));
    return file;
  }
};

TEST(TitleNames, SplitAtPlusSkippingEmptyPiecesWithinSixtyThreeBytes) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_title_names("alpha"), Pieces{"alpha"});
  EXPECT_EQ(split_title_names("+beta++gamma+"), (Pieces{"beta", "gamma"}));
  EXPECT_EQ(split_title_names("+++"), Pieces{});
  // The limit counts the plus sign too: 60 letters and "+" use 61 of the 63 bytes, which leaves
  // two for the second piece, "bc". The string is a named variable because the expected piece is a
  // view into it.
  const std::string long_entry = std::string(60, 'a') + "+bcdef";
  EXPECT_EQ(split_title_names(long_entry), (Pieces{std::string_view(long_entry).substr(0, 60), "bc"}));
}

TEST_F(TitleFlagsTest, NameDataReadsWholeRecordsUpToTheirEnd) {
  // A record is 64 bytes, so 64 letters leave no room for the ending NUL. With ten bytes added the
  // file is 138 long: two whole records and a rest that must not become a third name.
  std::vector<std::uint8_t> bytes = title_writer::WriteNameData({"first", std::string(64, 'z')});
  bytes.resize(bytes.size() + 10, 'q');  // a remainder
  WriteData("long", bytes);
  ASSERT_TRUE(load_title_names(DataPath("long")));
  ASSERT_EQ(title_flags().names.size(), 2u);
  EXPECT_EQ(title_flags().names[0], "first");
  EXPECT_EQ(title_flags().names[1], std::string(63, 'z')) << "a record without its end gives 63 bytes";

  // One byte less than a record. The names loaded above must survive this failure and the next.
  WriteData("short", std::vector<std::uint8_t>(63, 'a'));
  EXPECT_FALSE(load_title_names(DataPath("short")));
  EXPECT_FALSE(load_title_names(DataPath("missing")));
  EXPECT_EQ(title_flags().names.size(), 2u) << "a failed load changes nothing";
}

TEST_F(TitleFlagsTest, BalloonDataIsOptionalAndReadsThirtyOneUnits) {
  // A balloon set beforehand shows that a missing file succeeds without clearing the list, whereas
  // a file that is there but too short is a failure.
  title_flags().balloons = {u"kept"};
  EXPECT_TRUE(load_title_balloons(DataPath("missing")));
  EXPECT_EQ(title_flags().balloons, std::vector<std::u16string>{u"kept"});
  WriteData("short", std::vector<std::uint8_t>(10, 1));
  EXPECT_FALSE(load_title_balloons(DataPath("short")));
  WriteData("balloons", title_writer::WriteBalloonData({u"\u00C9t\u00E9", std::u16string(32, u'b')}));
  ASSERT_TRUE(load_title_balloons(DataPath("balloons")));
  EXPECT_EQ(title_flags().balloons, (std::vector<std::u16string>{u"\u00C9t\u00E9", std::u16string(31, u'b')}));
}

TEST_F(TitleFlagsTest, MarkSaveAndLoadRoundTrip) {
  ASSERT_TRUE(LoadAll());
  EXPECT_FALSE(FlagFileExists()) << "no file: the flags load clear and nothing is written";
  EXPECT_EQ(title_flags().flags, std::vector<std::uint8_t>(kNames.size(), 0));

  // The match ignores case, but the name is recorded as the caller spelled it, so the file holds
  // "GAMMA" and not "gamma".
  EXPECT_TRUE(SetMeFlag("GAMMA", true));  // names compare with case folded
  EXPECT_TRUE(SetMeFlag("alpha", true));
  EXPECT_TRUE(SetMeFlag("shared", true));
  EXPECT_TRUE(SetMeFlag("delta", true));
  EXPECT_EQ(StoredNames(), Stored({"GAMMA", "alpha", "shared", "delta"}));
  // Empty pieces take no bit: "beta++gamma+" is beta on bit 0 and gamma on bit 1, hence 2. A
  // placeholder does take one, so delta in "*lock+delta" is 2 as well.
  EXPECT_EQ(title_flags().flags[1], 2);
  EXPECT_EQ(title_flags().flags[4], 1);
  EXPECT_EQ(title_flags().flags[5], 0) << "a name in two entries is marked in the first only";
  EXPECT_EQ(title_flags().flags[3], 2);

  // A save could pick another seed, so equal bytes prove that no write took place, not merely that
  // the names are the same.
  const std::vector<std::uint8_t> before = ReadFlagFile();
  EXPECT_TRUE(SetMeFlag("Alpha", true)) << "marked already";
  EXPECT_EQ(ReadFlagFile(), before) << "marking again writes nothing";
  EXPECT_EQ(title_flags().seen, Stored({"GAMMA", "alpha", "shared", "delta"}));

  // Dropping the whole state forces the second load to rebuild the flag bytes from the names in
  // the file.
  title_flags() = {};
  ASSERT_TRUE(LoadAll());
  EXPECT_EQ(title_flags().flags, (std::vector<std::uint8_t>{1, 2, 0, 2, 1, 0, 0}));
  EXPECT_TRUE(FindFlag("gamma"));
  EXPECT_FALSE(FindFlag("beta"));
  EXPECT_NE(ReadFlagFile(), before) << "the load rewrote the file with a new seed";
  EXPECT_EQ(StoredNames(), Stored({"GAMMA", "alpha", "shared", "delta"}));
}

TEST_F(TitleFlagsTest, MarkingWithoutSaveWritesNothing) {
  ASSERT_TRUE(LoadAll());
  // Without the save the mark lives in memory only: the seen list grows, but no file appears.
  EXPECT_TRUE(SetMeFlag("beta", false));
  EXPECT_FALSE(FlagFileExists());
  EXPECT_EQ(title_flags().seen, Stored({"beta"}));
}

TEST_F(TitleFlagsTest, NamesThatAreNeverFound) {
  ASSERT_TRUE(LoadAll());
  // In turn: the empty name, two placeholders, an unknown name, a whole entry in place of one of
  // its names, and a ninth name, for which a byte of eight bits has no room.
  for (const char* name : {"", "*lock", "*a", "nobody", "beta+gamma", "n9"}) EXPECT_FALSE(SetMeFlag(name, true)) << name;
  EXPECT_TRUE(title_flags().seen.empty());
  EXPECT_GE(LogCount("Title: SetMeFlag error: item(\"n1+n2+n3+n4+n5+n6+n7+n8+n9\") fname(\"n9\")"), 1u);
  EXPECT_TRUE(SetMeFlag("n8", true)) << "the eighth name of a long entry is usable";
  // The eighth name owns the top bit, 1 << 7.
  EXPECT_EQ(title_flags().flags[2], 0x80);
  EXPECT_FALSE(FindFlag("nobody"));
  EXPECT_GE(LogCount("Title: FindFlag error: item(\"n1+n2+n3+n4+n5+n6+n7+n8+n9\") fname(\"nobody\")"), 1u);
}

TEST_F(TitleFlagsTest, WithoutCodeOrNamesTheLoadFailsAndNothingIsMarked) {
  ASSERT_TRUE(load_title_names(DataPath("names")));
  EXPECT_FALSE(load_title_flags(990)) << "no code";
  // The flag list stays empty here instead of becoming seven zeros, so marking has no byte to
  // write to and fails too.
  EXPECT_TRUE(title_flags().flags.empty());
  EXPECT_FALSE(SetMeFlag("alpha", true));
  EXPECT_EQ(LogCount("Title: LoadFlag error."), 1u);

  title_flags() = {};
  ASSERT_TRUE(load_title_scramble_code(DataPath("code")));
  EXPECT_FALSE(load_title_flags(990)) << "no names";
  EXPECT_FALSE(SetMeFlag("alpha", true));

  // Three bytes are too few for the four of a code, and the code loaded before must stay.
  WriteData("tiny", {1, 2, 3});
  EXPECT_FALSE(load_title_scramble_code(DataPath("tiny")));
  EXPECT_EQ(title_flags().scramble_code, kCode);
}

TEST_F(TitleFlagsTest, APlainFileLoadsAndIsRewrittenScrambled) {
  // The length is given because a literal alone would end at its first NUL: 5 bytes for beta and 6
  // for alpha. Mode 0 marks a body that is not scrambled.
  StoreFlagFile(WriteFlagFile(0, 0, std::string("beta\0alpha\0", 11)));
  ASSERT_TRUE(LoadAll());
  EXPECT_EQ(title_flags().flags[0], 1);
  EXPECT_EQ(title_flags().flags[1], 1);
  EXPECT_EQ(U32At(ReadFlagFile(), 0), 2u);
  EXPECT_EQ(StoredNames(), Stored({"beta", "alpha"}));
}

TEST_F(TitleFlagsTest, UnknownAndRepeatedNamesLeaveTheRewrite) {
  // The 25 bytes hold alpha, the unknown bogus, ALPHA again in other case, x, an empty name and
  // the unknown last without a NUL. Only alpha and x survive, in file order.
  StoreFlagFile(Scrambled(1, 77, std::string("alpha\0bogus\0ALPHA\0x\0\0last", 25)));
  ASSERT_TRUE(LoadAll());
  EXPECT_EQ(StoredNames(), Stored({"alpha", "x"}));
  EXPECT_EQ(title_flags().flags[5], 1);
}

TEST_F(TitleFlagsTest, ALastNameWithoutItsEndEndsWithTheBody) {
  // The 11 bytes stop right after delta, without a NUL. The rewrite adds it.
  StoreFlagFile(Scrambled(2, 5, std::string("alpha\0delta", 11)));
  ASSERT_TRUE(LoadAll());
  EXPECT_EQ(title_flags().flags[3], 2);
  EXPECT_EQ(StoredNames(), Stored({"alpha", "delta"}));
}

TEST_F(TitleFlagsTest, AnUnknownModeLoadsNothingAndLeavesTheFile) {
  const std::vector<std::uint8_t> file = WriteFlagFile(3, 0, std::string("alpha\0", 6));
  StoreFlagFile(file);
  EXPECT_FALSE(LoadAll());
  // The list has been sized and cleared, unlike in the case without a code, but no name of the
  // file has reached it.
  EXPECT_EQ(title_flags().flags, std::vector<std::uint8_t>(kNames.size(), 0));
  EXPECT_EQ(ReadFlagFile(), file);
  EXPECT_EQ(LogCount("Title: LoadFlag error."), 1u);
}

TEST_F(TitleFlagsTest, FilesOfEightOrNineBytesLoadClearAndStay) {
  // Eight bytes are the bare header, and nine add a single body byte. Both count as success
  // without the rewrite that longer files get.
  for (const std::size_t size : {8u, 9u}) {
    std::vector<std::uint8_t> file = WriteFlagFile(0, 0, "a");
    file.resize(size);
    StoreFlagFile(file);
    title_flags() = {};
    EXPECT_TRUE(LoadAll()) << size;
    EXPECT_EQ(title_flags().flags, std::vector<std::uint8_t>(kNames.size(), 0));
    EXPECT_EQ(ReadFlagFile(), file) << size;
  }
}

// A body of zeros shows the key: words 0, 256 and 512 take the complemented (mode 2) or the
// negated (mode 1) key before the code is added; the last two bytes stay plain.
TEST(TitleScramble, KeysRunOverWholeWordsAndRestartEvery256) {
  constexpr std::uint32_t seed = 0x12345678u, code = 0x01000001u;
  struct Case {
    std::uint32_t mode;
    std::uint32_t w0, w1, w255, w256, w512;
  };
  // Mode 2 with this seed: the complement is 0xEDCBA987, and adding the code gives w0 =
  // 0xEECBA988. Each word adds the code once more, so after 256 additions w255 is 0xEDCBAA87. Its
  // complement 0x12345578 plus the code is w256. Mode 1 expects what a logical not gives: a
  // nonzero key becomes 0, so w0 and w256 are both the code itself.
  for (const Case& c : {Case{1, 0x01000001u, 0x02000002u, 0x100u, 0x01000001u, 0x01000001u},
                        Case{2, 0xEECBA988u, 0xEFCBA989u, 0xEDCBAA87u, 0x13345579u, 0xEECBA988u}}) {
    // 2054 bytes are 513 whole words and two bytes over, enough to reach word 512 and still have a
    // tail.
    std::vector<std::uint8_t> body(2054, 0);
    body[2052] = 0xAB;
    body[2053] = 0xCD;
    TitleScramble state{c.mode, seed};
    ASSERT_TRUE(title_scramble(state, body.size(), body.data(), code));
    // A used state falls back to mode 0, which is why the second call below leaves the body alone
    // and the undoing needs a fresh state.
    EXPECT_EQ(state.mode, 0u);
    const auto word = [&](const std::size_t i) {
      return body[4 * i] | body[4 * i + 1] << 8 | body[4 * i + 2] << 16 | static_cast<std::uint32_t>(body[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(0), c.w0) << c.mode;
    EXPECT_EQ(word(1), c.w1) << c.mode;
    EXPECT_EQ(word(255), c.w255) << c.mode;
    EXPECT_EQ(word(256), c.w256) << c.mode;
    EXPECT_EQ(word(512), c.w512) << c.mode;
    EXPECT_EQ(body[2052], 0xAB);
    EXPECT_EQ(body[2053], 0xCD);

    const std::vector<std::uint8_t> once = body;
    EXPECT_TRUE(title_scramble(state, body.size(), body.data(), code));
    EXPECT_EQ(body, once) << "a state applies once";
    TitleScramble again{c.mode, seed};
    EXPECT_TRUE(title_scramble(again, body.size(), body.data(), code));
    EXPECT_EQ(std::count(body.begin(), body.begin() + 2052, 0), 2052) << "its own inverse";
  }
  TitleScramble unknown{3, 0};
  std::uint8_t word[4] = {};
  EXPECT_FALSE(title_scramble(unknown, 4, word, code));
  // Even the mode that changes nothing refuses a null buffer.
  TitleScramble plain{0, 0};
  EXPECT_FALSE(title_scramble(plain, 4, nullptr, code));
}

TEST_F(TitleFlagsTest, FullCompletion) {
  ASSERT_TRUE(LoadAll());
  EXPECT_FALSE(CheckFullCompFlag());
  // Entries are filled in order until one cannot be completed. Entries 0 and 1 and the eight
  // usable bits of entry 2 are set by then, and the failure skips the save.
  EXPECT_FALSE(SetFullCompFlag(true)) << "the nine-name entry stops it";
  EXPECT_EQ(LogCount("Title: SetFullCompFlag error: item(\"n1+n2+n3+n4+n5+n6+n7+n8+n9\") 0"), 1u);
  EXPECT_EQ(title_flags().flags[0], 1) << "bits set before stay";
  EXPECT_EQ(title_flags().flags[2], 0xFF);
  EXPECT_FALSE(FlagFileExists()) << "and are not saved";
  EXPECT_FALSE(CheckFullCompFlag());
  EXPECT_EQ(LogCount("Title: CheckFullCompFlag error: item(\"n1+n2+n3+n4+n5+n6+n7+n8+n9\") 0"), 1u);

  std::vector<std::string> names = kNames;
  names[2] = "n1+n2";
  WriteData("names", title_writer::WriteNameData(names));
  title_flags() = {};
  ASSERT_TRUE(LoadAll());
  // Marking gamma first shows in the stored order: the full completion appends only names whose
  // bit was still clear, entry by entry. shared appears twice because entries 4 and 5 each set a
  // bit for it.
  ASSERT_TRUE(SetMeFlag("gamma", false));
  EXPECT_TRUE(SetFullCompFlag(true));
  // Placeholders get no bit: "*lock+delta" ends at 2 and "*a+*b" at 0.
  EXPECT_EQ(title_flags().flags, (std::vector<std::uint8_t>{1, 3, 3, 2, 1, 3, 0}));
  EXPECT_TRUE(CheckFullCompFlag()) << "the all-placeholder entry counts complete";
  EXPECT_EQ(StoredNames(), Stored({"gamma", "alpha", "beta", "n1", "n2", "delta", "shared", "x", "shared"}));

  // Six bytes now face seven names, so the entry with index 6 has none; the logged "6 < 6" is that
  // failed bound.
  title_flags().flags.pop_back();
  EXPECT_FALSE(CheckFullCompFlag());
  EXPECT_EQ(LogCount("Title: CheckFullCompFlag error: 6 < 6"), 1u);
  EXPECT_FALSE(SetFullCompFlag(false));
  EXPECT_EQ(LogCount("Title: SetFullCompFlag error: 6 < 6"), 1u);
}

TEST_F(TitleFlagsTest, FlagBytesAsScriptsReadAndWriteThem) {
  ASSERT_TRUE(LoadAll());
  ASSERT_TRUE(SetMeFlag("alpha", false));
  // 0x42 includes gamma's bit, yet the file gets alpha alone: a save writes the list of seen
  // names, not the flag bytes.
  set_title_flag_byte(1, 0x42);
  EXPECT_EQ(title_flag_byte(1), 0x42);
  EXPECT_EQ(StoredNames(), Stored({"alpha"})) << "a write saves";
  const std::vector<std::uint8_t> before = ReadFlagFile();
  // Seven entries make 7 the first index past the end.
  set_title_flag_byte(7, 1);
  set_title_flag_byte(-1, 1);
  EXPECT_EQ(ReadFlagFile(), before) << "past the end nothing is written";
  EXPECT_EQ(title_flag_byte(7), 0);
  EXPECT_EQ(title_flag_byte(-1), 0);
}

}  // namespace

}  // namespace title_flags_test
