// Compressed buffers: a ZF buffer unpacked in one call and read in pieces (the same bytes, or
// refused alike), and the same bytes as a raw-deflate stream fed in chunks through a small
// window and read in pieces, as the archive reader does.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/zip.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DWORD unpacked = 0;
  BYTE* const block = ZipToByte(data, static_cast<DWORD>(size), &unpacked);
  if (block) fuzz::Consume(block, unpacked);
  // Read in pieces, the same buffer gives the same bytes, or is refused exactly when ZipToByte
  // refuses it.
  ZipBufferReader reader;
  bool read = reader.open(data, static_cast<DWORD>(size), 0xFFFFFFFFu);
  std::vector<BYTE> pieces;
  for (DWORD piece = 1; read && reader.left() > 0; piece = piece * 3 + 1) {
    const DWORD count = std::min(piece, reader.left());
    pieces.resize(pieces.size() + count);
    read = reader.read(pieces.data() + pieces.size() - count, count);
  }
  read = read && reader.finish();
  if (read != (block != nullptr)) std::abort();
  if (block && (pieces.size() != unpacked || !std::equal(pieces.begin(), pieces.end(), block))) std::abort();
  LocalFree(block);
  if (size < 2) return 0;
  // The first byte chooses the chunk size and the window (0 to 960 bytes, 0 meaning none).
  const DWORD chunk = 1 + data[0] % 61;
  _CZip zip((data[0] >> 4) * 64);
  if (zip.start_inflate() != Z_OK) return 0;
  BYTE out[700];
  std::size_t total = 0;
  const auto take = [&] {
    for (DWORD got; total < (1u << 22) && (got = zip.read(out, 1 + data[1] % sizeof out)) > 0; total += got)
      fuzz::Consume(out, got);
  };
  for (std::size_t at = 2; at < size && total < (1u << 22); at += chunk) {
    zip.write(data + at, static_cast<DWORD>(std::min<std::size_t>(chunk, size - at)));
    take();
  }
  for (int pass = 0; pass < 64 && !zip.ended() && zip.failure() == 0; ++pass) {
    zip.flush(Z_FINISH, nullptr);
    take();
  }
  fuzz::Consume(total);
  return 0;
}
