#include "tlib/tagged/fld_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "tlib/sys/log_stream.h"

namespace {

constexpr std::uint32_t kRecord = 4;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An FLD file: magic, stated size (or the real one), for FLD1 record size and count, records.
std::vector<std::uint8_t> fld(const char* magic, std::uint32_t records, int size_error = 0,
                              std::uint32_t stated_record = kRecord, int stated_count = -1, int trailing = 0) {
  std::vector<std::uint8_t> out(magic, magic + 4);
  put_u32(out, 0);
  const bool v1 = std::strcmp(magic, "FLD1") == 0;
  if (v1) {
    put_u32(out, stated_record);
    put_u32(out, stated_count < 0 ? records : static_cast<std::uint32_t>(stated_count));
  }
  for (std::uint32_t i = 0; i < records * kRecord; ++i) out.push_back(static_cast<std::uint8_t>(i));
  out.insert(out.end(), static_cast<std::size_t>(trailing), 0xEE);
  const std::uint32_t size = static_cast<std::uint32_t>(out.size()) + static_cast<std::uint32_t>(size_error);
  std::memcpy(out.data() + 4, &size, 4);
  return out;
}

struct fld_case {
  const char* name;
  std::vector<std::uint8_t> file;
  std::size_t records;
  const char16_t* logged;  // the whole log text
};

class FldHeader : public testing::TestWithParam<fld_case> {};

TEST_P(FldHeader, YieldsRecordsAndLogLines) {
  const auto& c = GetParam();
  platform::test::DebugOutputCapture capture;
  auto image = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[c.file.size() + 4]);
  std::memcpy(image.get(), c.file.data(), c.file.size());
  const tovrane::fld_records records =
      tovrane::fld_records_from_image(image, c.file.size(), u"btUnit", true, kRecord);
  EXPECT_EQ(records.first ? static_cast<std::size_t>(records.end - records.first) / kRecord : 0u, c.records);
  EXPECT_EQ(capture.Text(), std::u16string(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FldHeader,
    testing::Values(
        fld_case{"fld0_trailing_bytes_ignored", fld("FLD0", 3, 0, kRecord, -1, 2), 3, u""},
        fld_case{"size_field_off_by_one", fld("FLD1", 3, 1), 0,
                 u"src/tlib/tdlFLD(134): error: file size. read size:28 wrote size:29 btUnit\r\n"},
        fld_case{"count_larger_than_present", fld("FLD1", 10, 0, kRecord, 12), 10,
                 u"src/tlib/tdlFLD(167): warning: element count. read count:10 recorded count:12 btUnit\r\n"},
        fld_case{"count_smaller_than_present", fld("FLD1", 12, 0, kRecord, 10), 10,
                 u"src/tlib/tdlFLD(167): warning: element count. read count:12 recorded count:10 btUnit\r\n"},
        fld_case{"record_size_differs", fld("FLD1", 3, 0, 8), 0,
                 u"src/tlib/tdlFLD(162): error: element size. request size:4 recorded size:8 btUnit\r\n"},
        fld_case{"header_only_no_size_message", fld("FLD1", 0, 0, 8), 0, u""},
        fld_case{"seven_bytes", std::vector<std::uint8_t>(7, 0x46), 0,
                 u"src/tlib/tdlFLD(129): error: unknown file format. btUnit\r\n"},
        fld_case{"unknown_version", fld("FLD2", 2), 0, u"src/tlib/tdlFLD(175): error: unknown file version. btUnit\r\n"},
        fld_case{"size_checked_before_magic", fld("XXXX", 2, -1), 0,
                 u"src/tlib/tdlFLD(134): error: file size. read size:16 wrote size:15 btUnit\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FldHeader, ShortFld1HeaderIsReported) {
  platform::test::DebugOutputCapture capture;
  std::vector<std::uint8_t> file{'F', 'L', 'D', '1', 12, 0, 0, 0, 4, 0, 0, 0};
  const auto result = tovrane::check_fld_header(file.data(), file.data() + file.size(), u"btUnit", kRecord);
  EXPECT_EQ(result.first, nullptr);
  EXPECT_EQ(capture.Text(), u"src/tlib/tdlFLD(154): error: header size. read size:12 header size:16 btUnit\r\n");
}

TEST(FldHeader, NegativeRecordedCountLoadsNothing) {
  platform::test::DebugOutputCapture capture;
  std::vector<std::uint8_t> file = fld("FLD1", 2);
  std::memset(file.data() + 12, 0xFF, 4);  // a count of -1 as a signed number
  auto image = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[file.size()]);
  std::memcpy(image.get(), file.data(), file.size());
  const auto records = tovrane::fld_records_from_image(image, file.size(), u"btUnit", true, kRecord);
  EXPECT_EQ(records.first, nullptr);
  EXPECT_EQ(capture.Text(), u"src/tlib/tdlFLD(167): warning: element count. read count:2 recorded count:4294967295 btUnit\r\n");
}

TEST(FldHeader, HeaderlessFileIsAllRecords) {
  auto image = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[10]());
  const auto records = tovrane::fld_records_from_image(image, 10, u"btLevel", false, 4);
  EXPECT_EQ(records.end - records.first, 8);
}

TEST(LogStream, FlushWritesOnlyWithTheSwitchOn) {
  platform::test::DebugOutputCapture capture;
  auto& log = tovrane::LOG::logstream::instance();
  log << "kept";
  EXPECT_EQ(capture.Text(), u"");  // nothing before the flush
  log.flush();
  log.flush();  // an empty flush writes nothing
  EXPECT_EQ(capture.Text(), u"kept");
}

}  // namespace
