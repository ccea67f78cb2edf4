// Builds the environment report once and writes it to the log. A missing source only
// leaves its fields zero or empty and shortens its line; nothing here is fatal.
#include "tlib/sys/environment_report.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/kernel/locale.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/system_info.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace tovrane {
namespace {

// Gathers processor, operating system, language, memory and drive facts into one EnvironmentInfo
// and logs each group as it is read. GetEnvironmentReport is the usual way in: under a lock it has
// BuildEnvironmentReport fill a static record once, then hands out that record. The build clears
// the record before the describe steps run, because some of them leave fields untouched on failure
// or only add bits. Tests can put their own record or drive reader in place of the machine's.
void CopyText(char* target, std::size_t capacity, const std::string& text) {
  // The capacity includes the terminator and must be at least 1, since 0 would wrap in the
  // subtraction. A 64-byte target keeps at most 63 bytes of a longer text.
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(target, text.data(), count);
  target[count] = 0;
}

// The capacity counts UTF-16 units, not bytes: 256 leaves room for 255 units and the terminator.
void CopyWide(WCHAR* target, std::size_t capacity, const std::u16string& text) {
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), count, target);
  target[count] = 0;
}

// Counts the unbroken run of set bits in the system affinity mask, taking processor 0 for granted,
// so a mask of 0xFF gives 8 and a failed query leaves 1. The count stops at the first clear bit or
// at 32, which also keeps the shift in range where DWORD_PTR has 32 bits.
void CountLogicalProcessors(EnvironmentInfo& info) {
  info.logical_processors = 1;
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return;
  while (info.logical_processors < 32 && ((system >> info.logical_processors) & 1) != 0) ++info.logical_processors;
}

// Fills the identity and feature fields from CPUID and returns the leaf 1 signature, which the
// record itself does not keep. Each call overwrites r, so values are copied out before the next
// leaf is read.
std::uint32_t ReadProcessorIdentity(EnvironmentInfo& info) {
  DWORD r[4];
  platform::Cpuid(0, 0, r);
  // Leaf 0 spells the vendor in the order EBX, EDX, ECX, hence the indices 1, 3, 2; "GenuineIntel"
  // arrives as "Genu", "ineI", "ntel".
  std::memcpy(info.vendor_id, &r[1], 4);
  std::memcpy(info.vendor_id + 4, &r[3], 4);
  std::memcpy(info.vendor_id + 8, &r[2], 4);
  info.vendor_id[12] = 0;
  platform::Cpuid(1, 0, r);
  const std::uint32_t signature = r[0];
  info.brand_index = r[1] & 0xFF;
  info.features = r[3];
  info.features2 = r[2];
  platform::Cpuid(7, 0, r);
  info.structured_features = r[1];
  platform::Cpuid(0x80000000u, 0, r);
  // Leaf 0x80000000 returns the highest extended leaf in EAX. Leaves above it are not asked for,
  // so their fields stay zero and the brand stays empty.
  const DWORD highest = r[0];
  if (highest >= 0x80000001u) {
    platform::Cpuid(0x80000001u, 0, r);
    info.extended_features = r[3];
    info.extended_features2 = r[2];
  }
  std::string brand;
  if (highest >= 0x80000004u) {
    // Three leaves of 16 bytes fill 48 characters; the 49th stays zero and ends the string even
    // when the processor uses all 48.
    char text[49] = {};
    for (DWORD leaf = 0; leaf < 3; ++leaf) {
      platform::Cpuid(0x80000002u + leaf, 0, r);
      std::memcpy(text + leaf * 16, r, 16);
    }
    brand = text;
  }
  CopyText(info.processor_name, sizeof info.processor_name, CleanBrandString(brand));
  return signature;
}

// Counts one core for each RelationProcessorCore entry and falls back to 1 when the query fails or
// lists none. It also fills the caller's native record, whose processor count becomes the thread
// count.
void CountCores(EnvironmentInfo& info, SYSTEM_INFO& native) {
  info.physical_cores = 1;
  DWORD length = 0;
  // The first call has no buffer and only fetches the needed length in bytes. The range check then
  // refuses a missing or implausibly large length before memory is allocated.
  GetLogicalProcessorInformation(nullptr, &length);
  constexpr DWORD entry = sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
  if (length >= entry && length <= entry * 2048) {
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(length / entry);
    if (GetLogicalProcessorInformation(entries.data(), &length)) {
      // The second call rewrites length with the bytes it filled, so the count covers those
      // entries only.
      const auto cores = std::count_if(entries.begin(), entries.begin() + length / entry,
                                       [](const auto& e) { return e.Relationship == RelationProcessorCore; });
      info.physical_cores = cores > 0 ? static_cast<std::uint32_t>(cores) : 1;
    }
  }
  GetNativeSystemInfo(&native);
  info.logical_threads = native.dwNumberOfProcessors;
}

// The nominal clock the system states, in hundredths of a MHz (a figure timed over a short
// loop is at the mercy of the machine's load, and was seen anywhere from 2.6 to 9.4 GHz).
void ReportProcessorClock(EnvironmentInfo& info) {
  const double megahertz = platform::ProcessorNominalMegahertz();
  // The upper limit keeps the product within 32 bits: just under 4e7 MHz gives just under
  // 4,000,000,000. Adding 0.5 rounds to the nearest hundredth.
  info.clock = megahertz > 0 && megahertz < 4e7 ? static_cast<std::uint32_t>(megahertz * 100 + 0.5) : 0;
  if (info.clock == 0) return;
  // With 3400 MHz the clock is 340,000, printed as 3.40GHz; with 800 MHz it is 80,000, printed as
  // 800.00MHz.
  if (info.clock < 100'000) LogPrintfA("CPU Frequency:   %d.%02dMHz", info.clock / 100, info.clock % 100);
  else LogPrintfA("CPU Frequency:   %d.%02dGHz", info.clock / 100'000, (info.clock / 1'000) % 100);
}

void LogCounts(const EnvironmentInfo& info) {
  // Leaves before the label is written when no count exceeds 1, as no later line would then end
  // the label's line.
  if (info.logical_processors <= 1 && info.physical_cores <= 1 && info.logical_threads <= 1) return;
  LogTextA("CPU Number of    ");
  const char* prefix = "";
  // The first count printed continues the label's line; later ones get a blank prefix of the
  // label's width so that the columns align.
  const auto line = [&](const char* pattern, std::uint32_t count) {
    if (count <= 1) return;
    LogPrintfA(pattern, prefix, static_cast<int>(count));
    prefix = "                 ";
  };
  line("%sPhysical cores:     %d", info.physical_cores);
  line("%sLogical threads:    %d", info.logical_threads);
  line("%sLogical processors: %d", info.logical_processors);
}

// Without CPUID nothing is logged and only the earlier affinity count remains. The identity must
// be read first, because the vendor lookup, the feature line and the fallback name all draw on it.
void DescribeProcessor(EnvironmentInfo& info, SYSTEM_INFO& native) {
  if (!platform::HasCpuid()) return;
  const std::uint32_t signature = ReadProcessorIdentity(info);
  const int vendor = FindVendorIndex(info.vendor_id);
  LogPrintfA("CPU Vendor:      %s", info.vendor_id);
  LogLineA(DescribeFeatures(info, vendor).c_str());
  // These are the base fields only. A signature of 0x906EA prints as type 00, family 06, model 0e,
  // stepping 0a; the bits above 13 are not shown.
  LogPrintfA("CPU ID:          Type:%02x Family:%02x Model:%02x Stepping:%02x", (signature >> 12) & 3,
             (signature >> 8) & 15, (signature >> 4) & 15, signature & 15);
  if (info.processor_name[0] == 0)
    CopyText(info.processor_name, sizeof info.processor_name, DeriveProcessorName(vendor, signature, info.brand_index));
  LogPrintfA("CPU Detected:    %s", info.processor_name);
  CountCores(info, native);
  ReportProcessorClock(info);
  LogCounts(info);
}

// The host system's own description takes the place of the management query.
void DescribeOperatingSystem(EnvironmentInfo& info) {
  OSVERSIONINFOEXA version{};
  // GetVersionExA checks this size to tell which structure it was given and fails when it is not
  // set.
  version.dwOSVersionInfoSize = sizeof version;
  std::u16string name;
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    info.os_flags = OsFlagsOf(version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
    platform::OperatingSystemText text;
    if (platform::ReadOperatingSystemText(&text)) {
      std::string joined;
      // Joins the non-empty parts with single spaces, so a missing architecture leaves neither
      // empty brackets nor a double space.
      const auto append = [&](const std::string& value, const char* before, const char* after) {
        if (value.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined += before + value + after;
      };
      append(text.caption, "", "");
      append(text.architecture, "(", ")");
      append(text.version, "", "");
      name = TRANS_CODE::Utf8StringToWstring(joined);
    }
  }
  // Reached with an empty name when the version query fails, the platform is not NT or no
  // description is available. After a failed query the zeroed structure gives 0.0.0.
  if (name.empty())
    name = platform::Format(u"Unknown OS Version %d.%d.%d %S", static_cast<int>(version.dwMajorVersion),
                            static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber & 0xFFFF),
                            version.szCSDVersion);
  CopyWide(info.os_name, 256, name);
  LogPrintfW(u"OS:              %s", info.os_name);
}

// On failure the memory fields keep the zeros from the build's reset, and the line is still logged
// with a total of 0.
void DescribeMemory(EnvironmentInfo& info) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) {
    info.memory = {status.dwLength,          status.dwMemoryLoad,     status.ullTotalPhys,
                   status.ullAvailPhys,      status.ullTotalPageFile, status.ullAvailPageFile,
                   status.ullTotalVirtual,   status.ullAvailVirtual,  status.ullAvailExtendedVirtual};
  }
  LogPrintfA("Memory:          %s", format_byte_size_unsigned(info.memory.total_physical));
}

// Folds ASCII lower case to upper so that a path can be compared with the drive letters. An empty
// path yields 0, which matches no drive.
char FirstLetter(const char* path) {
  const char c = path[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void DescribeDrives(EnvironmentInfo& info) {
  char windows[MAX_PATH] = {}, temporary[MAX_PATH] = {};
  GetSystemWindowsDirectoryA(windows, MAX_PATH);
  GetTempPathA(MAX_PATH, temporary);
  const char windows_letter = FirstLetter(windows), temporary_letter = FirstLetter(temporary);
  LogTextA("Drive List:     ");
  // Bit 0 stands for A:, bit 2 for C:, so a mask of 0x0C lists C: and D:.
  const DWORD present = GetLogicalDrives();
  const char* prefix = "";
  for (int i = 0; i < 26; ++i) {
    if (((present >> i) & 1) == 0) continue;
    const char letter = static_cast<char>('A' + i);
    const DriveInfo drive = read_drive_info(i);
    std::uint32_t& word = info.drives[i];
    // Flags are only ever added here, so the word must start at zero, as the build's reset
    // ensures.
    word |= kDrivePresent;
    if (letter == windows_letter) word |= kDriveSystem;
    if (letter == temporary_letter) word |= kDriveTemporary;
    if (drive.type == DRIVE_FIXED || drive.type == DRIVE_RAMDISK) {
      word |= kDriveHardDisk;
      WIN32_FIND_DATAA found{};
      // A directory search finds the page file without opening it, which would fail while the
      // system holds it in use.
      const HANDLE search = FindFirstFileA(platform::Format("%c:\\pagefile.sys", letter - 'A' + 'a').c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        word |= kDrivePagefile;
        FindClose(search);
      }
    }
    std::string suffix;
    if (word & kDriveSystem) suffix += ", system";
    if (word & kDriveTemporary) suffix += ", temporary";
    if (word & kDrivePagefile) suffix += ", pagefile";
    switch (drive.type) {
      case DRIVE_REMOVABLE:
        LogPrintfA("%s %c: %s%s", prefix, letter, i <= 2 ? "FDD" : "Removable", suffix.c_str());
        break;
      case DRIVE_FIXED:
      case DRIVE_RAMDISK:
        LogPrintfA("%s %c: %s %s [%s] %s(free: %s)%s", prefix, letter, drive.type == DRIVE_FIXED ? "HDD" : "RAM Drive",
                   drive.file_system.c_str(), drive.volume_name.c_str(), format_byte_size_unsigned(drive.total_bytes),
                   format_byte_size_unsigned(drive.free_bytes), suffix.c_str());
        break;
      case DRIVE_REMOTE: LogPrintfA("%s %c: Remote Drive%s", prefix, letter, suffix.c_str()); break;
      case DRIVE_CDROM: LogPrintfA("%s %c: ODD%s", prefix, letter, suffix.c_str()); break;
      default: LogPrintfA("%s %c: Unknown Drive%s", prefix, letter, suffix.c_str()); break;
    }
    prefix = "                ";
  }
  // The prefix is still empty only if no drive was listed; the label's line then still needs its
  // end.
  if (*prefix == 0) LogLineA("");
}

}  // namespace

void BuildEnvironmentReport(EnvironmentInfo& info) {
  SetDllDirectoryDynamic("");
  // Clearing comes before every reader, so a record passed in a second time carries nothing over.
  info = EnvironmentInfo{};
  info.size = sizeof(EnvironmentInfo);
  CountLogicalProcessors(info);
  LogLineA("\r\n[Information]");
  SYSTEM_INFO native{};
  // The processor step relies on the affinity count already being set, since its summary prints
  // that count too.
  DescribeProcessor(info, native);
  DescribeOperatingSystem(info);
  VerLanguageNameW(GetUserDefaultLangID(), info.user_language, 34);
  LogPrintfW(u"User Language:   %s", info.user_language);
  DescribeMemory(info);
  DescribeDrives(info);
  // No DirectX setup library exists here, so its version line is left out.
}

namespace {
const EnvironmentInfo* report_override = nullptr;
// Held inside a function so that the reader is constructed on first use, whatever the order of
// static initialisation.
std::function<DriveInfo(int)>& DriveInfoOverride() {
  static std::function<DriveInfo(int)> reader;
  return reader;
}
}  // namespace

namespace test {
void OverrideEnvironmentReport(const EnvironmentInfo* info) { report_override = info; }
void OverrideDriveInfo(std::function<DriveInfo(int)> reader) { DriveInfoOverride() = std::move(reader); }
}  // namespace test

// An override is returned before the lock is taken and never starts a build. Otherwise other
// threads wait until the first build has finished.
const EnvironmentInfo& GetEnvironmentReport() {
  if (report_override) return *report_override;
  // Recursive because code called during the build may ask for the report on the same thread; a
  // plain mutex would deadlock there.
  static std::recursive_mutex lock;
  static EnvironmentInfo info{};
  static bool built = false;
  const std::lock_guard<std::recursive_mutex> guard(lock);
  if (!built) {
    built = true;  // a nested call returns the record as it stands
    BuildEnvironmentReport(info);
  }
  return info;
}

// Asks the system afresh rather than reading the report, so it neither triggers a build nor sees
// an override; 0 means the query failed.
std::uint64_t get_total_physical_memory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Index 0 is A:, so 2 asks about "C:\". Drives other than fixed and RAM disks return with their
// type alone, and a failed query leaves its fields at 0 or empty.
DriveInfo read_drive_info(int index) {
  if (DriveInfoOverride()) return DriveInfoOverride()(index);
  DriveInfo drive;
  const std::string root = platform::Format("%c:\\", 'A' + index);
  drive.type = GetDriveTypeA(root.c_str());
  if (drive.type != DRIVE_FIXED && drive.type != DRIVE_RAMDISK) return drive;
  ULARGE_INTEGER available{}, total{}, free{};
  if (GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free)) {
    drive.total_bytes = total.QuadPart;
    // This is the free space of the whole volume; the amount available to the caller, which quotas
    // can lower, is not kept.
    drive.free_bytes = free.QuadPart;
  }
  char volume[1024] = {}, file_system[1024] = {};
  if (GetVolumeInformationA(root.c_str(), volume, sizeof volume, nullptr, nullptr, nullptr, file_system,
                            sizeof file_system)) {
    drive.volume_name = volume;
    drive.file_system = file_system;
  }
  return drive;
}

}  // namespace tovrane
