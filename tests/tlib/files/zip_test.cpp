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

struct NameCase {
  int code;
  const char* name;
};
class ZlibNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(ZlibNames, HaveTheirDisplayText) { EXPECT_STREQ(ZlibResultName(GetParam().code), GetParam().name); }
INSTANTIATE_TEST_SUITE_P(All, ZlibNames,
                         ::testing::Values(NameCase{0, "Ok"}, NameCase{1, "Stream end"}, NameCase{2, "Need dict"},
                                           NameCase{-1, "Errno"}, NameCase{-2, "Stream error"}, NameCase{-3, "Data error"},
                                           NameCase{-4, "Mem error"}, NameCase{-5, "Buf error"},
                                           NameCase{-6, "Version error"}, NameCase{3, "Unknown ok"},
                                           NameCase{-7, "Unknown error"}),
                         test_support::ByName());

std::vector<BYTE> Pack(const std::string& text, int level = 6) {
  DWORD total = 0;
  BYTE* block = ByteToZip(level, text.data(), static_cast<DWORD>(text.size()), &total);
  std::vector<BYTE> out(block, block + total);
  LocalFree(block);
  return out;
}

std::string Unpack(const std::vector<BYTE>& zf, DWORD* size_out = nullptr) {
  DWORD size = 12345;
  BYTE* block = ZipToByte(zf.data(), static_cast<DWORD>(zf.size()), &size);
  if (size_out) *size_out = size;
  if (!block) return "<null>";
  std::string out(reinterpret_cast<char*>(block), size);
  LocalFree(block);
  return out;
}

TEST(ZipBuffers, EmptyInputPacksToHeaderAndEmptyFinalBlock) {
  const std::vector<BYTE> zf = Pack("");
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
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  EXPECT_EQ(Unpack(Pack(noise, 9)), noise);
}

struct DamageCase {
  const char* name;
  void (*damage)(std::vector<BYTE>&);
  const char16_t* log;
};
class DamagedZip : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedZip, IsRefusedWithoutReadingPastIt) {
  std::vector<BYTE> zf = Pack(std::string(3000, 'q') + "end of the text");
  GetParam().damage(zf);
  platform::test::DebugOutputCapture capture;
  DWORD size = 1;
  EXPECT_EQ(Unpack(zf, &size), "<null>");
  EXPECT_EQ(size, 0u);
  EXPECT_NE(capture.Text().find(GetParam().log), std::u16string::npos) << std::string(capture.Text().begin(), capture.Text().end());
}

INSTANTIATE_TEST_SUITE_P(
    Refused, DamagedZip,
    ::testing::Values(
        DamageCase{"UnpackedSizeTooSmall", [](std::vector<BYTE>& zf) { zf[4] = 10, zf[5] = 0; }, u"Buf error(-5)"},
        DamageCase{"UnpackedSizeTooLarge", [](std::vector<BYTE>& zf) { zf[5] += 1; }, u"Buf error(-5)"},
        DamageCase{"DamagedStream", [](std::vector<BYTE>& zf) { zf[12] = 0xFF, zf[13] = 0xFF; }, u"Data error(-3)"},
        DamageCase{"TruncatedBuffer", [](std::vector<BYTE>& zf) { zf.resize(zf.size() - 3); }, u"ZipToByte:header"},
        DamageCase{"ShortHeader", [](std::vector<BYTE>& zf) { zf.resize(7); }, u"ZipToByte:header"},
        DamageCase{"WrongSignature", [](std::vector<BYTE>& zf) { zf[0] = 'X'; }, u"ZipToByte:header"},
        DamageCase{"WrongVersion", [](std::vector<BYTE>& zf) { zf[2] = 2; }, u"ZipToByte:header"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZipBuffers, FailedAllocationIsLogged) {
  platform::test::DebugOutputCapture capture;
  platform::test::FailLocalAlloc(1);
  DWORD total = 0;
  EXPECT_EQ(ByteToZip(6, "abc", 3, &total), nullptr);
  EXPECT_NE(capture.Text().find(u"ByteToZip:LocalAlloc: error. 8"), std::u16string::npos);
}

TEST(ZipStream, InflatesThroughASmallWindowInSteps) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + (i * i) % 23);
  DWORD total = 0;
  BYTE* zf = ByteToZip(6, text.data(), static_cast<DWORD>(text.size()), &total);
  _CZip zip(256);
  ASSERT_EQ(zip.start_inflate(), Z_OK);
  std::string out(text.size(), '\0');
  DWORD done = 0;
  for (DWORD at = 12; at < total; at += 100) {
    const DWORD step = std::min<DWORD>(100, total - at);
    zip.write(zf + at, step);
    done += zip.read(out.data() + done, static_cast<DWORD>(out.size()) - done);
  }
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
  char chunk[37];
  for (DWORD at = 12; at < total; at += 64) {
    zip.write(zf + at, std::min<DWORD>(64, total - at));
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
  EXPECT_EQ(zip.write(zf + 12, total - 12), Z_BUF_ERROR);
  LocalFree(zf);
}

}  // namespace
