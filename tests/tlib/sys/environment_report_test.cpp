/*
 * Gathers a description of the machine into EnvironmentInfo, prints it to the debug output and
 * checks both. The smaller cases call single helpers with made-up register and version values, so
 * they give the same result on any machine. The larger ones capture the debug output, build a
 * whole report and then compare its text and fields. Replacements for what the platform states are
 * global: they are set before the report is built and cleared before the first check that could
 * end the test.
 */
#include "tlib/sys/environment_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/system_info.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace environment_report_test {

using namespace tovrane;

namespace {

struct SizeCase {
  std::int64_t bytes;
  const char* text;
};

class ByteSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizes, PrintInUnitsOf1024) {
  EXPECT_STREQ(format_byte_size_signed(GetParam().bytes), GetParam().text);
}

// Kilobytes are cut to whole numbers, so 1536 is "1KB" and 1048575 is "1023KB". From a megabyte on
// there are two decimals: 1572864 / 1048576 gives "1.50MB". A negative size is treated by its
// magnitude, with the sign put in front.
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
  // 11 stands for any vendor that is not recognised, and the name derivation below accepts it as
  // such.
  EXPECT_EQ(FindVendorIndex("SomethingNew"), 11);
  // Family 6, model 8, type 0: the name table; brand index 0 leaves it.
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 0), "Intel PentiumIII or Xeon or Celeron Processor");
  // Brand index 8 replaces it; index 5 has no name.
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 8), "Intel Pentium4 Processor");
  // The same signature had a name with brand index 0, so a nonzero index overrules the table even
  // when it leads to no name.
  EXPECT_EQ(DeriveProcessorName(0, 0x0680, 5), "Intel  Unknown Processor (Type:00 Family:6, Model:8)");
  // In 0x1500 the digits from the left are type 1, family 5 and model 0; the last digit is not
  // shown.
  EXPECT_EQ(DeriveProcessorName(11, 0x1500, 0), "Unknown  Unknown Processor (Type:01 Family:5, Model:0)");
}

// Bits 26 and 28 announce SSE2 and AVX, but neither word is printed: the higher levels SSE4.2 and
// AVX2 take their place. The second argument is the vendor index, which decides the name of the
// 64-bit feature.
TEST(EnvironmentReport, FeatureWordsInOrder) {
  EnvironmentInfo info{};
  info.features = (1u << 0) | (1u << 4) | (1u << 23) | (1u << 26);
  info.features2 = (1u << 20) | (1u << 28) | (1u << 12);
  info.structured_features = (1u << 5) | (1u << 3);
  info.extended_features = 1u << 29;
  EXPECT_EQ(DescribeFeatures(info, 0), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI1 FMA Intel64 ");
  EXPECT_EQ(DescribeFeatures(info, 1), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI1 FMA AMD64 ");
}

// The flags accumulate: a newer version keeps the bits of the older ones and adds its own. Between
// the first two cases the build number alone makes the difference.
TEST(EnvironmentReport, VersionFlags) {
  EXPECT_EQ(OsFlagsOf(10, 0, 22000), 0x3Fu);
  EXPECT_EQ(OsFlagsOf(10, 0, 19045), 0x1Fu);
  EXPECT_EQ(OsFlagsOf(6, 1, 7601), 0x03u);
  EXPECT_EQ(OsFlagsOf(5, 1, 2600), 0x00u);
}

TEST(EnvironmentReport, WrittenAsTheInformationSection) {
  // Must exist before the report is built, because building is what writes the text.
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
  // Drives are indexed by letter from A, so 2 is C.
  EXPECT_NE(info.drives[2] & kDrivePresent, 0u);
  EXPECT_GT(info.memory.total_physical, 0u);
  // Without the CPUID instruction the report has no processor section, so these checks apply only
  // where it exists.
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

// The processor's clock is what the system states, whatever the machine's load.
struct ClockCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // below the system's root, and their text
  std::string line;  // the report's line; empty: none
  // Counted in units of 10 kHz: 260000 is 2.60 GHz.
  std::uint32_t clock;
};

class ProcessorClock : public testing::TestWithParam<ClockCase> {};

TEST_P(ProcessorClock, IsTheNominalFrequencyTheSystemStates) {
  const ClockCase& c = GetParam();
  // Stays alive until the end of the test, since the report reads the files below it while it is
  // being built.
  const test_support::TempDir root;
  for (const auto& [file, text] : c.files) {
    std::filesystem::create_directories((root.path() / file).parent_path());
    std::ofstream(root.path() / file) << text;
  }
  platform::test::SetProcessorInformationRoot(root.path().string());
  platform::test::DebugOutputCapture capture;
  EnvironmentInfo info{};
  BuildEnvironmentReport(info);
  platform::test::SetProcessorInformationRoot("");
  // Comes after the root has been reset, because skipping leaves the function at once.
  if (!platform::HasCpuid()) GTEST_SKIP() << "no processor section without CPUID";
  const std::string text = platform::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(info.clock, c.clock);
  // An empty expectation means the report has no frequency line at all. Otherwise the line end is
  // part of the search, so nothing may follow the unit.
  if (c.line.empty()) EXPECT_EQ(text.find("CPU Frequency:"), std::string::npos) << text;
  else EXPECT_NE(text.find(c.line + "\r\n"), std::string::npos) << text;
}

// Has no leading slash on purpose: joining an absolute path to the temporary root would discard
// the root and point at the real system.
const std::string kCpufreq = "sys/devices/system/cpu/cpu0/cpufreq/";
// The two processors state different speeds, which shows that the first entry is the one used.
const std::string kCpuinfo = "processor\t: 0\nmodel name\t: A Processor\ncpu MHz\t\t: 2600.000\n\nprocessor\t: 1\ncpu MHz\t\t: 1200.000\n";

// The cpufreq files state kHz and cpuinfo states MHz, so "3400000" and "2600.000" become 340000
// and 260000. The base frequency wins over the maximum, and the maximum over cpuinfo. Below 1 GHz
// the line is printed in MHz. Text that is not a number counts as nothing stated.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessorClock,
    testing::Values(ClockCase{"CpuinfoOfAVirtualMachine", {{"proc/cpuinfo", kCpuinfo}}, "CPU Frequency:   2.60GHz", 260000},
                    ClockCase{"BaseFrequencyBeforeTheCurrentOne",
                              {{kCpufreq + "base_frequency", "3400000\n"}, {kCpufreq + "cpuinfo_max_freq", "4900000\n"},
                               {"proc/cpuinfo", kCpuinfo}},
                              "CPU Frequency:   3.40GHz",
                              340000},
                    ClockCase{"HighestFrequencyBeforeTheCurrentOne",
                              {{kCpufreq + "cpuinfo_max_freq", "800000\n"}, {"proc/cpuinfo", kCpuinfo}},
                              "CPU Frequency:   800.00MHz",
                              80000},
                    ClockCase{"NothingStated", {}, "", 0},
                    ClockCase{"NotANumber", {{"proc/cpuinfo", "cpu MHz\t: lots\n"}}, "", 0}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(EnvironmentReport, BuiltOnce) {
  platform::test::DebugOutputCapture capture;
  const EnvironmentInfo& first = GetEnvironmentReport();
  // Compares addresses: the second call must hand out the same object, not an equal copy.
  EXPECT_EQ(&first, &GetEnvironmentReport());
}

}  // namespace

}  // namespace environment_report_test
