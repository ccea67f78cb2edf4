// Deleting and copying save files that another program (a virus scanner, a backup tool) may
// hold open for a moment: a sharing, lock or mapped-file error is retried up to 10 attempts,
// 50 ms apart. Neither function throws.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::script {

inline constexpr int kFileRetryAttempts = 10;
inline constexpr DWORD kFileRetryDelayMs = 50;

// 0 when the file is gone (deleted, or it was not there); 3 for an empty path; else the error
// of the last attempt. The file's attributes are cleared first so a read-only file goes too.
DWORD delete_file_retry(const WCHAR* path);
// Copies `source` over `destination` through the safe saving (a temporary copy beside it, moved
// over it when complete), so a failure leaves the destination whole. A missing source makes the
// copy "nothing": the destination is deleted, and the copy is done when that worked. False for
// an empty path or a failure.
bool copy_file_retry(const WCHAR* destination, const WCHAR* source);

}  // namespace tovrane::script
