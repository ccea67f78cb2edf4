// Machine and system queries over CPUID, sysinfo, sched affinity, statvfs, /proc and
// /etc/os-release. The Windows version reported is NT 10.0 build 22000.
#include "platform/kernel/system_info.h"

#include <sched.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The two pseudo handles have the fixed values Windows uses. The calls below only compare them by
// value, so a real handle, even one to this same process or thread, is refused.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
std::atomic<bool> os_text_absent{false};
// Written by the test hook at the end of the file and read by GlobalMemoryStatusEx, with no lock
// because each access is a single atomic load or store.
std::atomic<ULONGLONG> forced_total_memory{0};

WORD NativeArchitecture() {
#if defined(__x86_64__)
  return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
  return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__aarch64__)
  return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
  return PROCESSOR_ARCHITECTURE_ARM;
#else
  return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

// Processors numbered beyond the width of DWORD_PTR have no bit and are dropped: with 64 bits, CPU
// 70 cannot appear in the result.
DWORD_PTR MaskOf(const cpu_set_t& set) {
  DWORD_PTR mask = 0;
  for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

// A missing or unreadable file gives an empty string rather than an error; callers take empty to
// mean that the system says nothing.
std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The (package, core) pairs of the online processors.
std::set<std::pair<std::string, std::string>> PhysicalCores() {
  // Hardware threads of one core share a pair and so collapse in the set: CPUs 0 and 4 both
  // reading package 0, core 0 count once. The package belongs in the key because core ids repeat
  // from one package to the next.
  std::set<std::pair<std::string, std::string>> cores;
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  for (long cpu = 0; cpu < count; ++cpu) {
    const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    const std::string core = ReadFirstLine(base + "core_id");
    // Without a core_id the processor is left out; the caller has to cope with an empty set.
    if (core.empty()) continue;
    cores.emplace(ReadFirstLine(base + "physical_package_id"), core);
  }
  return cores;
}

std::string Unquote(std::string value) {
  // Only one matching pair is removed, and the size check keeps a lone quote character from
  // counting as both ends. Backslash escapes inside the value stay as they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

bool IsRootDrive(LPCSTR root) {
  // Accepts "C:", "C:\" and "c:/" but no longer path. Each test runs only if the one before it
  // passed, so nothing is read past the terminator of a shorter string.
  return root != nullptr && (root[0] == 'C' || root[0] == 'c') && root[1] == ':' &&
         (root[2] == 0 || ((root[2] == '\\' || root[2] == '/') && root[3] == 0));
}

std::string RootFileSystemType() {
  std::ifstream mounts("/proc/mounts");
  std::string device, point, type, rest;
  std::string found;
  // The getline swallows the mount options and the two numbers, leaving the stream at the next
  // line. Splitting on blanks works because the kernel writes a space in a mount point as an octal
  // escape.
  while (mounts >> device >> point >> type && std::getline(mounts, rest))
    if (point == "/") found = type;  // the last mount over "/" is the one in force
  return found;
}

}  // namespace

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = NativeArchitecture();
  info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  info->dwAllocationGranularity = 65536;
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which must not turn into a huge unsigned count.
  info->dwNumberOfProcessors = count > 0 ? static_cast<DWORD>(count) : 1;
  DWORD_PTR process = 0, system = 0;
  // If the affinity query fails, the mask keeps the 0 from the reset above.
  if (GetProcessAffinityMask(kCurrentProcess, &process, &system)) info->dwActiveProcessorMask = system;
}

void GetSystemInfo(SYSTEM_INFO* info) { GetNativeSystemInfo(info); }

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  // The caller must fill in dwLength before the call; the record is untouched on every failure
  // path.
  if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The word struct is required here, since a function of the same name hides the type.
  struct sysinfo host {};
  if (sysinfo(&host) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const ULONGLONG unit = host.mem_unit;
  // A first estimate, replaced by the kernel's MemAvailable when /proc/meminfo has it, as that
  // also counts cache that can be reclaimed.
  ULONGLONG available = static_cast<ULONGLONG>(host.freeram + host.bufferram) * unit;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  ULONGLONG kilobytes = 0;
  std::string suffix;
  // Expects a name, a number and a unit. A line with no unit, such as HugePages_Total, breaks this
  // pattern and ends the loop soon after, but MemAvailable stands near the top of the file.
  while (meminfo >> key >> kilobytes >> suffix)
    if (key == "MemAvailable:") available = kilobytes * 1024;
  *status = MEMORYSTATUSEX{};
  status->dwLength = sizeof(MEMORYSTATUSEX);
  status->ullTotalPhys = static_cast<ULONGLONG>(host.totalram) * unit;
  if (const ULONGLONG forced = forced_total_memory.load(); forced != 0) status->ullTotalPhys = forced;
  // A forced total can be smaller than what the host has free. Without this cap the percentage
  // below would exceed 100 and the unsigned subtraction would wrap.
  status->ullAvailPhys = std::min(available, status->ullTotalPhys);
  status->ullTotalPageFile = status->ullTotalPhys + static_cast<ULONGLONG>(host.totalswap) * unit;
  status->ullAvailPageFile = status->ullAvailPhys + static_cast<ULONGLONG>(host.freeswap) * unit;
  // Guards the division. With 8 GiB in total and 2 GiB available the load is 100 - 25 = 75.
  if (status->ullTotalPhys != 0)
    status->dwMemoryLoad = static_cast<DWORD>(100 - status->ullAvailPhys * 100 / status->ullTotalPhys);
  return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
  // The smallest size accepted ends just before wServicePackMajor, which is the shorter, older
  // form of the record, so callers with either form are served.
  if (info == nullptr || info->dwOSVersionInfoSize < offsetof(OSVERSIONINFOEXA, wServicePackMajor)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  // Clears exactly the bytes the caller declared, apart from the size field itself, so the caller
  // must really own that many. Fields beyond a short record are never touched.
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 22000;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  return TRUE;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* process_mask, DWORD_PTR* system_mask) {
  if (process != kCurrentProcess || process_mask == nullptr || system_mask == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread to the kernel.
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *process_mask = MaskOf(set);
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  DWORD_PTR system = 0;
  // Assumes online processors are numbered from 0. Merging in the process mask afterwards keeps it
  // a subset of the system mask even with gaps: 4 online and affinity to CPU 6 give 0xF | 0x40 =
  // 0x4F.
  for (long cpu = 0; cpu < count && cpu < static_cast<long>(sizeof(DWORD_PTR) * 8); ++cpu) system |= DWORD_PTR{1} << cpu;
  *system_mask = system | *process_mask;
  return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  cpu_set_t old_set;
  CPU_ZERO(&old_set);
  // The old affinity is read before anything changes, because it is the return value on success.
  if (thread != kCurrentThread || mask == 0 || sched_getaffinity(0, sizeof old_set, &old_set) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu)
    if ((mask >> cpu) & 1) CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return MaskOf(old_set);
}

BOOL GetLogicalProcessorInformation(SYSTEM_LOGICAL_PROCESSOR_INFORMATION* buffer, DWORD* length) {
  if (length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Serves the usual two calls: the first, with a null or short buffer, learns the length, and the
  // second fills the array. A host with no readable topology still reports one core.
  std::size_t cores = PhysicalCores().size();
  if (cores == 0) cores = 1;
  const DWORD needed = static_cast<DWORD>(cores * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  for (std::size_t i = 0; i < cores; ++i) buffer[i] = {ULONG_PTR{1} << (i % (sizeof(ULONG_PTR) * 8)), RelationProcessorCore, {0, 0}};
  *length = needed;
  return TRUE;
}

// Bit 0 is A:, so bit 2 is C:.
DWORD GetLogicalDrives() { return 1u << 2; }

UINT GetDriveTypeA(LPCSTR root) { return IsRootDrive(root) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR; }

BOOL GetDiskFreeSpaceExA(LPCSTR root, ULARGE_INTEGER* available, ULARGE_INTEGER* total, ULARGE_INTEGER* free) {
  struct statvfs host {};
  if (!IsRootDrive(root) || statvfs("/", &host) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The block counts are in units of f_frsize, not f_bsize. f_bavail leaves out blocks reserved
  // for the superuser while f_bfree includes them, so available can be lower than free.
  const ULONGLONG block = host.f_frsize;
  if (available) available->QuadPart = host.f_bavail * block;
  if (total) total->QuadPart = host.f_blocks * block;
  if (free) free->QuadPart = host.f_bfree * block;
  return TRUE;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD flags, LPSTR file_system, DWORD file_system_size) {
  if (!IsRootDrive(root)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (volume_name && volume_name_size > 0) volume_name[0] = 0;
  if (serial) *serial = 0;
  if (max_component) *max_component = 255;
  if (flags) *flags = 0;
  if (file_system && file_system_size > 0) {
    const std::string type = RootFileSystemType();
    // A name that does not fit is cut, not refused: "overlay" in a buffer of 5 becomes "over" plus
    // the terminator.
    const std::size_t count = std::min<std::size_t>(type.size(), file_system_size - 1);
    std::memcpy(file_system, type.data(), count);
    file_system[count] = 0;
  }
  return TRUE;
}

UINT GetSystemWindowsDirectoryA(LPSTR buffer, UINT size) {
  // Leaves an empty string for callers that use the buffer without checking the result.
  if (buffer && size > 0) buffer[0] = 0;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

bool platform::HasCpuid() {
#if defined(__x86_64__) || defined(__i386__)
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

void platform::Cpuid(DWORD leaf, DWORD sub_leaf, DWORD registers[4]) {
  // Set first, so that builds for other processors return zeros.
  registers[0] = registers[1] = registers[2] = registers[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(leaf, sub_leaf, a, b, c, d);
  registers[0] = a;
  registers[1] = b;
  registers[2] = c;
  registers[3] = d;
#else
  (void)leaf;
  (void)sub_leaf;
#endif
}

ULONGLONG platform::ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return 0;
#endif
}

namespace {
std::mutex processor_root_mutex;
std::string processor_root;  // tests' stand-in for the system's own files; empty: the system

// A frequency in kHz from the first line of a cpufreq file of processor 0; 0 without one.
double CpufreqKilohertz(const std::string& root, const char* file) {
  const std::string line = ReadFirstLine(root + "/sys/devices/system/cpu/cpu0/cpufreq/" + file);
  const double kilohertz = std::strtod(line.c_str(), nullptr);
  // Absent files and text that is no number parse as 0. The range test also rejects infinity and
  // NaN, so callers can use plain truth to mean "found".
  return kilohertz > 0 && kilohertz < 1e9 ? kilohertz : 0;
}

// The first "cpu MHz" of /proc/cpuinfo; 0 without one.
double CpuinfoMegahertz(const std::string& root) {
  std::ifstream in(root + "/proc/cpuinfo");
  std::string line;
  // The line cap bounds the work on a file that has no such entry.
  for (int lines = 0; lines < 4096 && std::getline(in, line); ++lines) {
    if (line.compare(0, 7, "cpu MHz") != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    const double megahertz = std::strtod(line.c_str() + colon + 1, nullptr);
    // The first matching line decides; an unusable value there gives 0 and later processors are
    // not tried.
    return megahertz > 0 && megahertz < 1e6 ? megahertz : 0;
  }
  return 0;
}
}  // namespace

double platform::ProcessorNominalMegahertz() {
  std::string root;
  {
    std::lock_guard lock(processor_root_mutex);
    // Copied under the lock so that the slower file reads run without it; a change of root during
    // a call does not affect that call.
    root = processor_root;
  }
  // cpufreq counts in kHz: a file holding 3600000 gives 3600 MHz.
  for (const char* file : {"base_frequency", "amd_pstate_nominal_freq"})
    if (const double kilohertz = CpufreqKilohertz(root, file)) return kilohertz / 1000;
  // The processor's own frequency leaf (its base in MHz), where the system's files say nothing.
  if (root.empty() && HasCpuid()) {
    DWORD registers[4];
    Cpuid(0, 0, registers);
    // Leaf 0 returns the highest basic leaf in EAX. This has to be checked first, since asking for
    // a leaf beyond it can return another leaf's data. The base frequency sits in the low 16 bits
    // and may be 0, in which case the search goes on.
    if (registers[0] >= 0x16) {
      Cpuid(0x16, 0, registers);
      if (const DWORD megahertz = registers[0] & 0xFFFF) return megahertz;
    }
  }
  if (const double kilohertz = CpufreqKilohertz(root, "cpuinfo_max_freq")) return kilohertz / 1000;
  return CpuinfoMegahertz(root);
}

void platform::test::SetProcessorInformationRoot(const std::string& root) {
  std::lock_guard lock(processor_root_mutex);
  processor_root = root;
}

int platform::ProcessorsOfQuota(long long quota, long long period) {
  // A cgroup v1 quota of -1 means unlimited and ends here as 0.
  if (quota <= 0 || period <= 0) return 0;
  // Rounds up: 150000 per 100000 gives (150000 + 99999) / 100000 = 2. The cap keeps the result
  // within int.
  return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 16));
}

namespace {

// The tightest quota on the way from the process's cgroup v2 group up to the root; 0 = none.
int CgroupV2Processors() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line, path;
  // The v2 entry has the form "0::/a/b"; hosts with only v1 have none, and the path stays empty.
  while (std::getline(groups, line))
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  if (path.empty() || path[0] != '/') return 0;
  int tightest = 0;
  for (;;) {
    // The root path is dropped to avoid a double slash. A group without a cpu.max file yields an
    // empty line, fails the parse below and sets no limit.
    std::istringstream max(ReadFirstLine("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max"));
    std::string quota;
    long long period = 0;
    // The text is "quota period", with the word max for no limit.
    if (max >> quota >> period && quota != "max") {
      const int limit = platform::ProcessorsOfQuota(std::atoll(quota.c_str()), period);
      if (limit > 0 && (tightest == 0 || limit < tightest)) tightest = limit;
    }
    if (path == "/") return tightest;
    // Steps to the parent: "/a/b" becomes "/a", then "/". Keeping at least one character preserves
    // the leading slash, which the test above needs to end the loop.
    path.erase(std::max<std::size_t>(path.rfind('/'), 1));
  }
}

// The CFS quota of a cgroup v1 hierarchy as the process sees it; 0 = none.
int CgroupV1Processors() {
  for (const char* folder : {"/sys/fs/cgroup/cpu,cpuacct/", "/sys/fs/cgroup/cpu/"}) {
    const std::string quota = ReadFirstLine(std::string(folder) + "cpu.cfs_quota_us");
    const std::string period = ReadFirstLine(std::string(folder) + "cpu.cfs_period_us");
    // The first folder holding both files decides, even if its quota means no limit.
    if (!quota.empty() && !period.empty()) return platform::ProcessorsOfQuota(std::atoll(quota.c_str()), std::atoll(period.c_str()));
  }
  return 0;
}

}  // namespace

int platform::UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's processor mask is larger than cpu_set_t; the online count
  // then stands in.
  int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (count <= 0) count = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  int quota = CgroupV2Processors();
  if (quota == 0) quota = CgroupV1Processors();
  // The smaller limit wins: affinity to 8 with a quota of 3 gives 3, affinity to 2 with a quota of
  // 4 gives 2.
  return std::max(1, quota > 0 ? std::min(count, quota) : count);
}

bool platform::ReadOperatingSystemText(OperatingSystemText* text) {
  if (text == nullptr || os_text_absent.load()) return false;
  *text = OperatingSystemText{};
  std::ifstream release("/etc/os-release");
  std::string line, name, version;
  while (std::getline(release, line)) {
    const std::size_t equals = line.find('=');
    // Skips blank lines and comments without an equals sign.
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = Unquote(line.substr(equals + 1));
    if (key == "PRETTY_NAME") text->caption = value;
    else if (key == "NAME") name = value;
    else if (key == "VERSION") version = value;
  }
  if (text->caption.empty()) text->caption = version.empty() ? name : name + " " + version;
  struct utsname host {};
  if (uname(&host) == 0) {
    // The kernel's name is the last resort when os-release gave no caption.
    if (text->caption.empty()) text->caption = host.sysname;
    text->architecture = host.machine;
    text->version = std::string(host.sysname) + " " + host.release;
  }
  return !text->caption.empty() || !text->version.empty();
}

void platform::test::SetOperatingSystemTextAbsent(bool absent) { os_text_absent.store(absent); }
void platform::test::SetTotalPhysicalMemory(ULONGLONG bytes) { forced_total_memory.store(bytes); }
