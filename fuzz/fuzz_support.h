// What the fuzz targets share: the libFuzzer entry point they define, a scratch folder of this
// process for readers that take a file, and a sink the results are summed into, so that a bad
// result that only shows when it is read is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process under the system's temporary folder, removed at exit.
const std::filesystem::path& ScratchFolder();
// Writes the bytes as the file `name` of the scratch folder and returns its full path.
std::filesystem::path WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
// The path as the engine's wide text.
std::u16string Wide(const std::filesystem::path& path);

// Folds bytes into a value the optimiser cannot drop.
void Consume(const void* bytes, std::size_t size);
void Consume(std::uint64_t value);

}  // namespace fuzz
