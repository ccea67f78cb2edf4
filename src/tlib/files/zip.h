// Compressed buffers: one raw-deflate stream in either direction (_CZip), and the "ZF"
// buffers packed and unpacked in one call. All compression of the program is raw deflate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/types.h"

// The ZF buffer header: "ZF", version 1, unpacked size, packed size; the stream follows.
inline constexpr std::size_t ZipHeaderSize = 12;
inline constexpr WORD ZipSignature = 0x465A;  // the bytes 'Z', 'F'
inline constexpr WORD ZipVersion = 1;

// Display name of a zlib result code for the log ("Ok", "Data error", "Unknown error"...).
const char* ZlibResultName(int code);

// One zlib stream with its own output window and a queue of input not yet consumed.
class _CZip {
 public:
  enum class Mode { idle, deflate, inflate };

  // -1 selects a window of 32,768 bytes, 0 none.
  explicit _CZip(int window_size = -1);
  ~_CZip();
  _CZip(const _CZip&) = delete;
  _CZip& operator=(const _CZip&) = delete;

  void reset();
  int start_deflate(int level);
  int start_inflate();
  // Runs the stream once on its current input and output; adds and reports the bytes produced.
  int flush(int flush_value, DWORD* produced);
  // Feeds input. The result is zlib's code, or -5 while input is left waiting for room.
  int write(const void* bytes, DWORD count);
  // Takes up to count produced bytes; returns how many were delivered.
  DWORD read(void* destination, DWORD count);

  // For one-call use: aim the stream at a whole input and a whole output.
  void set_input(const void* bytes, DWORD count);
  void set_output(void* bytes, DWORD count);
  DWORD output_left() const;
  DWORD input_left() const;

  Mode mode() const { return mode_; }
  // The first failure code of a run (negative, other than -5), or 0.
  int failure() const { return failure_; }
  // Whether the stream reported its end.
  bool ended() const { return ended_; }

 private:
  struct Stream;
  int run(int flush_value);
  void aim_at_window();
  void aim_at_queue();
  void drop_consumed_queue();

  std::unique_ptr<Stream> stream_;
  Mode mode_ = Mode::idle;
  int last_flush_ = 0;
  int failure_ = 0;
  bool ended_ = false;
  std::vector<BYTE> window_;
  std::size_t window_begin_ = 0;  // first produced byte not yet taken
  std::size_t window_end_ = 0;    // end of the produced bytes
  std::vector<BYTE> queue_;
  std::size_t queue_begin_ = 0;
  DWORD produced_ = 0;
};

// A block of local memory (LocalAlloc), freed with LocalFree.
struct LocalBlockFree {
  void operator()(BYTE* block) const;
};
using LocalBlock = std::unique_ptr<BYTE, LocalBlockFree>;

// What InflateExactly fills: `size` bytes in a local block.
struct InflatedBytes {
  LocalBlock block;
  std::size_t size = 0;
  const BYTE* data() const { return block.get(); }
};

// Inflates a whole raw-deflate stream that must give exactly `size` bytes. The block grows in
// place, without clearing, only as the stream delivers data, so a stated size that the data
// cannot back costs no more than what was produced. Returns zlib's failure code (negative;
// Z_BUF_ERROR when the stream ends early or runs past `size`, Z_MEM_ERROR when memory runs
// out), with `out` empty, or 0 with `out` holding the bytes.
int InflateExactly(const BYTE* packed, DWORD packed_size, DWORD size, InflatedBytes& out);

// Inflates a ZF buffer's stream piece by piece, each piece straight into the caller's memory,
// so a reader that knows where each part goes never holds the whole unpacked block. The buffer
// must stay alive while it is read. Its header is checked as ZipToByte checks it, a stated size
// the stream could not reach is refused at once, and the stream must end exactly after the
// stated size (finish). Failures leave one log line.
class ZipBufferReader {
 public:
  ZipBufferReader() : zip_(0) {}
  // False when the header is refused or states more than `limit` bytes.
  bool open(const void* buffer, DWORD length, DWORD limit);
  // The bytes of the stated size not yet read.
  DWORD left() const { return left_; }
  // Inflates exactly `count` bytes (at most left()) into `destination`; false when the stream
  // fails or ends first.
  bool read(void* destination, DWORD count);
  // Reads past the rest of the stated size and checks that the stream ends there.
  bool finish();

 private:
  bool fail(int code);
  _CZip zip_;
  DWORD left_ = 0;
  bool failed_ = false;
};

// Packs a block into a new ZF buffer (LocalAlloc; the caller frees it with LocalFree).
// total receives 12 + packed size. Null on failure, with its log line.
BYTE* ByteToZip(int level, const void* data, DWORD count, DWORD* total);
// Unpacks a ZF buffer of `length` bytes into a new LocalAlloc block of the unpacked size.
// The header must say "ZF" version 1, its stream must fit the length, end, and give exactly
// the unpacked size; otherwise null (out size 0) with a log line.
BYTE* ZipToByte(const void* buffer, DWORD length, DWORD* out_size);
