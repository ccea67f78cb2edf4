// Build step: packs a sprite described in JSON, with its PNG pictures, into a ".spr" file, and
// copies the pictures beside it (a sprite file finds its images in its own folder).
// Usage: sprite_pack <sprite.json> <output.spr>
// The description (pictures are named relative to the JSON file):
//   {"magic": "SPA4",
//    "textures": [{"image": "face.png", "mode": 0}],
//    "anchors": [[[x, y], ...], ...],                      (per cell from 0; generations 3 to 5)
//    "parts": [{"texture": 0, "cell": 1, "source": [x, y, w, h], "offset": [x, y]}],
//    "transforms": [{"cell": 1, "index": 0, "rotation": [x, y, z], "scale": [x, y, z]}],
//    "animations": [{"name": "walk", "script": "s50p1-4"}]}
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "sprite_pack/sprite_writer.h"

namespace {

using nlohmann::json;

sprite_pack::SpriteFile Describe(const json& doc) {
  sprite_pack::SpriteFile s;
  s.magic = doc.at("magic").get<std::string>();
  for (const json& t : doc.value("textures", json::array()))
    s.textures.push_back({t.at("image").get<std::string>(), t.value("mode", 0)});
  for (const json& cell : doc.value("anchors", json::array())) {
    std::vector<std::int32_t> points;
    for (const json& p : cell) points.push_back(sprite_pack::PackPoint(p.at(0).get<int>(), p.at(1).get<int>()));
    s.anchors.push_back(std::move(points));
  }
  for (const json& p : doc.value("parts", json::array())) {
    const json& source = p.at("source");
    const json offset = p.value("offset", json::array({0, 0}));
    s.parts.push_back({p.value<std::uint16_t>("texture", 0), p.at("cell").get<std::uint16_t>(),
                       source.at(0).get<std::int16_t>(), source.at(1).get<std::int16_t>(),
                       source.at(2).get<std::int16_t>(), source.at(3).get<std::int16_t>(),
                       offset.at(0).get<std::int16_t>(), offset.at(1).get<std::int16_t>()});
  }
  for (const json& t : doc.value("transforms", json::array())) {
    sprite_pack::Transform transform{t.at("cell").get<std::uint16_t>(), t.value<std::uint16_t>("index", 0)};
    if (t.contains("rotation")) transform.rotation = t.at("rotation").get<std::array<float, 3>>();
    if (t.contains("scale")) transform.scale = t.at("scale").get<std::array<float, 3>>();
    s.transforms.push_back(transform);
  }
  for (const json& a : doc.value("animations", json::array()))
    s.animations.push_back({a.at("name").get<std::string>(), a.at("script").get<std::string>()});
  return s;
}

bool IsPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, sizeof signature);
  return in && std::string(signature, 8) == "\x89PNG\r\n\x1A\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sprite_pack <sprite.json> <output.spr>\n";
    return 2;
  }
  const std::filesystem::path input = argv[1], output = argv[2];
  try {
    std::ifstream in(input);
    if (!in) throw std::runtime_error("cannot open");
    const sprite_pack::SpriteFile sprite = Describe(json::parse(in, nullptr, true, /*ignore_comments=*/true));
    const std::vector<std::uint8_t> bytes = sprite_pack::WriteSpriteFile(sprite);
    for (const sprite_pack::Texture& texture : sprite.textures) {
      const std::filesystem::path picture = input.parent_path() / texture.image;
      if (!IsPng(picture)) throw std::runtime_error(picture.string() + ": not a PNG file");
      if (!output.parent_path().empty()) std::filesystem::create_directories(output.parent_path());
      std::filesystem::copy_file(picture, output.parent_path() / texture.image,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(output.string() + ": cannot write");
  } catch (const std::exception& e) {
    std::cerr << input.string() << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
