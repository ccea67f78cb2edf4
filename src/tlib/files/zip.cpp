// _CZip over zlib's raw deflate (window bits -15), and the ZF buffer calls.
#include "tlib/files/zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/kernel/local_memory.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/log.h"

struct _CZip::Stream {
  z_stream z;
};

const char* ZlibResultName(int code) {
  switch (code) {
    case Z_OK: return "Ok";
    case Z_STREAM_END: return "Stream end";
    case Z_NEED_DICT: return "Need dict";
    case Z_ERRNO: return "Errno";
    case Z_STREAM_ERROR: return "Stream error";
    case Z_DATA_ERROR: return "Data error";
    case Z_MEM_ERROR: return "Mem error";
    case Z_BUF_ERROR: return "Buf error";
    case Z_VERSION_ERROR: return "Version error";
    default: return code < 0 ? "Unknown error" : "Unknown ok";
  }
}

_CZip::_CZip(int window_size) : stream_(std::make_unique<Stream>()) {
  window_.resize(window_size < 0 ? 32768 : static_cast<std::size_t>(window_size));
  reset();
}

_CZip::~_CZip() { reset(); }

void _CZip::reset() {
  if (mode_ == Mode::deflate) deflateEnd(&stream_->z);
  if (mode_ == Mode::inflate) inflateEnd(&stream_->z);
  mode_ = Mode::idle;
  std::memset(&stream_->z, 0, sizeof(stream_->z));
  queue_.clear();
  queue_begin_ = 0;
  window_begin_ = window_end_ = 0;
  aim_at_window();
  produced_ = 0;
  last_flush_ = Z_NO_FLUSH;
  failure_ = 0;
  ended_ = false;
}

int _CZip::start_deflate(int level) {
  reset();
  const int code = deflateInit2(&stream_->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (code == Z_OK) mode_ = Mode::deflate;
  aim_at_window();
  return code;
}

int _CZip::start_inflate() {
  reset();
  const int code = inflateInit2(&stream_->z, -15);
  if (code == Z_OK) mode_ = Mode::inflate;
  aim_at_window();
  return code;
}

void _CZip::aim_at_window() {
  // Without a window zlib still gets an address, so a run finds no room (-5) rather than a
  // missing buffer (-2), and readers take the output straight into their own buffers.
  static BYTE no_room;
  stream_->z.next_out = window_.empty() ? &no_room : window_.data() + window_end_;
  stream_->z.avail_out = static_cast<uInt>(window_.size() - window_end_);
}

void _CZip::set_input(const void* bytes, DWORD count) {
  stream_->z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  stream_->z.avail_in = count;
}

void _CZip::set_output(void* bytes, DWORD count) {
  stream_->z.next_out = static_cast<Bytef*>(bytes);
  stream_->z.avail_out = count;
}

DWORD _CZip::output_left() const { return stream_->z.avail_out; }
DWORD _CZip::input_left() const { return stream_->z.avail_in; }

int _CZip::run(int flush_value) {
  if (mode_ == Mode::idle) return Z_STREAM_ERROR;
  const int code = mode_ == Mode::deflate ? deflate(&stream_->z, flush_value) : inflate(&stream_->z, flush_value);
  last_flush_ = flush_value;
  if (code == Z_STREAM_END) ended_ = true;
  if (code < 0 && code != Z_BUF_ERROR && failure_ == 0) failure_ = code;
  return code;
}

int _CZip::flush(int flush_value, DWORD* produced) {
  const uInt before = stream_->z.avail_out;
  const Bytef* const window_out = window_.data() + window_end_;
  const bool into_window = stream_->z.next_out == window_out;
  const int code = run(flush_value);
  if (!queue_.empty()) drop_consumed_queue();  // the stream reads waiting input from the queue
  const DWORD made = before - stream_->z.avail_out;
  if (into_window) window_end_ += made;
  produced_ += made;
  if (produced) *produced = made;
  return code;
}

void _CZip::drop_consumed_queue() {
  queue_begin_ = queue_.size() - stream_->z.avail_in;
  if (queue_begin_ == queue_.size()) {
    queue_.clear();
    queue_begin_ = 0;
  }
}

int _CZip::write(const void* bytes, DWORD count) {
  int code = Z_OK;
  if (!queue_.empty()) code = flush(last_flush_, nullptr);
  if (!queue_.empty()) {
    // Earlier input still waits: the new bytes queue up behind it.
    try {
      queue_.insert(queue_.end(), static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + count);
    } catch (...) {
      return Z_MEM_ERROR;
    }
    aim_at_queue();
    return code == Z_OK ? Z_BUF_ERROR : code;
  }
  set_input(bytes, count);
  code = flush(last_flush_, nullptr);
  if (stream_->z.avail_in == 0) {
    set_input(nullptr, 0);  // the caller's bytes are theirs again
    return code;
  }
  try {
    const BYTE* rest = stream_->z.next_in;
    queue_.assign(rest, rest + stream_->z.avail_in);
    queue_begin_ = 0;
  } catch (...) {
    set_input(nullptr, 0);
    return Z_MEM_ERROR;
  }
  aim_at_queue();
  return code == Z_OK ? Z_BUF_ERROR : code;
}

// The stream reads waiting input from the queue, never from a caller's buffer, which may be
// gone by the next flush.
void _CZip::aim_at_queue() {
  set_input(queue_.data() + queue_begin_, static_cast<DWORD>(queue_.size() - queue_begin_));
}

DWORD _CZip::read(void* destination, DWORD count) {
  BYTE* const out = static_cast<BYTE*>(destination);
  DWORD done = 0;
  while (done < count) {
    const std::size_t ready = std::min<std::size_t>(window_end_ - window_begin_, count - done);
    if (ready > 0) std::memcpy(out + done, window_.data() + window_begin_, ready);  // a 0 window has no data()
    window_begin_ += ready;
    done += static_cast<DWORD>(ready);
    if (window_begin_ == window_end_) {
      window_begin_ = window_end_ = 0;
      aim_at_window();
    }
    if (done == count || window_begin_ != window_end_) break;
    // The window is used up: let the stream write straight into the rest of the destination.
    const bool queued = !queue_.empty();
    if (queued) aim_at_queue();
    set_output(out + done, count - done);
    const uInt before = stream_->z.avail_out;
    run(last_flush_);
    const DWORD made = before - stream_->z.avail_out;
    produced_ += made;
    done += made;
    if (queued) drop_consumed_queue();
    aim_at_window();
    if (made == 0) break;
  }
  return done;
}

BYTE* ByteToZip(int level, const void* data, DWORD count, DWORD* total) {
  const auto capacity = static_cast<std::uint64_t>((static_cast<double>(count) + 12.0) * 1.001);
  BYTE* const block = capacity + ZipHeaderSize > 0xFFFFFFFFu
                          ? nullptr
                          : static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, ZipHeaderSize + capacity));
  if (block == nullptr) {
    LogPrintfA("ByteToZip:LocalAlloc: error. %lu", GetLastError());
    return nullptr;
  }
  stored::PutU16(block, ZipSignature);
  stored::PutU16(block + 2, ZipVersion);
  stored::PutU32(block + 4, count);
  _CZip zip(0);
  zip.start_deflate(level);
  zip.set_input(data, count);
  zip.set_output(block + ZipHeaderSize, static_cast<DWORD>(capacity));
  const int code = zip.flush(Z_FINISH, nullptr);
  if (code < 0 || code != Z_STREAM_END) {
    LocalFree(block);
    const int shown = code == Z_OK ? Z_BUF_ERROR : code;
    LogPrintfA("ByteToZip:_CZip::flush: error. %s(%d)", ZlibResultName(shown), shown);
    return nullptr;
  }
  const DWORD packed = static_cast<DWORD>(capacity) - zip.output_left();
  stored::PutU32(block + 8, packed);
  if (total) *total = static_cast<DWORD>(ZipHeaderSize) + packed;
  return block;
}

namespace {
// Deflate cannot expand a stream by more than about 1032 to 1: a larger stated size is a lie.
bool ReachableSize(std::uint64_t size, DWORD packed_size) { return size <= std::uint64_t{packed_size} * 1040 + 1024; }

// Inflates a stream that must produce exactly `size` bytes into a buffer that `grow(capacity)`
// enlarges, keeping what it holds, and returns the start of (null when memory runs out).
template <class Grow>
int InflateGrowing(const BYTE* packed, DWORD packed_size, DWORD size, Grow&& grow) {
  if (!ReachableSize(size, packed_size)) return Z_DATA_ERROR;
  _CZip zip(0);
  if (const int code = zip.start_inflate(); code != Z_OK) return code;
  zip.set_input(packed, packed_size);
  std::size_t done = 0;
  std::size_t capacity = std::min<std::size_t>(std::size_t{size} + 1, std::max<std::size_t>(65536, std::size_t{packed_size} * 4));
  for (;;) {
    // One byte more than stated, so a stream that runs on past the size shows it.
    BYTE* const data = grow(capacity);
    if (data == nullptr) return Z_MEM_ERROR;
    zip.set_output(data + done, static_cast<DWORD>(capacity - done));
    DWORD made = 0;
    const int code = zip.flush(Z_NO_FLUSH, &made);
    done += made;
    if (code < 0 && code != Z_BUF_ERROR) return code;
    if (code == Z_STREAM_END) break;
    if (done < capacity) return Z_BUF_ERROR;  // the input is used up before the stream's end
    if (capacity == std::size_t{size} + 1) return Z_BUF_ERROR;  // more than stated
    capacity = std::min<std::size_t>(std::size_t{size} + 1, capacity * 2);
  }
  return done == size ? 0 : Z_BUF_ERROR;
}

// Grows a local block in place (LocalReAlloc keeps the bytes and clears nothing new), for
// InflateGrowing; remembers when memory ran out.
struct BlockGrowth {
  LocalBlock& block;
  bool out_of_memory = false;
  BYTE* operator()(std::size_t capacity) {
    void* const grown = block ? LocalReAlloc(block.get(), capacity, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, capacity);
    if (grown == nullptr) {
      out_of_memory = true;
      return nullptr;
    }
    block.release();  // moved or grown in place: the old pointer is gone
    block.reset(static_cast<BYTE*>(grown));
    return block.get();
  }
};
}  // namespace

void LocalBlockFree::operator()(BYTE* block) const { LocalFree(block); }

int InflateExactly(const BYTE* packed, DWORD packed_size, DWORD size, InflatedBytes& out) {
  out = InflatedBytes{};
  BlockGrowth growth{out.block};
  const int code = InflateGrowing(packed, packed_size, size, growth);
  if (code != 0) out.block.reset();
  out.size = code == 0 ? size : 0;
  return code;
}

namespace {
// The header's complaint about a buffer, or null when it may be unpacked.
const char* ZipHeaderFault(const BYTE* buffer, DWORD length) {
  if (buffer == nullptr || length < ZipHeaderSize) return "short buffer";
  if (stored::GetU16(buffer) != ZipSignature) return "no signature";
  if (stored::GetU16(buffer + 2) != ZipVersion) return "unknown version";
  if (stored::GetU32(buffer + 8) > length - ZipHeaderSize) return "packed size past the end";
  return nullptr;
}
}  // namespace

bool ZipBufferReader::open(const void* buffer, DWORD length, DWORD limit) {
  const BYTE* const bytes = static_cast<const BYTE*>(buffer);
  left_ = 0;
  failed_ = true;
  if (const char* fault = ZipHeaderFault(bytes, length)) {
    LogPrintfA("ZipBufferReader:header: error. %s", fault);
    return false;
  }
  const DWORD unpacked = stored::GetU32(bytes + 4);
  const DWORD packed = stored::GetU32(bytes + 8);
  if (unpacked > limit || !ReachableSize(unpacked, packed)) {
    LogPrintfA("ZipBufferReader:header: error. unpacked size %lu refused", static_cast<unsigned long>(unpacked));
    return false;
  }
  if (const int code = zip_.start_inflate(); code != Z_OK) return fail(code);
  zip_.set_input(bytes + ZipHeaderSize, packed);
  left_ = unpacked;
  failed_ = false;
  return true;
}

bool ZipBufferReader::fail(int code) {
  failed_ = true;
  LogPrintfA("ZipBufferReader:_CZip::flush: error. %s(%d)", ZlibResultName(code), code);
  return false;
}

bool ZipBufferReader::read(void* destination, DWORD count) {
  if (failed_ || count > left_) return false;
  if (count == 0) return true;
  const DWORD made = zip_.read(destination, count);
  left_ -= made;
  if (made == count) return true;
  return fail(zip_.failure() != 0 ? zip_.failure() : Z_BUF_ERROR);
}

bool ZipBufferReader::finish() {
  BYTE rest[4096];
  while (left_ > 0) {
    if (!read(rest, std::min<DWORD>(left_, sizeof rest))) return false;
  }
  if (failed_) return false;
  // One byte of room more: a stream that runs on past the stated size shows it.
  if (zip_.read(rest, 1) != 0 || !zip_.ended()) return fail(zip_.failure() != 0 ? zip_.failure() : Z_BUF_ERROR);
  return true;
}

BYTE* ZipToByte(const void* buffer, DWORD length, DWORD* out_size) {
  const BYTE* const bytes = static_cast<const BYTE*>(buffer);
  if (const char* fault = ZipHeaderFault(bytes, length)) {
    if (out_size) *out_size = 0;
    LogPrintfA("ZipToByte:header: error. %s", fault);
    return nullptr;
  }
  const DWORD unpacked = stored::GetU32(bytes + 4);
  // The block grows in place of a zero-filled copy, so a stream that stops short of a large
  // stated size costs no more than what it produced; on success it is handed over as it is.
  LocalBlock block;
  BlockGrowth growth{block};
  const int code = InflateGrowing(bytes + ZipHeaderSize, stored::GetU32(bytes + 8), unpacked, growth);
  if (growth.out_of_memory) {
    if (out_size) *out_size = 0;
    LogPrintfA("ZipToByte:LocalAlloc: error. %lu", GetLastError());
    return nullptr;
  }
  if (code < 0) {
    if (out_size) *out_size = 0;
    LogPrintfA("ZipToByte:_CZip::flush: error. %s(%d)", ZlibResultName(code), code);
    return nullptr;
  }
  if (out_size) *out_size = unpacked;
  return block.release();
}
