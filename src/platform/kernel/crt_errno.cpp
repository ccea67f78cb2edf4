// Host errno values renumbered as the Microsoft C runtime numbers them.
#include "platform/kernel/crt_errno.h"

#include <cerrno>
#include <utility>

namespace platform {
// Passes 1 to 34 through unchanged and looks up other values in a table from host constants to
// Microsoft numbers. On Linux, for example, EDEADLK is 35 and becomes 36, while EAGAIN is 11 and
// returns before the table is read.
int CrtErrnoFromHost(int host_errno) {
  if (host_errno >= 1 && host_errno <= 34) return host_errno;
  // The left side uses the host's own constants, so it follows the host's numbering; the right
  // side is fixed.
  static constexpr std::pair<int, int> kTable[] = {
      {EDEADLK, 36},       {ENAMETOOLONG, 38},    {ENOLCK, 39},       {ENOSYS, 40},
      {ENOTEMPTY, 41},     {EILSEQ, 42},          {EADDRINUSE, 100},  {EADDRNOTAVAIL, 101},
      {EAFNOSUPPORT, 102}, {EALREADY, 103},       {EBADMSG, 104},     {ECANCELED, 105},
      {ECONNABORTED, 106}, {ECONNREFUSED, 107},   {ECONNRESET, 108},  {EDESTADDRREQ, 109},
      {EHOSTUNREACH, 110}, {EIDRM, 111},          {EINPROGRESS, 112}, {EISCONN, 113},
      {ELOOP, 114},        {EMSGSIZE, 115},       {ENETDOWN, 116},    {ENETRESET, 117},
      {ENETUNREACH, 118},  {ENOBUFS, 119},        {ENODATA, 120},     {ENOLINK, 121},
      {ENOMSG, 122},       {ENOPROTOOPT, 123},    {ENOSR, 124},       {ENOSTR, 125},
      {ENOTCONN, 126},     {ENOTRECOVERABLE, 127}, {ENOTSOCK, 128},   {ENOTSUP, 129},
      {EOVERFLOW, 132},    {EOWNERDEAD, 133},     {EPROTO, 134},      {EPROTONOSUPPORT, 135},
      {EPROTOTYPE, 136},   {ETIME, 137},          {ETIMEDOUT, 138},
  };
  // On Linux EOPNOTSUPP equals ENOTSUP (129) and EWOULDBLOCK equals EAGAIN (11).
  for (const auto& [host, crt] : kTable)
    if (host == host_errno) return crt;
  // Zero and negative values end here as well, since they are outside the direct range and not in
  // the table.
  return -1;
}
}  // namespace platform
