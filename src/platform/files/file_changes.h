// Inside the platform layer: the count of the changes this program makes to files.
#pragma once

namespace platform {
// Counts one change when it goes out of scope, after the change it guards: a reader that took
// the count before reading sees it move whenever a change may have followed its reading.
struct FileChangeNote {
  FileChangeNote() = default;
  FileChangeNote(const FileChangeNote&) = delete;
  FileChangeNote& operator=(const FileChangeNote&) = delete;
  ~FileChangeNote();
};
}  // namespace platform
