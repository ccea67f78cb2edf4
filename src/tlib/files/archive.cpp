// The process-wide archive set: opening archives, their index workers, lookups and reads.
#include "tlib/files/archive.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/file_mapping.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/sync.h"
#include "tlib/files/archive_tree.h"
#include "tlib/files/cfile.h"
#include "tlib/files/file_context.h"
#include "tlib/files/zip.h"
#include "tlib/sys/log.h"

namespace tovrane::files {
namespace {

constexpr DWORD kChunk = 65536;
constexpr uInt kViewStep = 1u << 30;  // the most zlib takes in one go from a mapped archive

struct ArchiveRecord {
  ArchiveRecord() = default;
  ArchiveRecord(const ArchiveRecord&) = delete;
  ArchiveRecord& operator=(const ArchiveRecord&) = delete;
  ~ArchiveRecord() {
    if (view) UnmapViewOfFile(view);
  }

  _CFile file;
  std::uint64_t data_start = 0;
  // The whole archive as it was when opened, or null when it could not be mapped: entries are
  // then read through the file.
  const BYTE* view = nullptr;
};

// Held by the worker: the inflated index and what to do with it.
struct IndexJob {
  std::u16string path;
  std::uint16_t archive;
  UINT code_page;
  std::uint32_t root_count;
  std::uint64_t data_bytes;
  InflatedBytes index;
  HANDLE event;
};

class ArchiveSet {
 public:
  ArchiveSet() {
    InitializeCriticalSection(&directory_lock);
    InitializeCriticalSection(&archive_lock);
    read_buffer.resize(kChunk);
  }

  void Reset() {
    for (HANDLE worker : TakeWorkers()) {
      WaitForSingleObject(worker, INFINITE);
      CloseHandle(worker);
    }
    EnterCriticalSection(&archive_lock);
    archives.clear();
    for (HANDLE event : events) CloseHandle(event);
    events.clear();
    LeaveCriticalSection(&archive_lock);
    EnterCriticalSection(&directory_lock);
    root.clear();
    LeaveCriticalSection(&directory_lock);
  }

  std::vector<HANDLE> TakeWorkers() {
    EnterCriticalSection(&archive_lock);
    std::vector<HANDLE> taken;
    taken.swap(workers);
    LeaveCriticalSection(&archive_lock);
    return taken;
  }

  CRITICAL_SECTION directory_lock;  // held while an index is merged and while a path is looked up
  CRITICAL_SECTION archive_lock;    // the records, the events, the workers and every entry read
  ArchiveMap root;
  std::vector<std::unique_ptr<ArchiveRecord>> archives;
  std::vector<HANDLE> events;
  std::vector<HANDLE> workers;
  std::vector<BYTE> read_buffer;
};

// Kept for the life of the process and never destroyed: workers and readers may still use it
// while the statics of other files (the kernel's handle table among them) are torn down.
ArchiveSet& Archives() {
  static ArchiveSet* const set = new ArchiveSet;
  return *set;
}

std::atomic<bool> fail_next_worker{false};

DWORD ArchiveIndexThread(LPVOID parameter) {
  const std::unique_ptr<IndexJob> job(static_cast<IndexJob*>(parameter));
  std::vector<PakIndexItem> items;
  const char* fault = WalkPakIndex(job->index.data(), job->index.size, job->root_count, job->data_bytes, items);
  if (fault) {
    LogPrintfW(u"OpenArchive: damaged index: %S. \"%s\"", fault, platform::DisplayPath(job->path).c_str());
  } else {
    ArchiveSet& set = Archives();
    EnterCriticalSection(&set.directory_lock);
    MergeArchiveIndex(set.root, {job->archive, job->code_page, job->root_count, &items});
    LeaveCriticalSection(&set.directory_lock);
  }
  if (job->event) SetEvent(job->event);
  return fault ? 1 : 0;
}

BOOL Refuse(LPCWSTR path, const char* why, HANDLE event) {
  LogPrintfW(u"OpenArchive: %S. \"%s\"", why, path ? platform::DisplayPath(path).c_str() : u"(NULL)");
  if (event) SetEvent(event);
  return FALSE;
}

// Reads and inflates the index; null when it is sound, else what is wrong.
const char* ReadIndex(_CFile& file, std::uint64_t file_size, IndexJob& job, std::uint64_t& data_start) {
  BYTE header_bytes[PakHeaderSize];
  if (file_size == 0) return nullptr;  // an empty archive holds nothing
  if (!file.read(header_bytes, PakHeaderSize, nullptr)) return "short header";
  const PakHeader header = ReadPakHeader(header_bytes);
  static const BYTE signature[4] = {'P', 'A', 'K', 0};
  if (std::memcmp(header.signature, signature, 4) != 0 || header.must_be_zero != 0) return "not an archive";
  BYTE block_bytes[PakIndexBlockSize];
  if (!file.seek(header.header_size) || !file.read(block_bytes, PakIndexBlockSize, nullptr)) return "short index block";
  const PakIndexBlock block = ReadPakIndexBlock(block_bytes);
  const std::uint64_t index_start = std::uint64_t{header.header_size} + block.index_offset;
  if (index_start > file_size || block.packed_size > file_size - index_start) return "index past the end";
  if (block.unpacked_size > std::uint64_t{block.packed_size} * 1040 + 1024) return "index size beyond its stream";
  std::vector<BYTE> packed(block.packed_size);
  if (!file.seek(static_cast<LONGLONG>(index_start)) || !file.read(packed.data(), block.packed_size, nullptr))
    return "short index";
  // The stated size is outside data: memory grows only as the stream proves it.
  if (InflateExactly(packed.data(), block.packed_size, block.unpacked_size, job.index) != 0)
    return "index does not inflate";
  job.code_page = header.name_encoding != 0 ? CP_UTF8 : CP_THREAD_ACP;
  job.root_count = block.root_count;
  data_start = index_start + block.packed_size;
  job.data_bytes = file_size - data_start;
  return nullptr;
}

std::uint64_t SizeOf(const _CFile& file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file.handle(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// A read-only view of the archive's first `size` bytes, or null when it cannot be mapped.
const BYTE* MapArchive(const _CFile& file, std::uint64_t size) {
  if (size == 0) return nullptr;
  const HANDLE mapping = CreateFileMappingW(file.handle(), nullptr, PAGE_READONLY, static_cast<DWORD>(size >> 32),
                                            static_cast<DWORD>(size), nullptr);
  if (mapping == nullptr) return nullptr;
  void* const view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);  // the view keeps what it shows
  return static_cast<const BYTE*>(view);
}

}  // namespace
}  // namespace tovrane::files

using namespace tovrane::files;

BOOL OpenArchive(LPCWSTR path, HANDLE event) {
  auto record = std::make_unique<ArchiveRecord>();
  if (path == nullptr ||
      !record->file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL))
    return Refuse(path, "cannot open", event);
  auto job = std::make_unique<IndexJob>();
  job->path = path;
  job->code_page = CP_THREAD_ACP;
  job->root_count = 0;
  job->data_bytes = 0;
  job->event = event;
  // Every entry is checked against the size read here, and the view spans exactly that much.
  const std::uint64_t file_size = SizeOf(record->file);
  if (const char* fault = ReadIndex(record->file, file_size, *job, record->data_start))
    return Refuse(path, fault, event);
  record->view = MapArchive(record->file, file_size);

  ArchiveSet& set = Archives();
  EnterCriticalSection(&set.archive_lock);
  job->archive = static_cast<std::uint16_t>(set.archives.size());
  set.archives.push_back(std::move(record));
  LeaveCriticalSection(&set.archive_lock);

  if (fail_next_worker.exchange(false)) return Refuse(path, "cannot start its index thread", event);
  IndexJob* const handed = job.release();
  const HANDLE worker = CreateThread(nullptr, 0, ArchiveIndexThread, handed, 0, nullptr);
  if (worker == nullptr) {
    delete handed;
    return Refuse(path, "cannot start its index thread", event);
  }
  if (event == nullptr) {
    WaitForSingleObject(worker, INFINITE);
    DWORD refused = 1;
    GetExitCodeThread(worker, &refused);
    CloseHandle(worker);
    return refused == 0 ? TRUE : FALSE;
  }
  EnterCriticalSection(&set.archive_lock);
  set.workers.push_back(worker);
  LeaveCriticalSection(&set.archive_lock);
  return TRUE;
}

BOOL OpenArchives(LPCWSTR pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = pattern ? FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  std::u16string folder(pattern, static_cast<std::size_t>(PathFindFileNameW(pattern) - pattern));
  ArchiveSet& set = Archives();
  BOOL all = TRUE;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EnterCriticalSection(&set.archive_lock);
    set.events.push_back(event);
    LeaveCriticalSection(&set.archive_lock);
    if (!OpenArchive((folder + found.cFileName).c_str(), event)) {
      all = FALSE;
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return all;
}

std::vector<HANDLE> GetArchiveEvents() {
  ArchiveSet& set = Archives();
  EnterCriticalSection(&set.archive_lock);
  std::vector<HANDLE> events = set.events;
  LeaveCriticalSection(&set.archive_lock);
  return events;
}

namespace tovrane::files {
namespace {

// The path relative to the program folder, upper-cased as the keys are.
std::u16string RelativeUpper(LPCWSTR path) {
  std::u16string upper = UpperName(path);
  upper.erase(0, FolderPrefixLength(upper, UpperProgramFolder()));
  return upper;
}

// A copy of the entry a path names, taken under the directory lock.
bool CopyEntry(LPCWSTR path, ArchiveNode* copy, std::u16string* key) {
  if (path == nullptr) return false;
  const std::u16string relative = RelativeUpper(path);
  ArchiveSet& set = Archives();
  EnterCriticalSection(&set.directory_lock);
  const ArchiveNode* node = LookUpArchivePath(set.root, relative, key);
  if (node) {
    copy->entry = node->entry;
    copy->archive = node->archive;
  }
  LeaveCriticalSection(&set.directory_lock);
  return node != nullptr;
}

// A smaller buffer takes the entry's first bytes; a stream ending short of them is damaged.
bool FilledWhole(const z_stream& z, int code) {
  return z.avail_out == 0 && (code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR);
}

// Inflates one entry's deflate data straight into the destination, the file read through the
// shared buffer; zlib copies stored blocks from it as they are.
bool ReadEntryThroughFile(ArchiveRecord& record, const PakEntry& entry, BYTE* destination, DWORD count, std::vector<BYTE>& buffer) {
  if (count == 0) return true;
  if (!record.file.seek(static_cast<LONGLONG>(record.data_start + entry.data_offset))) return false;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_out = destination;
  z.avail_out = count;
  std::uint64_t unread = entry.packed_size;
  int code = Z_OK;
  while (code == Z_OK && z.avail_out > 0) {
    if (z.avail_in == 0) {
      const DWORD step = static_cast<DWORD>(unread < buffer.size() ? unread : buffer.size());
      if (step == 0 || !record.file.read(buffer.data(), step, nullptr)) break;
      unread -= step;
      z.next_in = buffer.data();
      z.avail_in = step;
    }
    code = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  return FilledWhole(z, code);
}

// One entry's inflation from the mapped archive. It runs under CatchViewFaults, which may leave
// it at any point: plain data only.
struct ViewInflation {
  z_stream* z;
  const BYTE* next;  // the entry's packed bytes not yet given to zlib
  std::uint64_t unread;
  int code;
};

// Stored blocks are copied once, from the mapping into the destination; a stream that ends
// within one call keeps no window (Z_FINISH).
void InflateFromView(void* context) {
  ViewInflation& job = *static_cast<ViewInflation*>(context);
  z_stream& z = *job.z;
  while (z.avail_out > 0) {
    if (z.avail_in == 0) {
      if (job.unread == 0) return;
      const uInt step = job.unread < kViewStep ? static_cast<uInt>(job.unread) : kViewStep;
      z.next_in = const_cast<Bytef*>(job.next);
      z.avail_in = step;
      job.next += step;
      job.unread -= step;
    }
    job.code = inflate(&z, Z_FINISH);
    if (job.code != Z_OK && job.code != Z_BUF_ERROR) return;  // the stream ended, or is damaged
    if (z.avail_in > 0 && z.avail_out > 0) return;            // no progress is possible
  }
}

// The file may have shrunk under the view since it was opened: a page that is gone fails the
// read instead of the process.
bool ReadEntryFromView(const ArchiveRecord& record, const PakEntry& entry, BYTE* destination, DWORD count) {
  if (count == 0) return true;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_out = destination;
  z.avail_out = count;
  ViewInflation job{&z, record.view + record.data_start + entry.data_offset, entry.packed_size, Z_OK};
  const bool readable = platform::CatchViewFaults(InflateFromView, &job);
  inflateEnd(&z);
  return readable && FilledWhole(z, job.code);
}

bool ReadEntry(ArchiveRecord& record, const PakEntry& entry, BYTE* destination, DWORD count, std::vector<BYTE>& buffer) {
  return record.view ? ReadEntryFromView(record, entry, destination, count)
                     : ReadEntryThroughFile(record, entry, destination, count, buffer);
}

}  // namespace
}  // namespace tovrane::files

bool FindArchiveEntry(FileInfo* info, LPCWSTR path) {
  ArchiveNode node;
  std::u16string key;
  if (!CopyEntry(path, &node, &key)) return false;
  if (info) {
    info->name = key;
    info->size = node.entry.size;
    info->last_write = node.entry.last_write;
  }
  return true;
}

BOOL ReadArchiveFile(LPCWSTR path, void* buffer, DWORD buffer_size, DWORD* out_size) {
  ArchiveNode node;
  if (!CopyEntry(path, &node, nullptr)) return FALSE;
  const DWORD entry_size = static_cast<DWORD>(node.entry.size);
  if (buffer == nullptr) {
    if (out_size) *out_size = entry_size;
    return TRUE;
  }
  const DWORD count = buffer_size < entry_size ? buffer_size : entry_size;
  if (out_size) *out_size = count;
  if (node.entry.is_directory()) return FALSE;
  ArchiveSet& set = Archives();
  EnterCriticalSection(&set.archive_lock);
  const bool read = node.archive < set.archives.size() &&
                    ReadEntry(*set.archives[node.archive], node.entry, static_cast<BYTE*>(buffer), count, set.read_buffer);
  LeaveCriticalSection(&set.archive_lock);
  if (!read && out_size) *out_size = 0;
  return read ? TRUE : FALSE;
}

namespace tovrane::files::test {
void ResetArchives() { Archives().Reset(); }
void FailNextArchiveWorker() { fail_next_worker = true; }
}  // namespace tovrane::files::test
