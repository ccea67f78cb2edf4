// Sprite tests: a program folder whose "sprite" folder the tests fill with sprite files (made by
// the sprite packer's writer) and small PNG pictures, a small software device for the textures,
// and checks that every sprite, sprite data and texture is gone at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3d9/d3d9.h"
#include "sprite_pack/sprite_writer.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "support/program_folder.h"

class SpriteTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 64, .height = 32, .depth = D3DFMT_UNKNOWN}), nullptr);
    tovrane::core::test::ResetSpriteIds();
  }

  void TearDown() override {
    EXPECT_EQ(tovrane::core::test::ListedSpriteCount(), 0u) << "a test left a sprite alive";
    EXPECT_EQ(tovrane::core::test::SpriteDataCacheSize(), 0u) << "a test left sprite data cached";
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a test left a texture referenced";
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::SetTextureMipLevels(1);
    tovrane::ShellGlobals().MainWindow = nullptr;
    ProgramFolderTest::TearDown();
  }

  // A w x h RGBA picture "sprite/<name>".
  void Picture(const std::string& name, int w = 2, int h = 2) const {
    test_support::PngLayout layout;
    layout.width = w;
    layout.height = h;
    layout.color_type = 6;
    const std::vector<std::uint16_t> samples(static_cast<std::size_t>(w * h * 4), 0xFF);
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("sprite/" + name, std::string(png.begin(), png.end()));
  }

  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    WriteLoose("sprite/" + name + ".spr", std::string(bytes.begin(), bytes.end()));
  }
  void Write(const std::string& name, const sprite_pack::SpriteFile& sprite) const {
    Write(name, sprite_pack::WriteSpriteFile(sprite));
  }

 public:
  // A sprite of one 2 x 2 picture "a.png", one part per cell 1 to 9, and the given animations.
  static sprite_pack::SpriteFile Animated(const std::string& magic, std::vector<sprite_pack::Animation> animations) {
    sprite_pack::SpriteFile s;
    s.magic = magic;
    s.textures = {{"a.png", 0}};
    for (std::uint16_t cell = 1; cell <= 9; ++cell) s.parts.push_back({0, cell, 0, 0, 2, 2, -1, -1});
    s.animations = std::move(animations);
    return s;
  }

 protected:
  tovrane::ISprite* Make(const std::string& magic, std::vector<sprite_pack::Animation> animations) {
    Picture("a.png");
    Write("anim", Animated(magic, std::move(animations)));
    return tovrane::ISprite::create(u"anim", 1);
  }

  // The words of an animation's block after its name, without the end word.
  static std::vector<std::uint16_t> Commands(const tovrane::SpriteAnimation& animation) {
    const std::uint16_t* first = animation.block + 1 + (std::char_traits<char>::length(animation.name) + 2) / 2;
    const std::uint16_t* end = animation.block + animation.block[0] / 2;
    EXPECT_EQ(end[-1], tovrane::kSpriteEnd);
    return std::vector<std::uint16_t>(first, end - 1);
  }
};
