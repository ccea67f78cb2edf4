// Result-code names and the conversions from error numbers and exceptions.
#include "tlib/sys/result_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <ios>
#include <stdexcept>
#include <system_error>

#include "support/test_names.h"

namespace {
TEST(ResultCodes, NamesOfKnownCodes) {
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x88760868u)), "D3DERR_DEVICELOST");
  EXPECT_STREQ(GetHResultText(E_FAIL), "E_FAIL");
  EXPECT_STREQ(GetHResultText(S_OK), "S_OK");
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x8876086Cu)), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x88760B55u)), "D3DXERR_INVALIDMESH");
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x88760384u)), "D3DXFERR_BADOBJECT");
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x08760878u)), "S_PRESENT_OCCLUDED");
}

TEST(ResultCodes, UnknownCodesGiveErrorWithHexOrSuccess) {
  EXPECT_STREQ(GetHResultText(static_cast<HRESULT>(0x80ABCDEFu)), "Error (0x80abcdef)");
  EXPECT_STREQ(GetHResultText(0x12345), "Success");
}

struct ErrnoCase {
  int crt;
  HRESULT expected;
};
class ErrnoConversion : public ::testing::TestWithParam<ErrnoCase> {};
TEST_P(ErrnoConversion, KeepsTheMicrosoftNumbering) { EXPECT_EQ(HResultFromErrno(GetParam().crt), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoConversion,
    ::testing::Values(ErrnoCase{0, S_OK}, ErrnoCase{80, S_FALSE}, ErrnoCase{1000, E_FAIL}, ErrnoCase{26, E_FAIL},
                      ErrnoCase{2, static_cast<HRESULT>(0x80070002u)}, ErrnoCase{3, static_cast<HRESULT>(0x80070490u)},
                      ErrnoCase{22, E_INVALIDARG}, ErrnoCase{21, E_FAIL}, ErrnoCase{129, CO_E_NOT_SUPPORTED},
                      ErrnoCase{132, DISP_E_OVERFLOW}, ErrnoCase{38, static_cast<HRESULT>(0x8007006Fu)},
                      ErrnoCase{140, static_cast<HRESULT>(0x80072733u)}, ErrnoCase{137, static_cast<HRESULT>(0x80070102u)}),
    [](const ::testing::TestParamInfo<ErrnoCase>& info) { return "errno_" + test_support::TestName(info.param.crt); });

TEST(ResultCodes, HostErrnoGoesThroughTheRenumberingTable) {
  EXPECT_EQ(HResultFromHostErrno(ENOENT), static_cast<HRESULT>(0x80070002u));
  EXPECT_EQ(HResultFromHostErrno(ENAMETOOLONG), HResultFromErrno(38));
  EXPECT_EQ(HResultFromHostErrno(ENOTEMPTY), HResultFromErrno(41));
  EXPECT_EQ(HResultFromHostErrno(ETIMEDOUT), HResultFromErrno(138));
  EXPECT_EQ(HResultFromHostErrno(EOVERFLOW), DISP_E_OVERFLOW);
  EXPECT_EQ(HResultFromHostErrno(EHWPOISON), E_FAIL);
}

TEST(ResultCodes, Exceptions) {
  const std::system_error missing(std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(HResultFromException(&missing), static_cast<HRESULT>(0x80070002u));
  const std::system_error system(std::error_code(EACCES, std::system_category()));
  EXPECT_EQ(HResultFromException(&system), static_cast<HRESULT>(0x80070005u));
  const std::system_error future(std::make_error_code(std::future_errc::no_state));
  EXPECT_EQ(HResultFromException(&future), static_cast<HRESULT>(0x8007139Fu));
  const std::system_error stream(std::make_error_code(std::io_errc::stream));
  EXPECT_EQ(HResultFromException(&stream), HResultFromErrno(5));
  const std::bad_alloc memory;
  EXPECT_EQ(HResultFromException(&memory), E_OUTOFMEMORY);
  const std::out_of_range range("x");
  EXPECT_EQ(HResultFromException(&range), E_BOUNDS);
  const std::length_error length("x");
  EXPECT_EQ(HResultFromException(&length), static_cast<HRESULT>(0x8007007Au));
  const std::invalid_argument argument("x");
  EXPECT_EQ(HResultFromException(&argument), E_INVALIDARG);
  const std::domain_error domain("x");
  EXPECT_EQ(HResultFromException(&domain), E_INVALIDARG);
  const std::overflow_error overflow("x");
  EXPECT_EQ(HResultFromException(&overflow), DISP_E_OVERFLOW);
  const std::bad_cast cast;
  EXPECT_EQ(HResultFromException(&cast), static_cast<HRESULT>(0x8007065Du));
  const std::runtime_error other("x");
  EXPECT_EQ(HResultFromException(&other), E_FAIL);
}
}  // namespace
