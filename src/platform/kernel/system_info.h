// What the machine is: processor identification (CPUID where the processor has it), processor
// counts and affinity, memory, the operating system and the drives. The Windows version is
// reported as NT 10.0 build 22000; the host system's own name comes from os-release/uname.
// Linux has no drive letters: C: stands for the root file system and is the only drive.
#pragma once

#include <string>

#include "platform/kernel/types.h"

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* info);
void GetNativeSystemInfo(SYSTEM_INFO* info);

// Virtual-memory figures have no counterpart here and stay 0.
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
// FALSE with ERROR_INVALID_PARAMETER unless dwLength is set to the record's size.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
BOOL GetVersionExA(OSVERSIONINFOEXA* info);

HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* process_mask, DWORD_PTR* system_mask);
// The previous mask, 0 on failure. Only the calling thread's pseudo handle is accepted.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

enum LOGICAL_PROCESSOR_RELATIONSHIP {
  RelationProcessorCore = 0,
  RelationNumaNode = 1,
  RelationCache = 2,
  RelationProcessorPackage = 3,
};
struct SYSTEM_LOGICAL_PROCESSOR_INFORMATION {
  ULONG_PTR ProcessorMask;
  LOGICAL_PROCESSOR_RELATIONSHIP Relationship;
  ULONGLONG Reserved[2];
};
// One core entry per physical core (from the host's CPU topology). With too small a buffer:
// FALSE, ERROR_INSUFFICIENT_BUFFER and the needed length in *length.
BOOL GetLogicalProcessorInformation(SYSTEM_LOGICAL_PROCESSOR_INFORMATION* buffer, DWORD* length);

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
DWORD GetLogicalDrives();
UINT GetDriveTypeA(LPCSTR root);
BOOL GetDiskFreeSpaceExA(LPCSTR root, ULARGE_INTEGER* available, ULARGE_INTEGER* total, ULARGE_INTEGER* free);
// The volume has no name here; the file-system name is the host's ("ext4", "overlay"...).
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD flags, LPSTR file_system, DWORD file_system_size);
// There is no Windows folder: 0 with ERROR_FILE_NOT_FOUND.
UINT GetSystemWindowsDirectoryA(LPSTR buffer, UINT size);

namespace platform {
bool HasCpuid();
// EAX, EBX, ECX, EDX of the leaf; zeros without CPUID.
void Cpuid(DWORD leaf, DWORD sub_leaf, DWORD registers[4]);
// The processor's time-stamp counter; 0 where there is none.
ULONGLONG ReadTimeStampCounter();

// Processors the calling thread may keep busy: its affinity, limited by the CPU quota of the
// process's control group (cgroup v2 "cpu.max" up the hierarchy, else v1's CFS quota),
// rounded up; at least 1.
int UsableProcessorCount();
// Whole processors a quota of `quota` microseconds per `period` allows, rounded up; 0 = no limit.
int ProcessorsOfQuota(long long quota, long long period);

// The processor's nominal clock in MHz as the system describes it: cpufreq's base (or nominal)
// frequency of processor 0, else the processor's frequency leaf, else cpufreq's highest
// frequency, else the first "cpu MHz" of /proc/cpuinfo; 0 when nothing says. Never measured.
double ProcessorNominalMegahertz();

// The host system's description: the os-release PRETTY_NAME (else NAME and VERSION), the
// machine architecture and the kernel release. False when none of it could be read.
struct OperatingSystemText {
  std::string caption;
  std::string architecture;
  std::string version;
};
bool ReadOperatingSystemText(OperatingSystemText* text);
}  // namespace platform

namespace platform::test {
// Reads the system's processor files ("/sys/..." and "/proc/cpuinfo") under this folder and
// leaves the processor's frequency leaf unasked; empty: the system itself again.
void SetProcessorInformationRoot(const std::string& root);
// Makes ReadOperatingSystemText fail, as when the host describes nothing.
void SetOperatingSystemTextAbsent(bool absent);
// The total physical memory GlobalMemoryStatusEx reports; 0 reports the host's again.
void SetTotalPhysicalMemory(ULONGLONG bytes);
}  // namespace platform::test
