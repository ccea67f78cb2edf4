// Slot thumbnails: the input is a slot's ".bmp" in a scratch user folder, read back through
// load_slot_thumbnail on the software device (block taken out, texture made from the rest) and
// retagged to another slot. A thumbnail that loads has a plain title; a retag that succeeds leaves
// a block of the new slot whose CRC holds.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "fuzz_support.h"
#include "platform/files/paths.h"
#include "script/save/slot_files.h"
#include "script/save/slot_thumbnail.h"
#include "script/save/thumbnail_block.h"
#include "support/app_device.h"
#include "tlib/files/file_names.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace {

using namespace tovrane::script;

std::vector<std::uint8_t> ReadBack(const std::u16string& path) {
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckRetagged(const std::u16string& path) {
  const std::vector<std::uint8_t> bytes = ReadBack(path);
  const std::optional<std::size_t> place = thumbnail_block_place(bytes.data(), bytes.size());
  if (!place) std::abort();
  const std::uint8_t* block = bytes.data() + *place;
  if (stored::GetU32(block + thumbnail_offset::slot) != 1) std::abort();
  if (stored::GetU32(block + thumbnail_offset::crc) != crc32_block128(block)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  setenv("XDG_DOCUMENTS_DIR", fuzz::ScratchFolder().c_str(), 1);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  test_support::OpenAppDevice({.width = 64, .height = 36, .depth = D3DFMT_UNKNOWN});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = slot_thumbnail_path(0);
  std::filesystem::create_directories(std::filesystem::path(platform::HostPath(path)).parent_path());
  std::ofstream(platform::HostPath(path), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  slot_thumbnail_t thumbnail;
  if (load_slot_thumbnail(0, thumbnail) == 0) {
    if (thumbnail.title.find_first_of(u"\r\n") != std::u16string::npos) std::abort();
    fuzz::Consume(thumbnail.title.data(), thumbnail.title.size() * sizeof(char16_t));
    fuzz::Consume(std::uint64_t{thumbnail.size.width} << 32 | thumbnail.size.height);
    fuzz::Consume(thumbnail.flag);
    thumbnail.texture->Release();
  }
  if (retag_thumbnail(path.c_str(), 1, 0)) CheckRetagged(path);
  return 0;
}
