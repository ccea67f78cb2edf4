// Compressed buffers: zlib result names, ZF packing and the checks made before unpacking,
// and streaming through a small output window.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/local_memory.h"
#include "support/test_names.h"
#include "tlib/files/zip.h"

namespace {

// Tests the ZF buffer, a 12-byte header followed by a raw deflate stream, and the three ways to
// unpack it. ZipToByte and InflateExactly return a whole block, _CZip passes data through a window
// by alternating write and read, and ZipBufferReader fills the caller's memory piece by piece.
// Pack and Unpack wrap the allocating calls, so most tests can damage a buffer and look at the
// outcome. Failures are judged by the code, the emptied output and the logged text, while forced
// allocation failures are switched on after packing, which allocates too.
struct ZipNameCase {
  int code;
  const char* name;
};
class ZlibNames : public ::testing::TestWithParam<ZipNameCase> {};
TEST_P(ZlibNames, HaveTheirDisplayText) { EXPECT_STREQ(ZlibResultName(GetParam().code), GetParam().name); }
// Codes without a name of their own are told apart by sign: 3 reads "Unknown ok" and -7 "Unknown
// error".
INSTANTIATE_TEST_SUITE_P(All, ZlibNames,
                         ::testing::Values(ZipNameCase{0, "Ok"}, ZipNameCase{1, "Stream end"}, ZipNameCase{2, "Need dict"},
                                           ZipNameCase{-1, "Errno"}, ZipNameCase{-2, "Stream error"}, ZipNameCase{-3, "Data error"},
                                           ZipNameCase{-4, "Mem error"}, ZipNameCase{-5, "Buf error"},
                                           ZipNameCase{-6, "Version error"}, ZipNameCase{3, "Unknown ok"},
                                           ZipNameCase{-7, "Unknown error"}),
                         test_support::ByName());

// Copies the packed block into a vector and frees it, so that tests can alter or shorten the bytes
// without caring for ownership. The total counts the header as well.
std::vector<BYTE> Pack(const std::string& text, int level = 6) {
  DWORD total = 0;
  BYTE* block = ByteToZip(level, text.data(), static_cast<DWORD>(text.size()), &total);
  std::vector<BYTE> out(block, block + total);
  LocalFree(block);
  return out;
}

std::string Unpack(const std::vector<BYTE>& zf, DWORD* size_out = nullptr) {
  // A value that no test expects, so a failing call that forgets to set the size to 0 is noticed.
  DWORD size = 12345;
  BYTE* block = ZipToByte(zf.data(), static_cast<DWORD>(zf.size()), &size);
  // Handed out before the null check, because the refusal tests need the size of a failed call.
  if (size_out) *size_out = size;
  if (!block) return "<null>";
  std::string out(reinterpret_cast<char*>(block), size);
  LocalFree(block);
  return out;
}

TEST(ZipBuffers, EmptyInputPacksToHeaderAndEmptyFinalBlock) {
  const std::vector<BYTE> zf = Pack("");
  // Twelve header bytes plus the two bytes of an empty final deflate block, which is also why the
  // packed size at offset 8 is 2.
  ASSERT_EQ(zf.size(), 14u);
  EXPECT_EQ(zf[0], 'Z');
  EXPECT_EQ(zf[1], 'F');
  EXPECT_EQ(zf[2], 1);
  EXPECT_EQ(zf[8], 2);  // packed size
  EXPECT_EQ(Unpack(zf), "");
}

TEST(ZipBuffers, RoundTripsTextAndIncompressibleBytes) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Unpack(Pack(text)), text);
  std::string noise(100000, '\0');
  std::uint32_t x = 12345;
  // A generator with a fixed seed gives the same noise on every run. The top byte is taken because
  // the low bits of such a generator repeat quickly; the unsigned product simply wraps.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  EXPECT_EQ(Unpack(Pack(noise, 9)), noise);
}

struct ZipDamageCase {
  const char* name;
  void (*damage)(std::vector<BYTE>&);
  // Part of the expected message, which proves that the intended check refused the buffer and not
  // some other one.
  const char16_t* log;
};
class DamagedZip : public ::testing::TestWithParam<ZipDamageCase> {};

TEST_P(DamagedZip, IsRefusedWithoutReadingPastIt) {
  // 3000 + 15 characters make 3015, or 0x0BC7, so the header holds C7 at offset 4 and 0B at offset
  // 5.
  std::vector<BYTE> zf = Pack(std::string(3000, 'q') + "end of the text");
  GetParam().damage(zf);
  platform::test::DebugOutputCapture capture;
  DWORD size = 1;
  EXPECT_EQ(Unpack(zf, &size), "<null>");
  EXPECT_EQ(size, 0u);
  EXPECT_NE(capture.Text().find(GetParam().log), std::u16string::npos) << std::string(capture.Text().begin(), capture.Text().end());
}

// Adding 1 at offset 5 states 3271 bytes instead of 3015, so the stream ends too early; setting
// the two bytes to 10 and 0 makes it run on too long. FF at offset 12 gives the first deflate
// block an invalid type. Cutting three bytes leaves less than the packed size the header promises,
// so that case already fails at the header.
INSTANTIATE_TEST_SUITE_P(
    Refused, DamagedZip,
    ::testing::Values(
        ZipDamageCase{"UnpackedSizeTooSmall", [](std::vector<BYTE>& zf) { zf[4] = 10, zf[5] = 0; }, u"Buf error(-5)"},
        ZipDamageCase{"UnpackedSizeTooLarge", [](std::vector<BYTE>& zf) { zf[5] += 1; }, u"Buf error(-5)"},
        ZipDamageCase{"DamagedStream", [](std::vector<BYTE>& zf) { zf[12] = 0xFF, zf[13] = 0xFF; }, u"Data error(-3)"},
        ZipDamageCase{"TruncatedBuffer", [](std::vector<BYTE>& zf) { zf.resize(zf.size() - 3); }, u"ZipToByte:header"},
        ZipDamageCase{"ShortHeader", [](std::vector<BYTE>& zf) { zf.resize(7); }, u"ZipToByte:header"},
        ZipDamageCase{"WrongSignature", [](std::vector<BYTE>& zf) { zf[0] = 'X'; }, u"ZipToByte:header"},
        ZipDamageCase{"WrongVersion", [](std::vector<BYTE>& zf) { zf[2] = 2; }, u"ZipToByte:header"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZipBuffers, FailedAllocationIsLogged) {
  platform::test::DebugOutputCapture capture;
  // Makes the next allocation fail; the 8 in the log is ERROR_NOT_ENOUGH_MEMORY.
  platform::test::FailLocalAlloc(1);
  DWORD total = 0;
  EXPECT_EQ(ByteToZip(6, "abc", 3, &total), nullptr);
  EXPECT_NE(capture.Text().find(u"ByteToZip:LocalAlloc: error. 8"), std::u16string::npos);
}

TEST(ZipBuffers, FailedAllocationWhileUnpackingIsLogged) {
  // Packed before the failure is set, since packing allocates as well and would use it up.
  const std::vector<BYTE> zf = Pack(std::string(300000, 'z'));
  platform::test::DebugOutputCapture capture;
  platform::test::FailLocalAlloc(1);
  DWORD size = 1;
  EXPECT_EQ(Unpack(zf, &size), "<null>");
  // Switched off before the last Unpack, which shows that the same buffer is good once memory is
  // available.
  platform::test::FailLocalAlloc(0);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(capture.Text().find(u"ZipToByte:LocalAlloc: error. 8"), std::u16string::npos);
  EXPECT_EQ(Unpack(zf), std::string(300000, 'z'));  // grows past its first block
}

// InflateExactly: the stream of a ZF buffer against a stated size; what it gives and refuses.
struct ExactCase {
  const char* name;
  long size_change;  // added to the true size
  bool damage;       // the stream's first byte made an invalid block type
  // Passed to FailLocalAlloc: 0 forces nothing, 1 fails the first allocation.
  int fail_allocation;
  int code;
};
class InflateExactlyCases : public ::testing::TestWithParam<ExactCase> {};
TEST_P(InflateExactlyCases, GiveTheBytesOrAFailureWithNothing) {
  const std::string text(300000, 'q');  // grows past its first block
  std::vector<BYTE> zf = Pack(text);
  if (GetParam().damage) zf[ZipHeaderSize] = 0xFF;
  // Added as a signed number first, so that -1 gives 299999 before the cast to DWORD.
  const auto size = static_cast<DWORD>(static_cast<long>(text.size()) + GetParam().size_change);
  InflatedBytes out;
  platform::test::FailLocalAlloc(GetParam().fail_allocation);
  const int code = InflateExactly(zf.data() + ZipHeaderSize, static_cast<DWORD>(zf.size() - ZipHeaderSize), size, out);
  platform::test::FailLocalAlloc(0);
  EXPECT_EQ(code, GetParam().code);
  if (code == 0) {
    ASSERT_EQ(out.size, text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size), text);
  } else {
    // A failure hands out no partial data, even when most of the stream was already inflated.
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(out.data(), nullptr);
  }
}
// The true size is 300000. Stating 299999 leaves a byte over and stating 300001 leaves one
// missing; both count as Z_BUF_ERROR, so a caller cannot tell them apart by the code.
INSTANTIATE_TEST_SUITE_P(All, InflateExactlyCases,
                         ::testing::Values(ExactCase{"ExactSize", 0, false, 0, 0},
                                           ExactCase{"StatedShort", -1, false, 0, Z_BUF_ERROR},
                                           ExactCase{"StatedLong", 1, false, 0, Z_BUF_ERROR},
                                           ExactCase{"DamagedStream", 0, true, 0, Z_DATA_ERROR},
                                           ExactCase{"NoMemoryAtFirst", 0, false, 1, Z_MEM_ERROR}),
                         test_support::ByName());

TEST(ZipStream, InflatesThroughASmallWindowInSteps) {
  std::string text;
  // Repeats every 23 characters and so packs very small: a few input steps stand against the 79
  // windows that 20000 bytes fill. A read must therefore keep the stream running past one window.
  for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + (i * i) % 23);
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  _CZip zip(256);
  ASSERT_EQ(zip.start_inflate(), Z_OK);
  std::string out(text.size(), '\0');
  DWORD done = 0;
  // Starts at 12 to skip the header, because _CZip takes the bare stream.
  for (DWORD at = 12; at < total; at += 100) {
    const DWORD step = std::min<DWORD>(100, total - at);
    // The result is not checked: a full window is normal here, and the read that follows makes
    // room.
    zip.write(zf + at, step);
    done += zip.read(out.data() + done, static_cast<DWORD>(out.size()) - done);
  }
  // No new input, just the sign that all of it has been given; the last read then collects what
  // was still held back.
  zip.flush(Z_FINISH, nullptr);
  done += zip.read(out.data() + done, static_cast<DWORD>(out.size()) - done);
  LocalFree(zf);
  EXPECT_EQ(zip.failure(), 0);
  EXPECT_TRUE(zip.ended());
  EXPECT_EQ(done, text.size());
  EXPECT_EQ(out, text);
}

TEST(ZipStream, SmallReadsTakeEveryByteInOrder) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += static_cast<char>('A' + (i * 31 + i / 97) % 26);
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  _CZip zip(512);
  zip.start_inflate();
  std::string out;
  // 37 does not divide the window of 512 (13 reads leave 31 bytes), so reads keep crossing the
  // window's edge.
  char chunk[37];
  for (DWORD at = 12; at < total; at += 64) {
    zip.write(zf + at, std::min<DWORD>(64, total - at));
    // Drains the stream until it gives 0 before the next write, so little input has to wait.
    for (DWORD got; (got = zip.read(chunk, sizeof chunk)) > 0;) out.append(chunk, got);
  }
  zip.flush(Z_FINISH, nullptr);
  for (DWORD got; (got = zip.read(chunk, sizeof chunk)) > 0;) out.append(chunk, got);
  LocalFree(zf);
  EXPECT_EQ(zip.failure(), 0);
  EXPECT_EQ(out, text);
}

TEST(ZipStream, WriteReportsAFullWindow) {
  const std::string text(100000, 'z');
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  _CZip zip(64);
  zip.start_inflate();
  // 100000 bytes cannot fit a window of 64 while nobody reads. Z_BUF_ERROR here means "read
  // first", not a broken stream.
  EXPECT_EQ(zip.write(zf + 12, total - 12), Z_BUF_ERROR);
  LocalFree(zf);
}

// Input the stream could not take yet waits in the stream's own queue: a later flush must not
// read the caller's buffer, which the caller may have reused or freed after the write.
TEST(ZipStream, QueuedInputDoesNotDependOnTheCallersBuffer) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += static_cast<char>('a' + (i * 7 + i / 13) % 26);
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  std::vector<BYTE> input(zf + 12, zf + total);
  LocalFree(zf);
  _CZip zip(64);
  ASSERT_EQ(zip.start_inflate(), Z_OK);
  ASSERT_EQ(zip.write(input.data(), static_cast<DWORD>(input.size())), Z_BUF_ERROR);
  // If the stream still pointed at this memory, the passes below would inflate FF bytes and fail
  // or give other text.
  std::fill(input.begin(), input.end(), BYTE{0xFF});  // the caller's buffer is reused
  std::string out(64, '\0');
  ASSERT_EQ(zip.read(out.data(), 64), 64u);  // exactly the window: the stream does not run
  char chunk[100];
  // The limit on passes turns a stuck stream into a failed comparison instead of an endless loop.
  for (int pass = 0; pass < 10000 && !zip.ended(); ++pass) {
    // Without new input, a flush moves queued input on into the window that the reads have just
    // emptied.
    zip.flush(Z_NO_FLUSH, nullptr);
    for (DWORD got; (got = zip.read(chunk, sizeof chunk)) > 0;) out.append(chunk, got);
  }
  EXPECT_EQ(zip.failure(), 0);
  EXPECT_EQ(out, text);
}

// A stream without a window (size 0) reports no room on a write and delivers straight into
// the reader's buffer.
TEST(ZipStream, AStreamWithoutAWindowDeliversStraightIntoTheReader) {
  const std::string text(5000, 'w');
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  _CZip zip(0);
  ASSERT_EQ(zip.start_inflate(), Z_OK);
  char nothing[4];
  // Before any input arrives a read gives 0 and must not count as a failure, since the same stream
  // is used on.
  EXPECT_EQ(zip.read(nothing, sizeof nothing), 0u);
  EXPECT_EQ(zip.write(zf + 12, total - 12), Z_BUF_ERROR);
  // Can be freed at once, although nothing was delivered yet: the write queued the input.
  LocalFree(zf);
  std::string out(text.size(), '\0');
  EXPECT_EQ(zip.read(out.data(), static_cast<DWORD>(out.size())), text.size());
  EXPECT_EQ(zip.failure(), 0);
  EXPECT_EQ(out, text);
}

// A stated size the stream cannot produce is found out before any block is taken for it.
TEST(ZipBuffers, SizesTheStreamCannotBackAreRefusedBeforeAllocating) {
  std::vector<BYTE> zf = Pack(std::string(1000, 'q'));
  // States 0xFFFFFFF0 bytes, while deflate expands at most about 1032 times, so the few packed
  // bytes cannot reach it.
  zf[4] = 0xF0, zf[5] = zf[6] = zf[7] = 0xFF;  // far beyond what a few bytes can inflate to
  platform::test::DebugOutputCapture capture;
  // Serves as a tripwire: an attempt to allocate would fail and log LocalAlloc, so the absence of
  // that word proves that no block was asked for.
  platform::test::FailLocalAlloc(1);
  DWORD size = 1;
  EXPECT_EQ(Unpack(zf, &size), "<null>");
  platform::test::FailLocalAlloc(0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(capture.Text().find(u"LocalAlloc"), std::u16string::npos);
  EXPECT_NE(capture.Text().find(u"ZipToByte:_CZip::flush: error."), std::u16string::npos);
}

// ZipBufferReader: the stream read in pieces straight into the caller's memory.
TEST(ZipBufferReading, PiecesOfAnySizeGiveTheBytesInOrder) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += static_cast<char>('a' + (i * 7 + i / 131) % 26);
  const std::vector<BYTE> zf = Pack(text);
  ZipBufferReader reader;
  ASSERT_TRUE(reader.open(zf.data(), static_cast<DWORD>(zf.size()), 1u << 20));
  EXPECT_EQ(reader.left(), text.size());
  std::string out(text.size(), '\0');
  DWORD at = 0;
  // The pieces add up to 169640, which leaves 30360 bytes for finish. The 0 checks that an empty
  // read succeeds and moves nothing.
  for (DWORD piece : {1u, 7u, 0u, 4096u, 65536u, 100000u}) {
    ASSERT_TRUE(reader.read(out.data() + at, piece)) << at;
    at += piece;
  }
  // Asking for one byte too many is refused without spoiling the reader: the finish after it still
  // succeeds.
  EXPECT_FALSE(reader.read(out.data(), reader.left() + 1));  // more than the stated size
  ASSERT_TRUE(reader.finish());  // reads past the rest
  EXPECT_EQ(reader.left(), 0u);
  // Compares just the part that was read, as finish does not store the rest in out.
  EXPECT_EQ(out.substr(0, at), text.substr(0, at));
}

struct ReaderCase {
  const char* name;
  long size_change;  // added to the true size in the header
  bool damage;       // the stream's first byte made an invalid block type
  // The largest unpacked size the caller accepts; a header that states more is refused by open.
  DWORD limit;
  // Tells whether the fault shows in the header, or only once the stream has been read.
  bool opens;
  const char16_t* log;
};
class ZipBufferReaderCases : public ::testing::TestWithParam<ReaderCase> {};
TEST_P(ZipBufferReaderCases, RefuseWhatZipToByteRefuses) {
  const std::string text(300000, 'q');
  std::vector<BYTE> zf = Pack(text);
  const auto size = static_cast<DWORD>(static_cast<long>(text.size()) + GetParam().size_change);
  // Writes the changed size back in the header's byte order, lowest byte first.
  zf[4] = static_cast<BYTE>(size), zf[5] = static_cast<BYTE>(size >> 8), zf[6] = static_cast<BYTE>(size >> 16);
  zf[7] = static_cast<BYTE>(size >> 24);
  if (GetParam().damage) zf[ZipHeaderSize] = 0xFF;
  platform::test::DebugOutputCapture capture;
  ZipBufferReader reader;
  const bool opened = reader.open(zf.data(), static_cast<DWORD>(zf.size()), GetParam().limit);
  EXPECT_EQ(opened, GetParam().opens);
  if (opened) {
    // The stream's end is first reached here, so a size wrong by one passes open and is caught by
    // finish.
    EXPECT_FALSE(reader.finish());
  }
  // A refusal is final, whether it came from open or from finish: not even one byte can be read.
  EXPECT_FALSE(reader.read(zf.data(), 1));  // nothing more once refused
  EXPECT_NE(capture.Text().find(GetParam().log), std::u16string::npos) << std::string(capture.Text().begin(), capture.Text().end());
}
// 300000 against a limit of 299999 shows that the limit is exact. The last case states 134517727
// bytes with the highest limit possible, so its refusal must come from comparing that size with
// the length of the stream.
INSTANTIATE_TEST_SUITE_P(
    All, ZipBufferReaderCases,
    ::testing::Values(ReaderCase{"StreamRunsOnPastTheSize", -1, false, 1u << 20, true, u"Buf error(-5)"},
                      ReaderCase{"StreamEndsBeforeTheSize", 1, false, 1u << 20, true, u"Buf error(-5)"},
                      ReaderCase{"DamagedStream", 0, true, 1u << 20, true, u"Data error(-3)"},
                      ReaderCase{"SizeAboveTheLimit", 0, false, 299999, false, u"unpacked size 300000 refused"},
                      ReaderCase{"SizeTheStreamCannotReach", 0x7FFFFFF, false, 0xFFFFFFFFu, false, u"refused"}),
    test_support::ByName());

TEST(ZipBufferReading, AHeaderZipToByteRefusesIsRefused) {
  std::vector<BYTE> zf = Pack("some text");
  zf[0] = 'X';
  platform::test::DebugOutputCapture capture;
  ZipBufferReader reader;
  EXPECT_FALSE(reader.open(zf.data(), static_cast<DWORD>(zf.size()), 1000));
  // Seven bytes are fewer than the header needs, so this call must be refused whatever they hold.
  EXPECT_FALSE(reader.open(zf.data(), 7, 1000));
  EXPECT_EQ(reader.left(), 0u);
  EXPECT_NE(capture.Text().find(u"ZipBufferReader:header: error. no signature"), std::u16string::npos);
}

}  // namespace
