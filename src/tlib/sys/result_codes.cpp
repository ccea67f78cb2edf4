// Result-code names and conversions.
#include "tlib/sys/result_codes.h"

#include <future>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "platform/kernel/crt_errno.h"
#include "platform/kernel/format.h"
#include "tlib/text/work_buffers.h"

namespace {
// Translates between result codes, error numbers and exceptions. Codes become text through a
// linear search of a name table, with generic wording for those not listed. In the other
// direction, an exception is reduced to an error number or straight to a code; host numbers are
// first renumbered to C-runtime ones, and these pass through a switch and then a table of Win32
// errors. Inputs that nothing matches end as E_FAIL, so a failure is not reported as success.
constexpr HRESULT d3d_failure(DWORD code) { return MAKE_HRESULT(1, 0x876, code); }
// Severity 0 keeps these codes non-negative, so they pass SUCCEEDED: 2167 gives 0x08760877, while
// d3d_failure(2152) gives 0x88760868.
constexpr HRESULT d3d_status(DWORD code) { return MAKE_HRESULT(0, 0x876, code); }
// Only the low 16 bits of the error fit in the code: error 5 gives 0x80070005 and 10048 gives
// 0x80072740.
constexpr HRESULT win32_failure(DWORD error) { return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF)); }

struct Name {
  HRESULT code;
  const char* name;
};

// Searched from the top, so if a code were listed twice the first name would win. The order has no
// other meaning.
constexpr Name kNames[] = {
    {S_OK, "S_OK"}, {E_NOTIMPL, "E_NOTIMPL"}, {E_NOINTERFACE, "E_NOINTERFACE"}, {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"}, {E_INVALIDARG, "E_INVALIDARG"},
    {d3d_status(2159), "D3DOK_NOAUTOGEN"}, {d3d_status(2165), "S_NOT_RESIDENT"},
    {d3d_status(2166), "S_RESIDENT_IN_SHARED_MEMORY"}, {d3d_status(2167), "S_PRESENT_MODE_CHANGED"},
    {d3d_status(2168), "S_PRESENT_OCCLUDED"},
    {d3d_failure(380), "D3DERR_OUTOFVIDEOMEMORY"}, {d3d_failure(540), "D3DERR_WASSTILLDRAWING"},
    {d3d_failure(2072), "D3DERR_WRONGTEXTUREFORMAT"}, {d3d_failure(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {d3d_failure(2074), "D3DERR_UNSUPPORTEDCOLORARG"}, {d3d_failure(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {d3d_failure(2076), "D3DERR_UNSUPPORTEDALPHAARG"}, {d3d_failure(2077), "D3DERR_TOOMANYOPERATIONS"},
    {d3d_failure(2078), "D3DERR_CONFLICTINGTEXTUREFILTER"}, {d3d_failure(2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {d3d_failure(2081), "D3DERR_CONFLICTINGRENDERSTATE"}, {d3d_failure(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {d3d_failure(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"}, {d3d_failure(2087), "D3DERR_DRIVERINTERNALERROR"},
    {d3d_failure(2150), "D3DERR_NOTFOUND"}, {d3d_failure(2151), "D3DERR_MOREDATA"},
    {d3d_failure(2152), "D3DERR_DEVICELOST"}, {d3d_failure(2153), "D3DERR_DEVICENOTRESET"},
    {d3d_failure(2154), "D3DERR_NOTAVAILABLE"}, {d3d_failure(2155), "D3DERR_INVALIDDEVICE"},
    {d3d_failure(2156), "D3DERR_INVALIDCALL"}, {d3d_failure(2157), "D3DERR_DRIVERINVALIDCALL"},
    {d3d_failure(2160), "D3DERR_DEVICEREMOVED"}, {d3d_failure(2164), "D3DERR_DEVICEHUNG"},
    {d3d_failure(2171), "D3DERR_UNSUPPORTEDOVERLAY"}, {d3d_failure(2172), "D3DERR_UNSUPPORTEDOVERLAYFORMAT"},
    {d3d_failure(2173), "D3DERR_CANNOTPROTECTCONTENT"}, {d3d_failure(2174), "D3DERR_UNSUPPORTEDCRYPTO"},
    {d3d_failure(2180), "D3DERR_PRESENT_STATISTICS_DISJOINT"},
    {d3d_failure(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER"}, {d3d_failure(2901), "D3DXERR_INVALIDMESH"},
    {d3d_failure(2902), "D3DXERR_CANNOTATTRSORT"}, {d3d_failure(2903), "D3DXERR_SKINNINGNOTSUPPORTED"},
    {d3d_failure(2904), "D3DXERR_TOOMANYINFLUENCES"}, {d3d_failure(2905), "D3DXERR_INVALIDDATA"},
    {d3d_failure(2906), "D3DXERR_LOADEDMESHASNODATA"}, {d3d_failure(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {d3d_failure(2908), "D3DXERR_CANNOTREMOVELASTITEM"},
    {d3d_failure(900), "D3DXFERR_BADOBJECT"}, {d3d_failure(901), "D3DXFERR_BADVALUE"},
    {d3d_failure(902), "D3DXFERR_BADTYPE"}, {d3d_failure(903), "D3DXFERR_NOTFOUND"},
    {d3d_failure(904), "D3DXFERR_NOTDONEYET"}, {d3d_failure(905), "D3DXFERR_FILENOTFOUND"},
    {d3d_failure(906), "D3DXFERR_RESOURCENOTFOUND"}, {d3d_failure(907), "D3DXFERR_BADRESOURCE"},
    {d3d_failure(908), "D3DXFERR_BADFILETYPE"}, {d3d_failure(909), "D3DXFERR_BADFILEVERSION"},
    {d3d_failure(910), "D3DXFERR_BADFILEFLOATSIZE"}, {d3d_failure(911), "D3DXFERR_BADFILE"},
    {d3d_failure(912), "D3DXFERR_PARSEERROR"}, {d3d_failure(913), "D3DXFERR_BADARRAYSIZE"},
    {d3d_failure(914), "D3DXFERR_BADDATAREFERENCE"}, {d3d_failure(915), "D3DXFERR_NOMOREOBJECTS"},
    {d3d_failure(916), "D3DXFERR_NOMOREDATA"}, {d3d_failure(917), "D3DXFERR_BADCACHEFILE"},
};

// C-runtime number -> Win32 error whose failure code it gives.
constexpr std::pair<int, DWORD> kErrnoToWin32[] = {
    {1, 5},      {2, 2},      {3, 1168},   {4, 10004},  {5, 110},    {6, 2},      {7, 122},    {8, 11},
    {9, 10009},  {10, 128},   {11, 1237},  {12, 14},    {13, 5},     {14, 10014}, {16, 170},   {17, 80},
    {18, 17},    {19, 55},    {24, 4},     {25, 6},     {27, 223},   {28, 39},    {29, 132},   {30, 6009},
    {31, 1142},  {32, 109},   {34, 534},   {36, 1131},  {38, 111},   {39, 33},    {40, 1},     {41, 145},
    {42, 582},   {100, 10048}, {101, 10049}, {102, 10047}, {103, 10037}, {104, 1012}, {105, 995}, {106, 10053},
    {107, 10061}, {108, 10054}, {109, 10039}, {110, 10065}, {111, 6},  {112, 10036}, {113, 10056}, {115, 10040},
    {116, 10050}, {117, 10052}, {118, 10051}, {119, 10055}, {120, 232}, {123, 10042}, {126, 10057}, {128, 10038},
    {130, 10045}, {133, 735},  {134, 30},   {135, 10043}, {136, 10041}, {137, 258}, {138, 10060}, {139, 170},
    {140, 10035},
};

HRESULT from_host_value(int value) {
  // Zero is S_OK already, and a negative value is taken to be a finished failure code, so both
  // pass through unchanged. Only positive values are looked up as host error numbers.
  if (value <= 0) return value;
  return HResultFromHostErrno(value);
}
}  // namespace

const char* GetHResultText(HRESULT code) {
  // The names must be tried before the sign test, because the list also holds non-negative codes
  // such as S_PRESENT_OCCLUDED that would otherwise read "Success". S_FALSE is not listed and does
  // read "Success".
  for (const Name& entry : kNames)
    if (entry.code == code) return entry.name;
  if (code >= 0) return "Success";
  const work_buffer_t<char> buffer = char_buffer_alloc(1024);
  // An unlisted failure shows its bits as unsigned hexadecimal, for example "Error (0x80070005)".
  // If there is no buffer or formatting fails, the fixed text "Error" still gives the log line
  // something to print.
  if (!buffer.pointer || sprintf_s(buffer.pointer, buffer.length, "Error (0x%08x)", static_cast<unsigned>(code)) < 0)
    return "Error";
  return buffer.pointer;
}

HRESULT HResultFromErrno(int n) {
  // These numbers get codes that are not built from a Win32 error, so they are settled before the
  // table is searched. Note that 80 gives S_FALSE, which is a success code.
  switch (n) {
    case 0: return S_OK;
    case 80: return S_FALSE;
    case 20: case 22: case 33: case 125: return E_INVALIDARG;
    case 21: case 23: case 114: case 121: case 122: case 124: case 127: return E_FAIL;
    case 129: return CO_E_NOT_SUPPORTED;
    case 132: return DISP_E_OVERFLOW;
    default: break;
  }
  // For example 12 finds Win32 error 14 and gives 0x8007000E, the same value as E_OUTOFMEMORY, so
  // GetHResultText can name it. Numbers in neither the switch nor the table give E_FAIL.
  for (const auto& [crt, win32] : kErrnoToWin32)
    if (crt == n) return win32_failure(win32);
  return E_FAIL;
}

HRESULT HResultFromHostErrno(int host_errno) {
  if (host_errno == 0) return S_OK;
  // Host and C-runtime numbering differ, so a host value must be renumbered before
  // HResultFromErrno sees it. A negative answer is treated as having no counterpart and gives
  // E_FAIL.
  const int crt = platform::CrtErrnoFromHost(host_errno);
  return crt < 0 ? E_FAIL : HResultFromErrno(crt);
}

HRESULT HResultFromException(const std::exception* error) {
  if (!error) return E_FAIL;
  // This test comes first because a system_error carries its own code, which says more than its
  // type does. Stream failures (std::ios_base::failure) derive from it and are handled here too.
  if (const auto* system = dynamic_cast<const std::system_error*>(error)) {
    const std::error_code& code = system->code();
    const std::error_category& category = code.category();
    // Host system-category values are errno values here, so both go through the one table.
    if (category == std::system_category() || category == std::generic_category()) return from_host_value(code.value());
    // Stream errors are treated as error number 5, which the table turns into Win32 error 110,
    // giving 0x8007006E.
    if (category == std::iostream_category()) return HResultFromErrno(5);
    if (category == std::future_category()) return win32_failure(5023);
    // An unfamiliar category may still map its value to a portable condition, so the same category
    // tests are repeated on that. The default mapping keeps the category itself, in which case
    // none of them match and the result is E_FAIL.
    const std::error_condition condition = category.default_error_condition(code.value());
    if (condition.category() == std::system_category() || condition.category() == std::generic_category())
      return from_host_value(condition.value());
    if (condition.category() == std::iostream_category()) return HResultFromErrno(5);
    if (condition.category() == std::future_category()) return win32_failure(5023);
    return E_FAIL;
  }
  // dynamic_cast also accepts derived types, so std::bad_array_new_length lands here and
  // std::bad_any_cast on the next line. The types tested from here on are not derived from one
  // another, so their order does not affect the result.
  if (dynamic_cast<const std::bad_alloc*>(error)) return E_OUTOFMEMORY;
  if (dynamic_cast<const std::bad_cast*>(error)) return win32_failure(1629);
  if (dynamic_cast<const std::domain_error*>(error)) return HResultFromErrno(33);
  if (dynamic_cast<const std::invalid_argument*>(error)) return E_INVALIDARG;
  if (dynamic_cast<const std::length_error*>(error)) return win32_failure(122);
  if (dynamic_cast<const std::out_of_range*>(error)) return E_BOUNDS;
  if (dynamic_cast<const std::overflow_error*>(error)) return HResultFromErrno(132);
  // Reached by types without a test of their own, such as a plain std::runtime_error or
  // std::range_error.
  return E_FAIL;
}
