// The data archives: every "*.pak" of the program folder is opened at start-up and its
// index merged by a worker thread into one directory tree, language folders ranked
// (current language, then none, then "lang_en-US"; the newer copy between equals).
// Lookups see all archives as one file system; reads inflate entries from a view of the
// archive (or, when it cannot be mapped, from its file in 64 KB steps).
#pragma once

#include <vector>

#include "platform/kernel/types.h"
#include "tlib/files/file_info.h"

// Opens every archive matching the pattern, one event per archive found. 1 when every
// archive found was opened, 0 when none matched or one failed (later ones are not opened).
BOOL OpenArchives(LPCWSTR pattern);
// With an event, returns 1 once the worker is started (the worker sets the event, also when
// it refuses a damaged index); without one, after the worker ended, 0 when it refused.
BOOL OpenArchive(LPCWSTR path, HANDLE event);
// The events of the archives OpenArchives found, in the order found. Every one ends up set.
std::vector<HANDLE> GetArchiveEvents();

// Whether the path names an entry (file or folder); fills the record when given.
bool FindArchiveEntry(FileInfo* info, LPCWSTR path);
// Without a buffer, reports the entry's size. With one, inflates min(size, entry size)
// bytes into it and reports that count. Fails when the data cannot be read or inflated whole.
BOOL ReadArchiveFile(LPCWSTR path, void* buffer, DWORD buffer_size, DWORD* out_size);

namespace tovrane::files::test {
// Waits for every worker, closes every archive and event, and empties the tree.
void ResetArchives();
// The next worker thread "cannot start".
void FailNextArchiveWorker();
}  // namespace tovrane::files::test
