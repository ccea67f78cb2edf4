// Maps the exception being handled to an HRESULT through the program's one mapping.
#include "tlib/text/trans_code_errors.h"

#include <exception>

#include "tlib/sys/result_codes.h"

namespace TRANS_CODE {

HRESULT CurrentExceptionHResult() {
  try {
    throw;
  } catch (const std::exception& error) {
    return HResultFromException(&error);
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace TRANS_CODE
