// Data archives: ranking of copies across archives and language folders, lookups, reads,
// and the refusal of damaged or hostile archives.
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/kernel/sync.h"
#include "support/process_limits.h"
#include "support/program_folder.h"
#include "support/test_names.h"
#include "tlib/files/archive_format.h"

namespace {

using FilesTest = test_support::ProgramFolderTest;

using test_support::Bytes;
using test_support::PakWriter;

// Asks for the size with a null buffer, then reads into a string of that size. The two marker
// results tell an entry that is not found from one that is found but cannot be read, and both from
// an empty entry, which gives an empty string.
std::string ReadEntry(const std::u16string& path) {
  DWORD size = 0;
  if (!ReadArchiveFile(path.c_str(), nullptr, 0, &size)) return "<missing>";
  std::string out(size, '\0');
  DWORD got = 0;
  if (!ReadArchiveFile(path.c_str(), out.data(), size, &got)) return "<failed>";
  out.resize(got);
  return out;
}

// One file to place in an archive: archive is an index into the three writers of the test, 0 to 2,
// and time is what ranks copies that are otherwise equal.
struct Copy {
  int archive;
  const char* path;
  const char* data;
  std::uint64_t time;
};
struct RankingCase {
  // Used as the test's name without change, so it must be letters, digits or underscores.
  const char* name;
  const char16_t* language;
  std::vector<Copy> copies;
  const char16_t* lookup;
  const char* expected;
};

// The fixture already derives from a GoogleTest class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ArchiveRanking : public FilesTest, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(ArchiveRanking, KeepsTheRightCopy) {
  // Set before the first mount, so the same language is in force while archives are opened and
  // while the lookup runs.
  tovrane::files::test::SetLanguageFolder(GetParam().language);
  std::vector<PakWriter> writers(3);
  for (const Copy& copy : GetParam().copies) writers[copy.archive].Add(copy.path, copy.data, copy.time);
  // All three are mounted in index order, including those that got no copy.
  // FirstMergedStaysOnEqualTimes depends on this order: a0.pak has to come before a1.pak.
  for (std::size_t i = 0; i < writers.size(); ++i) ASSERT_TRUE(Mount(writers[i], "a" + std::to_string(i) + ".pak"));
  EXPECT_EQ(ReadEntry(GetParam().lookup), GetParam().expected);
}

// The cases fix the order of the rules: current language folder, then the plain path, then
// English, and time only within one rank. A Japanese copy of time 1 thus beats a plain one of time
// 900, while plain copies of times 5, 6 and 4 give the one with 6.
INSTANTIATE_TEST_SUITE_P(
    Priorities, ArchiveRanking,
    ::testing::Values(
        RankingCase{"CurrentLanguageBeatsNewerPlainCopy", u"lang_ja-JP",
                    {{0, "data\\a.txt", "plain", 900}, {0, "lang_ja-JP\\data\\a.txt", "ja", 1}}, u"data\\a.txt", "ja"},
        RankingCase{"PlainBeatsEnglishFallback", u"lang_ja-JP",
                    {{0, "lang_en-US\\data\\a.txt", "en", 900}, {1, "data\\a.txt", "plain", 1}}, u"data\\a.txt", "plain"},
        RankingCase{"EnglishFallbackWhenAlone", u"lang_ja-JP", {{0, "lang_en-US\\data\\a.txt", "en", 1}}, u"data\\a.txt", "en"},
        RankingCase{"EnglishCurrentRanksFirst", u"lang_en-US",
                    {{0, "data\\a.txt", "plain", 900}, {1, "lang_en-US\\data\\a.txt", "en", 1}}, u"data\\a.txt", "en"},
        RankingCase{"NewerTimeWinsATie", u"lang_ja-JP",
                    {{0, "data\\a.txt", "old", 5}, {1, "data\\a.txt", "new", 6}, {2, "data\\a.txt", "older", 4}},
                    u"data\\a.txt", "new"},
        RankingCase{"FirstMergedStaysOnEqualTimes", u"lang_ja-JP",
                    {{0, "data\\a.txt", "first", 5}, {1, "data\\a.txt", "second", 5}}, u"data\\a.txt", "first"},
        RankingCase{"OtherLanguageIsAnOrdinaryFolder", u"lang_ja-JP", {{0, "lang_fr-FR\\a.txt", "fr", 1}},
                    u"lang_fr-FR\\a.txt", "fr"},
        RankingCase{"LanguageFolderBelowRootIsOrdinary", u"lang_ja-JP", {{0, "data\\lang_ja-JP\\a.txt", "deep", 1}},
                    u"data\\lang_ja-JP\\a.txt", "deep"},
        RankingCase{"LookupIgnoresCase", u"lang_ja-JP", {{0, "data\\foo.dat", "foo", 1}}, u"DATA\\Foo.DAT", "foo"},
        RankingCase{"WildcardFindsAMatch", u"lang_ja-JP", {{0, "data\\only.dat", "one", 1}}, u"data\\*.DAT", "one"},
        RankingCase{"QuestionMarkIsOneCharacter", u"lang_ja-JP", {{0, "data\\ab.dat", "ab", 1}}, u"data\\a?.dat", "ab"},
        RankingCase{"StarDotStarMatchesNamesWithoutDot", u"lang_ja-JP", {{0, "bare", "b", 1}}, u"*.*", "b"},
        RankingCase{"MissingComponentIsNotFound", u"lang_ja-JP", {{0, "data\\a.txt", "a", 1}}, u"nothing\\a.txt",
                    "<missing>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, EntryRecordIsFiftyTwoBytesAtItsOffsets) {
  // Nearly every byte of the numbers differs, so a field read from a wrong offset or in a wrong
  // byte order cannot match by chance.
  Bytes index;
  PakWriter::PutEntry(index, 0x0102030405060708ull, 0x1112131415161718ull, 0x2122232425262728ull, 0x10,
                      0x3132333435363738ull, "x");
  // The fixed record is followed by the name and its zero byte, two bytes for "x".
  ASSERT_EQ(index.size(), 52u + 2u);
  ASSERT_EQ(PakEntrySize, 52u);
  const PakEntry entry = ReadPakEntry(index.data());
  EXPECT_EQ(entry.data_offset, 0x0102030405060708ull);
  EXPECT_EQ(entry.size, 0x1112131415161718ull);
  EXPECT_EQ(entry.packed_size, 0x2122232425262728ull);
  EXPECT_TRUE(entry.is_directory());
  // The 64-bit time splits into halves: the low one holds the last four bytes of the number,
  // 0x35363738.
  EXPECT_EQ(entry.last_write.dwLowDateTime, 0x35363738u);
  EXPECT_EQ(entry.last_write.dwHighDateTime, 0x31323334u);
}

TEST_F(FilesTest, FindArchiveEntryFillsNameSizeAndTime) {
  PakWriter writer;
  writer.Add("data\\Foo.dat", "12345", 77);
  writer.Add("data\\bar.dat", "", 1);
  ASSERT_TRUE(Mount(writer));
  FileInfo info;
  ASSERT_TRUE(FindArchiveEntry(&info, (ProgramW() + u"data\\foo.DAT").c_str()));
  // The name is the last path component in capitals, neither as it was added (Foo.dat) nor as it
  // was asked for (foo.DAT).
  EXPECT_EQ(info.name, u"FOO.DAT");
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.last_write.dwLowDateTime, 77u);
  ASSERT_TRUE(FindArchiveEntry(&info, u"data"));
  EXPECT_EQ(info.size, 2u);  // a folder's size is its entry count
  EXPECT_EQ(ReadEntry(u"data\\bar.dat"), "");
}

TEST_F(FilesTest, ReadIntoASmallerBufferFillsIt) {
  PakWriter writer;
  std::string big(300000, '\0');
  // The i / 13 term shifts the sequence every 13 characters, so data that is moved or repeated by
  // a block would not compare equal.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  writer.Add("big.bin", big);
  ASSERT_TRUE(Mount(writer));
  EXPECT_EQ(ReadEntry(u"big.bin"), big);
  std::string part(1000, '\0');
  DWORD got = 0;
  // A buffer smaller than the entry is not an error: the call succeeds and reports the 1000 bytes
  // it wrote.
  ASSERT_TRUE(ReadArchiveFile(u"big.bin", part.data(), 1000, &got));
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(part, big.substr(0, 1000));
}

TEST_F(FilesTest, AnIncompressibleEntryReadsWholeAndInPart) {
  // Deflate keeps such bytes in stored blocks, which the reader copies straight into the buffer.
  PakWriter writer;
  std::string noise(200000, '\0');
  std::uint32_t seed = 12345;
  // The top byte of the state is taken because the low bits of such a generator repeat after short
  // periods, which Deflate could pack.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  writer.Add("noise.bin", noise);
  ASSERT_TRUE(Mount(writer));
  EXPECT_EQ(ReadEntry(u"noise.bin"), noise);
  std::string part(70000, '\0');  // ends inside a block and past the first read
  DWORD got = 0;
  ASSERT_TRUE(ReadArchiveFile(u"noise.bin", part.data(), static_cast<DWORD>(part.size()), &got));
  EXPECT_EQ(got, part.size());
  EXPECT_EQ(part, noise.substr(0, part.size()));
}

// The same generator as in the test above. The bytes depend on the seed alone, so a failure
// repeats from run to run.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string noise(size, '\0');
  for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  return noise;
}

// Archives are read through a view of the whole file; one that cannot be mapped is read
// through its file, with the same results.
struct ReadPath {
  const char* name;
  const char* failing_at_open;   // a call forced to fail while the archive is opened, or null
  const char* failing_at_reads;  // a call forced to fail while its entries are read, or null
};

class ArchiveReadPath : public FilesTest, public ::testing::WithParamInterface<ReadPath> {
 protected:
  // Clears the forced failures even when an ASSERT has left the test early, and before the base
  // class cleans up, so that they reach neither the clean-up nor the next test.
  void TearDown() override {
    platform::test::ClearFileFailures();
    FilesTest::TearDown();
  }
};

TEST_P(ArchiveReadPath, ReadsEveryEntryWholeAndInPart) {
  PakWriter writer;
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i % 977) + " of the story\n";
  const std::string noise = Noise(200000, 777);
  writer.Add("data\\text.txt", text);
  writer.Add("data\\noise.bin", noise);
  writer.Add("empty.txt", "");
  // A failure forced here must not stop the mount: the archive has to open without its mapping.
  if (GetParam().failing_at_open) platform::test::FailFileCall(GetParam().failing_at_open, ERROR_NOT_ENOUGH_MEMORY);
  ASSERT_TRUE(Mount(writer));
  // Ends the failure at opening, so that the reads below meet just the one named for them, if
  // there is one.
  platform::test::ClearFileFailures();
  // With ReadFile failing, the reads below can succeed only if the entries come from the mapped
  // view.
  if (GetParam().failing_at_reads) platform::test::FailFileCall(GetParam().failing_at_reads, ERROR_READ_FAULT);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a failure.
  EXPECT_TRUE(ReadEntry(u"data\\text.txt") == text);
  EXPECT_TRUE(ReadEntry(u"data\\noise.bin") == noise);
  EXPECT_EQ(ReadEntry(u"empty.txt"), "");
  std::string part(70000, '\0');  // ends inside a block and past the file path's first read
  DWORD got = 0;
  ASSERT_TRUE(ReadArchiveFile(u"data\\noise.bin", part.data(), static_cast<DWORD>(part.size()), &got));
  EXPECT_EQ(got, part.size());
  EXPECT_TRUE(part == noise.substr(0, got));
  // The buffer still holds noise from the read before, so the comparison stops at got, which must
  // be 1000 for the two to be equal.
  ASSERT_TRUE(ReadArchiveFile(u"data\\text.txt", part.data(), 1000, &got));
  EXPECT_EQ(part.substr(0, got), text.substr(0, 1000));
}

// These names contain spaces, which GoogleTest does not take, so they go through ByName and are
// not returned as they stand.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveReadPath,
                         ::testing::Values(ReadPath{"mapped without read calls", nullptr, "ReadFile"},
                                           ReadPath{"mapping refused", "CreateFileMappingW", nullptr},
                                           ReadPath{"view refused", "MapViewOfFile", nullptr}),
                         test_support::ByName());

// Another program cuts the archive short while it is open: what is gone fails to read (nothing
// is reported read), what is left still reads, and the process goes on.
TEST_F(FilesTest, AnArchiveCutShortOnDiskFailsOnlyTheReadsOfWhatIsGone) {
  PakWriter writer;
  const std::string noise = Noise(400000, 31);
  writer.Add("a.txt", "first entry");
  writer.Add("noise.bin", noise);
  ASSERT_TRUE(Mount(writer));
  // The noise does not compress, so its 400000 bytes cannot fit in the 100000 that stay. The small
  // entry added first is expected to lie before the cut.
  std::filesystem::resize_file(program() / "data.pak", 100000);
  std::string buffer(noise.size(), '\0');
  // Starts at a value the call would not produce, so the 0 below proves that a failed read writes
  // the count.
  DWORD got = 12345;
  EXPECT_FALSE(ReadArchiveFile(u"noise.bin", buffer.data(), static_cast<DWORD>(buffer.size()), &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(ReadEntry(u"a.txt"), "first entry");
}

TEST_F(FilesTest, OpenArchivesSetsEveryEventAndStopsAtARefusedArchive) {
  PakWriter good;
  good.Add("a.txt", "a");
  good.Write(program() / "a.pak");
  Bytes index, data;
  good.Encode(index, data);
  // The contents are those of the good archive; the nonzero field10 is the one difference that
  // gets b.pak refused.
  PakWriter::WriteBytes(program() / "b.pak", PakWriter::Assemble(index, 1, data, 1, /*field10=*/1));
  good.Write(program() / "c.pak");
  EXPECT_FALSE(OpenArchives((ProgramW() + u"*.pak").c_str()));
  const std::vector<HANDLE> events = GetArchiveEvents();
  ASSERT_EQ(events.size(), 2u);  // c.pak was not reached
  // Waits for both events together: the refused archive has to set its event too, or whoever waits
  // for all of them would never wake.
  EXPECT_EQ(WaitForMultipleObjects(2, events.data(), TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(ReadEntry(u"a.txt"), "a");
}

// A file of zero bytes counts as an archive without entries and gets an event like the others,
// while the 10-byte file of the TruncatedHeader case below is refused.
TEST_F(FilesTest, AnEmptyArchiveHoldsNothingAndTheNextOneOpens) {
  WriteLoose("a.pak", "");
  PakWriter writer;
  writer.Add("b.txt", "b");
  writer.Write(program() / "b.pak");
  EXPECT_TRUE(OpenArchives((ProgramW() + u"*.pak").c_str()));
  const std::vector<HANDLE> events = GetArchiveEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(WaitForMultipleObjects(2, events.data(), TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(ReadEntry(u"b.txt"), "b");
}

TEST_F(FilesTest, AWorkerThatCannotStartStillSetsItsEvent) {
  PakWriter writer;
  writer.Add("a.txt", "a");
  writer.Write(program() / "a.pak");
  // A manual-reset event that starts unset. The test creates it and closes it; OpenArchive is only
  // lent the handle.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  tovrane::files::test::FailNextArchiveWorker();
  EXPECT_FALSE(OpenArchive((ProgramW() + u"a.pak").c_str(), event));
  // A timeout of 0 does not wait, so the event must already be set when OpenArchive returns.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST_F(FilesTest, ManyWorkersMergeWhileLookupsRun) {
  for (int i = 0; i < 8; ++i) {
    PakWriter writer;
    // All eight archives hold the same 200 names. Archive i stores the text i with time i + 1, so
    // "7" has to win whatever order the workers finish in.
    for (int j = 0; j < 200; ++j) writer.Add("f" + std::to_string(j) + ".txt", std::to_string(i), static_cast<std::uint64_t>(i + 1));
    writer.Write(program() / ("p" + std::to_string(i) + ".pak"));
  }
  std::thread reader([] {
    // The result is ignored because the name may not be merged yet; the lookups are there to
    // overlap with the merging.
    for (int k = 0; k < 200; ++k) FindArchiveEntry(nullptr, u"f1.txt");
  });
  EXPECT_TRUE(OpenArchives((ProgramW() + u"*.pak").c_str()));
  reader.join();
  const std::vector<HANDLE> events = GetArchiveEvents();
  // Returning from OpenArchives does not by itself show that the merges are over, so all the
  // events are awaited before the final lookup.
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(ReadEntry(u"f199.txt"), "7");  // the newest copy
}

// Damaged archives: each is refused (or its entry read fails) without reading past its end.
struct DamageCase {
  const char* name;
  // A case either changes the index, data or root count that the test then assembles, or fills
  // archive itself when the damage belongs to the finished file. The lambdas below capture
  // nothing, so they convert to this plain function pointer.
  void (*damage)(Bytes& index, Bytes& data, std::uint32_t& root_count, Bytes& archive);
};

class DamagedArchive : public FilesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchive, IsRefusedWithALogLine) {
  PakWriter writer;
  writer.Add("data\\a.txt", "hello hello hello");
  writer.Add("data\\b.txt", "world");
  Bytes index, data, archive;
  writer.Encode(index, data);
  std::uint32_t root_count = writer.RootCount();
  GetParam().damage(index, data, root_count, archive);
  // An archive left empty means the case damaged only the parts.
  if (archive.empty()) archive = PakWriter::Assemble(index, root_count, data, 1);
  PakWriter::WriteBytes(program() / "bad.pak", archive);
  EXPECT_FALSE(OpenArchive((ProgramW() + u"bad.pak").c_str(), nullptr));
  // Nothing of a refused archive may be found, not even an entry that the damage did not touch.
  EXPECT_FALSE(FindArchiveEntry(nullptr, u"data\\a.txt"));
  EXPECT_NE(Log().find(u"OpenArchive:"), std::u16string::npos);
}

// The index starts with the folder "data", then a.txt and b.txt. Cutting 30 bytes breaks the last
// record, which is 52 + 6 = 58 bytes long; offset 8 is the folder's size field, its entry count;
// and dropping the last byte takes the zero that ends "b.txt".
INSTANTIATE_TEST_SUITE_P(
    Refused, DamagedArchive,
    ::testing::Values(
        DamageCase{"IndexCutShort", [](Bytes& index, Bytes&, std::uint32_t&, Bytes&) { index.resize(index.size() - 30); }},
        DamageCase{"RootCountTooLarge", [](Bytes&, Bytes&, std::uint32_t& root, Bytes&) { root = 0xFFFFFFFF; }},
        DamageCase{"FolderCountTooLarge",
                   [](Bytes& index, Bytes&, std::uint32_t&, Bytes&) { test_support::PutLe(index, 8, 100000, 8); }},
        DamageCase{"NameWithoutEnd", [](Bytes& index, Bytes&, std::uint32_t&, Bytes&) { index.pop_back(); }},
        DamageCase{"DataPastTheEnd", [](Bytes&, Bytes& data, std::uint32_t&, Bytes&) { data.resize(data.size() / 2); }},
        DamageCase{"HugeClaimedSize",
                   [](Bytes& index, Bytes&, std::uint32_t&, Bytes&) {
                     // The first file entry follows the folder entry "data" (52 + 5 bytes).
                     test_support::PutLe(index, 57 + 8, 0xFFFFFFFFFFull, 8);
                   }},
        DamageCase{"GarbledIndexStream",
                   [](Bytes& index, Bytes& data, std::uint32_t& root, Bytes& archive) {
                     archive = PakWriter::Assemble(index, root, data, 1);
                     // Damages the archive after it is assembled, so the packed stream is hit and
                     // not the index it was made from.
                     for (std::size_t i = 40; i < 48; ++i) archive[i] ^= 0xA5;
                   }},
        DamageCase{"WrongUnpackedSize",
                   [](Bytes& index, Bytes& data, std::uint32_t& root, Bytes& archive) {
                     // The stated size is 9 more than the index really has, while the stream
                     // itself stays intact.
                     archive = PakWriter::Assemble(index, root, data, 1, 0, static_cast<std::uint32_t>(index.size() + 9));
                   }},
        DamageCase{"TruncatedHeader",
                   [](Bytes& index, Bytes& data, std::uint32_t& root, Bytes& archive) {
                     archive = PakWriter::Assemble(index, root, data, 1);
                     archive.resize(10);
                   }},
        DamageCase{"IndexPastTheEnd",
                   [](Bytes& index, Bytes& data, std::uint32_t& root, Bytes& archive) {
                     archive = PakWriter::Assemble(index, root, data, 1);
                     // Keeps more than the 10 bytes of the case above, so that the header can be
                     // read but the index behind it is incomplete.
                     archive.resize(44);
                   }},
        DamageCase{"NoSignature",
                   [](Bytes& index, Bytes& data, std::uint32_t& root, Bytes& archive) {
                     archive = PakWriter::Assemble(index, root, data, 1);
                     archive[0] = 'Q';
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// An index of 2 MB that claims to unpack to 2 GB is refused at the cost of what its stream
// really gives: run in a child whose address space could not hold the stated size.
TEST_F(FilesTest, AnIndexClaimingMoreThanItsStreamGivesCostsOnlyItsData) {
  // Random bytes do not compress, so the packed stream stays near 2 MB. They make no valid index
  // either, so a refusal alone would prove little, and the child checks the log for the reason.
  Bytes noise(2 << 20);
  std::uint32_t x = 99;
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  PakWriter::WriteBytes(program() / "big.pak", PakWriter::Assemble(noise, 1, {}, 1, 0, 0x80000000u));
  const std::u16string path = ProgramW() + u"big.pak";
  // The limit of 1 GB would hamper the tests that follow, so it is set in a child process. The
  // child exits with 0 only when the archive was refused because its index did not inflate.
  EXPECT_EXIT(
      {
        test_support::LimitAddressSpace(std::size_t{1} << 30);
        const bool refused = !OpenArchive(path.c_str(), nullptr);
        std::exit(refused && Log().find(u"index does not inflate") != std::u16string::npos ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, ReadFailsOnDamagedEntryData) {
  PakWriter writer;
  writer.Add("a.txt", std::string(5000, 'x') + "tail");
  Bytes index, data;
  writer.Encode(index, data);
  // Only the entry data is garbled. The index stays whole, so the archive opens and the damage
  // shows when the entry is read.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= 0x5A;
  PakWriter::WriteBytes(program() / "a.pak", PakWriter::Assemble(index, 1, data, 1));
  ASSERT_TRUE(OpenArchive((ProgramW() + u"a.pak").c_str(), nullptr));
  EXPECT_EQ(ReadEntry(u"a.txt"), "<failed>");
}

TEST_F(FilesTest, ReadFailsWhenTheStreamGivesLessThanTheEntrySize) {
  Bytes index, data = test_support::RawDeflate("short", 5);
  // The stream is valid but ends after 5 bytes, where the entry promises 50. The read must fail
  // and not hand back a partly filled buffer as a success.
  PakWriter::PutEntry(index, 0, 50, data.size(), 0x20, 1, "a.txt");
  PakWriter::WriteBytes(program() / "a.pak", PakWriter::Assemble(index, 1, data, 1));
  ASSERT_TRUE(OpenArchive((ProgramW() + u"a.pak").c_str(), nullptr));
  EXPECT_EQ(ReadEntry(u"a.txt"), "<failed>");
}

}  // namespace
