// Maps the exception being handled to an HRESULT (standard exceptions by type, others E_FAIL).
#include "tlib/trans_code_errors.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace TRANS_CODE {

HRESULT CurrentExceptionHResult() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::bad_cast&) {
    return HRESULT_FROM_WIN32(1629);
  } catch (const std::invalid_argument&) {
    return E_INVALIDARG;
  } catch (const std::length_error&) {
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  } catch (const std::out_of_range&) {
    return E_BOUNDS;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace TRANS_CODE
