// Result codes for log lines: their names, and result codes made from C-runtime error
// numbers and from caught standard exceptions.
#pragma once

#include <exception>

#include "platform/kernel/types.h"

constexpr HRESULT CO_E_NOT_SUPPORTED = static_cast<HRESULT>(0x80004021u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);

// The code's text: its symbolic name, "Success" for other non-negative codes, else
// "Error (0x%08x)". There is no system message table here, so names always come from the list.
const char* GetHResultText(HRESULT code);
// For Microsoft C-runtime error numbers (see platform/kernel/crt_errno.h for host values).
HRESULT HResultFromErrno(int crt_errno);
// The same for a host errno value, through the one renumbering table.
HRESULT HResultFromHostErrno(int host_errno);
HRESULT HResultFromException(const std::exception* error);
