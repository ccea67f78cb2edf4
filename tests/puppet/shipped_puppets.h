// The puppet data the build ships beside the program, copied into a test's program folder: the
// definitions, the lancer model with its faces and spear, the walker sprite, the shadow and trail
// pictures and the test field.
#pragma once

#include <filesystem>

namespace tovrane::puppet::test {

inline void CopyShippedPuppets(const std::filesystem::path& program) {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  const auto copy = [&](const char* folder, const char* name) {
    std::filesystem::create_directories(program / folder);
    std::filesystem::copy_file(built / folder / name, program / folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  };
  for (const char* name : {"lancer.x", "lancer_face.png", "lancer_face00.png", "lancer_face01.png", "lancer_face02.png",
                           "lancer_face05.png", "lancer_parts.png", "spear.x", "testfield.x", "testfield.txt",
                           "testfield_env.txt", "testfield_grass.png", "testfield_stone.png", "testfield_brick.png"})
    copy("mesh", name);
  copy("bmp/battle", "shadow.png");
  copy("bmp", "trail_slash.png");
  copy("sprite", "walker.spr");
  copy("sprite", "walker.png");
  copy("data", "btPuppet.dat");
}

}  // namespace tovrane::puppet::test
