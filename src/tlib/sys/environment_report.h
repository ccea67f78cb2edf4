// The environment report: processor, operating system, user language, memory and drives,
// described once at start-up in the log's "[Information]" section and kept for readers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane {

// OS flags: Vista or later, 7, 8, 8.1, 10, 11 or later.
constexpr std::uint32_t kOsVista = 1u << 0;
constexpr std::uint32_t kOs7 = 1u << 1;
constexpr std::uint32_t kOs8 = 1u << 2;
constexpr std::uint32_t kOs81 = 1u << 3;
constexpr std::uint32_t kOs10 = 1u << 4;
constexpr std::uint32_t kOs11 = 1u << 5;

// Drive words: high half bit 0 present; low half bit 0 hard disk or RAM disk, bit 1 holds
// the Windows folder, bit 2 the temporary folder, bit 3 a "pagefile.sys" in its root.
constexpr std::uint32_t kDrivePresent = 1u << 16;
constexpr std::uint32_t kDriveHardDisk = 1u << 0;
constexpr std::uint32_t kDriveSystem = 1u << 1;
constexpr std::uint32_t kDriveTemporary = 1u << 2;
constexpr std::uint32_t kDrivePagefile = 1u << 3;

struct MemoryStatus {
  std::uint32_t length;
  std::uint32_t load;
  std::uint64_t total_physical, available_physical;
  std::uint64_t total_page_file, available_page_file;
  std::uint64_t total_virtual, available_virtual;
  std::uint64_t available_extended_virtual;
};

struct EnvironmentInfo {
  std::uint32_t size;
  std::uint32_t features;             // CPUID 1 EDX
  std::uint32_t features2;            // CPUID 1 ECX
  std::uint32_t structured_features;  // CPUID 7.0 EBX
  std::uint32_t extended_features;    // CPUID 0x80000001 EDX
  std::uint32_t extended_features2;   // CPUID 0x80000001 ECX
  std::uint32_t reserved[3];
  std::uint32_t clock;                // nominal, hundredths of a MHz; 0 when the system says nothing
  std::uint32_t brand_index;
  char vendor_id[16];
  char processor_name[64];
  std::uint32_t logical_processors;
  std::uint32_t physical_cores;
  std::uint32_t logical_threads;
  std::uint32_t os_flags;
  WCHAR os_name[256];
  WCHAR user_language[34];
  MemoryStatus memory;
  std::uint32_t drives[26];
};

struct DriveInfo {
  UINT type = 0;
  std::uint64_t free_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::string volume_name;
  std::string file_system;
};

// The record; the first call builds it and writes the log section.
const EnvironmentInfo& GetEnvironmentReport();
// Fills a record and writes its lines (what the first GetEnvironmentReport does).
void BuildEnvironmentReport(EnvironmentInfo& info);

// "1023byte", "1KB", "1.50MB": text in a 256-character work buffer.
const char* format_byte_size(bool negative, std::uint64_t bytes);
const char* format_byte_size_unsigned(std::uint64_t bytes);
const char* format_byte_size_signed(std::int64_t bytes);
std::uint64_t get_total_physical_memory();
DriveInfo read_drive_info(int index);

// Processor naming, open for tests: the cleaned brand string, the vendor index (11 for
// unknown vendors), the feature words and the name derived from the signature.
std::string CleanBrandString(const std::string& brand);
int FindVendorIndex(const char* vendor_id);
std::string DescribeFeatures(const EnvironmentInfo& info, int vendor);
std::string DeriveProcessorName(int vendor, std::uint32_t signature, std::uint32_t brand_index);
std::uint32_t OsFlagsOf(DWORD major, DWORD minor, DWORD build);

namespace test {
// While set, GetEnvironmentReport answers this record (not copied) and read_drive_info asks
// this reader; null and an empty reader put the machine's back.
void OverrideEnvironmentReport(const EnvironmentInfo* info);
void OverrideDriveInfo(std::function<DriveInfo(int)> reader);
}  // namespace test

}  // namespace tovrane
