// The floating-point control word: nothing to change under SSE2.
#include "platform/kernel/float_control.h"

int _controlfp_s(unsigned int* const current, unsigned int, unsigned int) {
  if (current) *current = _PC_53;
  return 0;
}
