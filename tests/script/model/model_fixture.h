// Shared helpers of the character-model runtime tests: the fixture files, inline documents,
// and a runtime started with a counting allocator whose log lines are kept.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/model/runtime/framework.h"
#include "script/model/runtime/model.h"
#include "script/model/runtime/model_file.h"

namespace tovrane::charmodel::test {

inline std::string read_fixture(const std::string& name) {
  std::ifstream file(std::string(ZERIN_TEST_DATA) + "/model/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::unique_ptr<Model> fixture_model() {
  const std::string bytes = read_fixture("fixture.mesh.json");
  return std::make_unique<Model>(read_model_file(bytes.data(), bytes.size()));
}

// The heap, counting what is still held.
class CountingAllocator final : public Allocator {
 public:
  void* allocate(std::size_t size) override {
    ++held;
    ++made;
    return std::malloc(size);
  }
  void free(void* block) override {
    if (block) --held;
    std::free(block);
  }
  void* allocate_aligned(std::size_t size, std::uint32_t alignment) override {
    ++held;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  void free_aligned(void* block) override { free(block); }
  long held = 0;
  long made = 0;
};

// Starts the runtime for one test with its log lines kept in `lines`.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lines().clear();
    Options options;
    options.log_function = [](const char* message) { lines().push_back(message); };
    options.log_level = level();
    ASSERT_TRUE(start_up(&allocator, options));
  }
  void TearDown() override { dispose(); }
  virtual LogLevel level() const { return LogLevel::Warning; }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
  }
  CountingAllocator allocator;
};

}  // namespace tovrane::charmodel::test
