// Picture files (PNG, JPEG, BMP, TGA, PPM, DDS) as the D3DX file functions read them: the
// description, then every level of every face decoded and its pixels summed.
#include "fuzz_support.h"
#include "platform/d3dx/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  D3DXIMAGE_INFO info{};
  fuzz::Consume(static_cast<std::uint64_t>(platform::d3dx::ReadImageInfo(data, static_cast<UINT>(size), info)));
  platform::d3dx::DecodedImage image;
  if (FAILED(platform::d3dx::DecodeImage(data, static_cast<UINT>(size), image))) return 0;
  for (const platform::d3dx::ImageLevel& level : image.levels) {
    if (level.bits.size() < static_cast<std::size_t>(level.pitch) * level.height) __builtin_trap();
    fuzz::Consume(level.bits.data(), level.bits.size());
  }
  return 0;
}
