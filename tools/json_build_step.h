// What the build steps that write data files from one readable JSON description share: refusals
// as exceptions, file names that stay inside the output folder, and the program's frame (usage,
// reading the description, the output folder, the error line and the exit code).
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace json_build_step {

[[noreturn]] inline void Refuse(const std::string& what) { throw std::invalid_argument(what); }

// A file name: letters, digits and underscores only, so that nothing is written outside the folder.
inline std::string FileName(const std::string& name) {
  if (name.empty() || name.size() > 64) Refuse("bad file name \"" + name + "\"");
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) Refuse("bad file name \"" + name + "\"");
  return name;
}

// Writes <folder>/<name>.dat.
inline void WriteDataFile(const std::filesystem::path& folder, const std::string& name,
                          const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = folder / (FileName(name) + ".dat");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Refuse("cannot write " + path.string());
}

// `tool <description.json> <output folder>`: 0 when `write_all` wrote the files, 1 with the error
// on the standard error, 2 for a wrong command line.
template <class WriteAll>
int Run(const int argc, char** const argv, const char* const tool, const char* const description_name,
        WriteAll write_all) {
  if (argc != 3) {
    std::cerr << "usage: " << tool << " <" << description_name << "> <output folder>\n";
    return 2;
  }
  try {
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) Refuse(std::string("cannot read ") + argv[1]);
    const nlohmann::json description = nlohmann::json::parse(input);
    std::filesystem::create_directories(argv[2]);
    write_all(description, std::filesystem::path(argv[2]));
  } catch (const std::exception& e) {
    std::cerr << tool << ": " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace json_build_step
