// Sprite files: the bytes as a ".spr" file beside a small picture "a.png" (so that texture
// records naming it load), read by SpriteData::read_file on the software device; what it read is
// walked (anchors, parts, every compiled block) and its first animations are played.
#include <algorithm>
#include <vector>

#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "fuzz_support.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  if (!test_support::OpenAppDevice({.width = 16, .height = 16, .depth = D3DFMT_UNKNOWN})) std::abort();
  test_support::PngLayout layout;
  layout.width = layout.height = 2;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(12, 0x80));
  fuzz::WriteScratchFile("a.png", png.data(), png.size());
  return 0;
}

namespace {

void Walk(const tovrane::SpriteData& data) {
  for (int i = 0; data.anchors && i < data.anchor_count; ++i)
    if (data.anchors[i].count) fuzz::Consume(data.anchors[i].points, sizeof(std::int32_t) * data.anchors[i].count);
  for (int i = 0; i < data.part_count; ++i) {
    if (data.parts[i].texture >= data.texture_count) std::abort();
    fuzz::Consume(&data.parts[i], sizeof data.parts[i]);
  }
  for (const tovrane::SpriteAnimation& animation : data.animations) {
    const std::uint16_t* block = animation.block;
    if (block[0] < 6 || block[block[0] / 2 - 1] != tovrane::kSpriteEnd) std::abort();
    fuzz::Consume(block, block[0]);
    fuzz::Consume(animation.total_ms + (std::uint64_t{animation.frame_count} << 32));
  }
}

void Play(tovrane::SpriteData* data) {
  tovrane::ISprite sprite;
  sprite.data = data;
  ++data->ref_count;
  for (std::size_t i = 0; i < std::min<std::size_t>(data->animations.size(), 4); ++i) {
    sprite.set_animation(&data->animations[i], tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP, 0.01);
    for (const double step : {0.016, 0.25, 0.0, 1.0}) sprite.advance(step);
    sprite.show_first_frame();
    fuzz::Consume(&sprite.bounds, sizeof sprite.bounds);
    fuzz::Consume(static_cast<std::uint64_t>(sprite.cell));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::u16string path = fuzz::Wide(fuzz::WriteScratchFile("fuzz.spr", bytes, size));
  auto* data = new tovrane::SpriteData();
  tovrane::CacheSpriteData(u"", data);
  if (tovrane::SpriteData::read_file(path.c_str(), data, 1, u"fuzz")) {
    Walk(*data);
    Play(data);
  }
  data->release();
  return 0;
}
