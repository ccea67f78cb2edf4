// The guard for reads through mapped views. Reading a page of a view whose file has shrunk
// below it raises SIGBUS; inside guarded work the handler jumps back to the guard instead.
// The handler is installed on first use in front of whatever handled SIGBUS before, and hands
// every other bus error on to it, so those end the process (or reach a sanitizer) as before.
#include <csetjmp>
#include <csignal>
#include <mutex>

#include "platform/files/file_mapping.h"

namespace {

thread_local sigjmp_buf* catch_point = nullptr;  // the innermost guard of this thread
struct sigaction earlier_action {};
std::once_flag installed;

void OnBusError(int signal_number, siginfo_t* info, void* context) {
  // Only a fault of this thread's own access counts (kill and queued signals have codes <= 0).
  if (sigjmp_buf* const point = catch_point; point != nullptr && info != nullptr && info->si_code > 0)
    siglongjmp(*point, 1);
  if ((earlier_action.sa_flags & SA_SIGINFO) != 0 && earlier_action.sa_sigaction != nullptr) {
    earlier_action.sa_sigaction(signal_number, info, context);
    return;
  }
  if ((earlier_action.sa_flags & SA_SIGINFO) == 0 && earlier_action.sa_handler != SIG_DFL &&
      earlier_action.sa_handler != SIG_IGN) {
    earlier_action.sa_handler(signal_number);
    return;
  }
  // The default action: the access runs again on return and ends the process as it would have.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &default_action, nullptr);
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // No signal is blocked while the handler runs, so jumping out of it leaves the mask as it was.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &earlier_action);
}

}  // namespace

bool platform::CatchViewFaults(void (*work)(void* context), void* context) {
  std::call_once(installed, InstallHandler);
  sigjmp_buf point;
  sigjmp_buf* const outer = catch_point;
  if (sigsetjmp(point, 0) != 0) {
    catch_point = outer;
    SetLastError(ERROR_READ_FAULT);
    return false;
  }
  catch_point = &point;
  work(context);
  catch_point = outer;
  return true;
}
