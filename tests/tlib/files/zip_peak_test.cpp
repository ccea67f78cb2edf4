// The memory a ZF buffer costs when its stream stops far short of the size its header states,
// measured in a child process so the figure is that unpacking's own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/kernel/local_memory.h"
#include "tlib/files/stored_fields.h"
#include "tlib/files/zip.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kProduced = 256 * kMiB;
// Large enough that the stated 4 GiB passes the expansion check, and a quarter of a size that
// falls just short of the produced data, so the output must grow once more past it.
constexpr DWORD kPackedField = 4'160'000;

// A ZF buffer whose stream inflates to `kProduced` zero bytes while its header claims
// 0xFFFFFFFF; packed chunk by chunk so that making it costs little memory.
std::vector<BYTE> LyingBuffer() {
  std::vector<BYTE> zf(ZipHeaderSize + kPackedField);
  stored::PutU16(zf.data(), ZipSignature);
  stored::PutU16(zf.data() + 2, ZipVersion);
  stored::PutU32(zf.data() + 4, 0xFFFFFFFFu);
  stored::PutU32(zf.data() + 8, kPackedField);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<BYTE> zeros(kMiB);
  z.next_out = zf.data() + ZipHeaderSize;
  z.avail_out = kPackedField;
  for (std::size_t fed = 0; fed < kProduced; fed += kMiB) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(kMiB);
    deflate(&z, fed + kMiB == kProduced ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&z);
  return zf;  // the bytes after the stream's end are padding
}

// Runs in the child: unpacks, then exits 0 when the buffer was refused and the peak resident
// size stayed within the produced data plus `allowance`.
[[noreturn]] void UnpackAndReportPeak(const std::vector<BYTE>& zf, std::size_t allowance) {
  DWORD size = 1;
  BYTE* const block = ZipToByte(zf.data(), static_cast<DWORD>(zf.size()), &size);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  std::fprintf(stderr, "refused=%d size=%u peak=%zu MiB\n", block == nullptr, size, peak / kMiB);
  std::_Exit(block == nullptr && size == 0 && peak < kProduced + allowance ? 0 : 1);
}

// The same for the inflation of an archive's index: the stream of the lying buffer, inflated
// against the stated size.
[[noreturn]] void InflateAndReportPeak(const std::vector<BYTE>& zf, std::size_t allowance) {
  InflatedBytes out;
  const int code = InflateExactly(zf.data() + ZipHeaderSize, kPackedField, 0xFFFFFFFFu, out);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  std::fprintf(stderr, "code=%d size=%zu empty=%d peak=%zu MiB\n", code, out.size, out.data() == nullptr, peak / kMiB);
  std::_Exit(code == Z_BUF_ERROR && out.data() == nullptr && peak < kProduced + allowance ? 0 : 1);
}

class ZipBuffersDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own allocator sets the peak";
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the parent's pages do not count
  }
};

TEST_F(ZipBuffersDeathTest, AStreamShortOfAHugeStatedSizeCostsAboutItsData) {
  EXPECT_EXIT(UnpackAndReportPeak(LyingBuffer(), 150 * kMiB), ::testing::ExitedWithCode(0), "refused=1 size=0");
}

TEST_F(ZipBuffersDeathTest, AnIndexStreamShortOfAHugeStatedSizeCostsAboutItsData) {
  EXPECT_EXIT(InflateAndReportPeak(LyingBuffer(), 150 * kMiB), ::testing::ExitedWithCode(0), "code=-5 size=0 empty=1");
}

}  // namespace
