#include "tlib/sys/environment_report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/system_info.h"
#include "support/test_names.h"

namespace {

using namespace tovrane;

struct SizeCase {
  std::int64_t bytes;
  const char* text;
};

class ByteSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizes, PrintInUnitsOf1024) {
  EXPECT_STREQ(format_byte_size_signed(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteSizes,
                         testing::Values(SizeCase{0, "0byte"}, SizeCase{1023, "1023byte"}, SizeCase{1024, "1KB"},
                                         SizeCase{1536, "1KB"}, SizeCase{1048575, "1023KB"},
                                         SizeCase{1572864, "1.50MB"}, SizeCase{1073741824, "1.00GB"},
                                         SizeCase{-1536, "-1KB"}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return test_support::TestName(info.param.bytes) + "_bytes";
                         });

TEST(EnvironmentReport, BrandStringsLoseOuterAndDoubledBlanks) {
  EXPECT_EQ(CleanBrandString("   Intel(R)  Core(TM)   i7  "), "Intel(R) Core(TM) i7");
  EXPECT_EQ(CleanBrandString(""), "");
}

TEST(EnvironmentReport, NamesWithoutABrandString) {
  EXPECT_EQ(FindVendorIndex("GenuineIntel"), 0);
  EXPECT_EQ(FindVendorIndex("AuthenticAMD"), 1);
  EXPECT_EQ(FindVendorIndex("SomethingNew"), 11);
  // Family 6, model 8, type 0: the name table; brand index 0 leaves it.
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 0), "Intel PentiumIII or Xeon or Celeron Processor");
  // Brand index 8 replaces it; index 5 has no name.
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 8), "Intel Pentium4 Processor");
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 5), "Intel  Unknown Processor (Type:00 Family:6, Model:8)");
  EXPECT_EQ(DeriveProcessorName(11, 0x1500, 0), "Unknown  Unknown Processor (Type:01 Family:5, Model:0)");
}

TEST(EnvironmentReport, FeatureWordsInOrder) {
  EnvironmentInfo info{};
  info.features = (1u << 0) | (1u << 4) | (1u << 23) | (1u << 26);
  info.features2 = (1u << 20) | (1u << 28) | (1u << 12);
  info.structured_features = (1u << 5) | (1u << 3);
  info.extended_features = 1u << 29;
  EXPECT_EQ(DescribeFeatures(info, 0), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI1 FMA Intel64 ");
  EXPECT_EQ(DescribeFeatures(info, 1), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI1 FMA AMD64 ");
}

TEST(EnvironmentReport, VersionFlags) {
  EXPECT_EQ(OsFlagsOf(10, 0, 22000), 0x3Fu);
  EXPECT_EQ(OsFlagsOf(10, 0, 19045), 0x1Fu);
  EXPECT_EQ(OsFlagsOf(6, 1, 7601), 0x03u);
  EXPECT_EQ(OsFlagsOf(5, 1, 2600), 0x00u);
}

TEST(EnvironmentReport, WrittenAsTheInformationSection) {
  platform::test::DebugOutputCapture capture;
  EnvironmentInfo info{};
  BuildEnvironmentReport(info);
  const std::u16string text = capture.Text();
  EXPECT_NE(text.find(u"[Information]"), std::u16string::npos);
  EXPECT_NE(text.find(u"OS:              "), std::u16string::npos);
  EXPECT_NE(text.find(u"User Language:   "), std::u16string::npos);
  EXPECT_NE(text.find(u"Memory:          "), std::u16string::npos);
  EXPECT_NE(text.find(u"Drive List:      C: HDD"), std::u16string::npos);
  EXPECT_EQ(info.size, sizeof(EnvironmentInfo));
  EXPECT_EQ(info.os_flags, 0x3Fu);
  EXPECT_GE(info.logical_processors, 1u);
  EXPECT_NE(info.drives[2] & kDrivePresent, 0u);
  EXPECT_GT(info.memory.total_physical, 0u);
  if (platform::HasCpuid()) {
    EXPECT_NE(text.find(u"CPU Vendor:"), std::u16string::npos);
    EXPECT_NE(info.processor_name[0], 0);
    EXPECT_GE(info.physical_cores, 1u);
  }
}

TEST(EnvironmentReport, WithoutTheHostsDescriptionTheVersionIsShown) {
  platform::test::SetOperatingSystemTextAbsent(true);
  platform::test::DebugOutputCapture capture;
  EnvironmentInfo info{};
  BuildEnvironmentReport(info);
  platform::test::SetOperatingSystemTextAbsent(false);
  EXPECT_EQ(std::u16string(info.os_name), u"Unknown OS Version 10.0.22000 ");
}

TEST(EnvironmentReport, BuiltOnce) {
  platform::test::DebugOutputCapture capture;
  const EnvironmentInfo& first = GetEnvironmentReport();
  EXPECT_EQ(&first, &GetEnvironmentReport());
}

}  // namespace
