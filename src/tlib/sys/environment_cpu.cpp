// Processor naming for the environment report: vendor table, feature words, the name
// table by family and model, brand-index names, and the cleaning of brand strings.
#include <cstdio>
#include <cstring>

#include "platform/kernel/format.h"
#include "tlib/sys/environment_report.h"

namespace tovrane {
namespace {

// Turns raw processor and system version numbers into the words of the environment report.
// FindVendorIndex maps the vendor id to an index, and that index is the key for the rest:
// DescribeFeatures uses it to read vendor-specific bits, DeriveProcessorName to search the name
// table. CleanBrandString and OsFlagsOf stand alone. The functions keep no state, so they can be
// called in any order once the vendor index is known.
struct Vendor {
  const char* id;
  const char* display;
};
constexpr Vendor kVendors[] = {
    {"GenuineIntel", "Intel "}, {"AuthenticAMD", "AMD "},         {"CyrixInstead", "Cyrix "},
    {"CentaurHauls", "IDT/Centaur "}, {"RiseRiseRise", "Rise "},  {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "}, {"UMC UMC UMC ", "UMC "},     {"SiS SiS SiS ", "SiS "},
    {"Geode by NSC", "National Semiconductor "}, {"VIA VIA VIA ", "VIA Technologies "},
};
// Equals the number of rows in kVendors, whose indices run from 0 to 10. A new vendor row must
// raise it, and with it the vendor number of the "Unknown" row in kNames.
constexpr int kUnknownVendor = 11;

// One row covers the models up to highest_model that no earlier row of the same vendor and family
// has taken.
struct NameRow {
  int vendor;
  std::uint32_t family;
  std::uint32_t highest_model;
  const char* name;
};
// The first matching row wins, so the models of a family must stay in ascending order. Vendor 0,
// family 6, model 2 passes over the row for 1 and takes the row for 3, "PentiumII"; model 12 lies
// above the last row of that family and finds no name. The vendor numbers are indices into
// kVendors.
constexpr NameRow kNames[] = {
    {0, 4, 1, "Intel486(tm) DX"}, {0, 4, 2, "Intel486 SX"}, {0, 4, 3, "IntelDX2"}, {0, 4, 4, "Intel486SL"},
    {0, 4, 5, "IntelSX2"}, {0, 4, 7, "Write-Back Enhanced IntelDX2"}, {0, 4, 8, "IntelDX4"}, {0, 5, 3, "Pentium"},
    {0, 5, 4, "Pentium with MMX technology"}, {0, 6, 1, "Pentium Pro"}, {0, 6, 3, "PentiumII"},
    {0, 6, 5, "PentiumII or Celeron or Xeon"}, {0, 6, 6, "Celeron w/128KB L2"}, {0, 6, 7, "PentiumIII or Xeon"},
    {0, 6, 8, "PentiumIII or Xeon or Celeron"}, {0, 6, 10, "PentiumIII Xeon"}, {0, 6, 11, "PentiumIII"},
    {0, 15, 2, "Pentium4"}, {1, 4, 0, "Am486 or Am5x86"}, {1, 5, 3, "K5"}, {1, 5, 7, "K6"}, {1, 5, 8, "K6-2"},
    {1, 5, 9, "K6-III"}, {1, 6, 0, "K7 ES"}, {1, 6, 2, "Athlon"}, {1, 6, 3, "Dulon"}, {1, 6, 6, "Athlon"},
    {1, 6, 7, "Dulon"}, {2, 4, 4, "MediaGX"}, {2, 5, 2, "6x86"}, {2, 5, 4, "GXm"}, {2, 6, 0, "6x86MX or MII"},
    {2, 6, 6, "III"}, {3, 5, 4, "WinChip C6"}, {3, 5, 8, "WinChip 2"}, {3, 5, 9, "WinChip 3"}, {4, 5, 2, "mP6"},
    {4, 5, 9, "mP6-II"}, {5, 5, 0, "Nx586"}, {6, 5, 4, "Crusoe"}, {6, 15, 2, "Efficeon"}, {6, 15, 3, "Efficeon"},
    {11, 0, 0, "Unknown"},
};

// Brand indices 1 to 15; an empty entry means "no name".
constexpr const char* kBrandNames[16] = {
    "",         "Celeron",  "PentiumIII", "PentiumIII Xeon or Celeron", "PentiumIII", "", "PentiumIII mobile",
    "Celeron mobile", "Pentium4", "Pentium4", "Pentium4", "Pentium4 Xeon", "", "", "Pentium4 Xeon", "",
};
// Indexed by the two type bits of the signature, so four entries cover every value.
constexpr const char* kTypeSuffixes[4] = {"", " OverDrive", " Dual", " ???"};

bool Bit(std::uint32_t word, int bit) { return ((word >> bit) & 1u) != 0; }

bool IsEcmaSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string CleanBrandString(const std::string& brand) {
  // Leading and trailing blanks go; inside, a run of blanks keeps only its last character.
  std::size_t first = 0, last = brand.size();
  while (first < last && IsEcmaSpace(static_cast<unsigned char>(brand[first]))) ++first;
  while (last > first && IsEcmaSpace(static_cast<unsigned char>(brand[last - 1]))) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) {
    const bool blank = IsEcmaSpace(static_cast<unsigned char>(brand[i]));
    // Drops a blank that has another after it, so a tab followed by a space leaves the space.
    if (blank && i + 1 < last && IsEcmaSpace(static_cast<unsigned char>(brand[i + 1]))) continue;
    out += brand[i];
  }
  return out;
}

// The whole id must match, including case and trailing blanks as in "UMC UMC UMC ". An id not in
// the table gives kUnknownVendor, which the other functions accept.
int FindVendorIndex(const char* vendor_id) {
  for (int i = 0; i < kUnknownVendor; ++i)
    if (std::strcmp(kVendors[i].id, vendor_id) == 0) return i;
  return kUnknownVendor;
}

// Builds one line of words, each followed by a blank. Within an else-if chain only the first match
// is named, so the order runs from the newest extension to the oldest; separate chains do not
// affect each other. Vendor 0 is Intel and 1 is AMD, by their places in kVendors.
std::string DescribeFeatures(const EnvironmentInfo& info, int vendor) {
  const std::uint32_t edx = info.features, ecx = info.features2, s7 = info.structured_features;
  const std::uint32_t xedx = info.extended_features, xecx = info.extended_features2;
  std::string words = "CPU Feature:     ";
  if (Bit(edx, 0)) words += "FPU ";
  if (Bit(edx, 4)) words += "TimeStamp ";
  if (vendor == 1 && Bit(xedx, 22)) words += "MMX(AMD) ";
  else if (Bit(edx, 23)) words += "MMX ";
  // Only the highest level is shown: a processor with the bits for SSE2, SSE3 and SSE4.2 gets
  // "SSE4.2" alone. The AMD-only SSE4A is reached when neither SSE4 level is present.
  if (Bit(ecx, 20)) words += "SSE4.2 ";
  else if (Bit(ecx, 19)) words += "SSE4.1 ";
  else if (vendor == 1 && Bit(xecx, 6)) words += "SSE4A ";
  else if (Bit(ecx, 9)) words += "SSSE3 ";
  else if (Bit(ecx, 0)) words += "SSE3 ";
  else if (Bit(edx, 26)) words += "SSE2 ";
  else if (Bit(edx, 25)) words += "SSE ";
  if (Bit(s7, 16)) words += "AVX-512 ";
  else if (Bit(s7, 5)) words += "AVX2 ";
  else if (Bit(ecx, 28)) words += "AVX ";
  if (Bit(s7, 8)) words += "BMI2 ";
  else if (Bit(s7, 3)) words += "BMI1 ";
  if (Bit(ecx, 12)) words += "FMA ";
  if (vendor == 1 && Bit(xecx, 16)) words += "FMA4 ";
  // Bit 29 of the extended word means 64-bit mode for each vendor; only the word printed for it
  // differs.
  if (vendor == 0) {
    if (Bit(xedx, 29)) words += "Intel64 ";
  } else if (vendor == 1) {
    if (Bit(xedx, 30)) words += "3DNow!(Ex) ";
    else if (Bit(xedx, 31)) words += "3DNow! ";
    if (Bit(xecx, 8)) words += "3DNowPrefetch ";
    if (Bit(xedx, 29)) words += "AMD64 ";
  } else if (Bit(xedx, 29)) {
    words += "x86-64 ";
  }
  return words;
}

std::string DeriveProcessorName(int vendor, std::uint32_t signature, std::uint32_t brand_index) {
  // Takes type from bits 12-13, family from bits 8-11 and model from bits 4-7. Signature 0x673
  // gives type 0, family 6, model 7, which for vendor 0 is "PentiumIII or Xeon".
  const std::uint32_t type = (signature >> 12) & 3, family = (signature >> 8) & 15, model = (signature >> 4) & 15;
  const char* name = nullptr;
  for (const NameRow& row : kNames) {
    if (row.vendor == vendor && row.family == family && row.highest_model >= model) {
      name = row.name;
      break;
    }
  }
  // A brand index from 1 to 15 overrides the table for any vendor. An empty entry, such as index
  // 5, also discards the name found above and leads to the "Unknown Processor" text with the raw
  // numbers.
  if (brand_index >= 1 && brand_index <= 15) name = kBrandNames[brand_index];
  const char* const display = vendor < kUnknownVendor ? kVendors[vendor].display : "Unknown ";
  if (name != nullptr && *name != 0) return platform::Format("%s%s%s Processor", display, name, kTypeSuffixes[type]);
  return platform::Format("%s Unknown Processor (Type:%02d Family:%d, Model:%d)", display, static_cast<int>(type),
                          static_cast<int>(family), static_cast<int>(model));
}

// The flags are cumulative: each step tests the flag set just before it, so a system also gets the
// flags of all older ones, and the steps must run from newest to oldest. Version 6.1 gives kOs7
// and kOsVista, version 5.1 gives 0.
std::uint32_t OsFlagsOf(DWORD major, DWORD minor, DWORD build) {
  std::uint32_t flags = 0;
  // Version 10.0 is shared by two systems, so there the build number decides: 19045 stays without
  // kOs11, 22000 gets it.
  if (major > 10 || (major == 10 && minor != 0) || (major == 10 && minor == 0 && build >= 22000)) flags |= kOs11;
  if ((flags & kOs11) || major >= 10) flags |= kOs10;
  if ((flags & kOs10) || major > 6 || (major == 6 && minor > 2)) flags |= kOs81;
  if ((flags & kOs81) || major > 6 || (major == 6 && minor > 1)) flags |= kOs8;
  if ((flags & kOs8) || major > 6 || (major == 6 && minor != 0)) flags |= kOs7;
  if ((flags & kOs7) || major > 5) flags |= kOsVista;
  return flags;
}

}  // namespace tovrane
