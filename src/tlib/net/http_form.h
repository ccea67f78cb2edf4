// The fields of a form that the HTTP client posts: texts, and files given by path or as bytes
// in memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct HttpForm {
  struct TextField {
    std::string name, value;
  };
  // A file part: with size 0 the file at `path` (in the system's code page, language marker
  // allowed); otherwise `size` bytes at `data`, which the caller keeps alive until the post ends.
  struct FileField {
    std::string name;
    std::string path;
    const void* data = nullptr;
    std::size_t size = 0;
  };

  void AddText(std::string name, std::string value) { texts.push_back({std::move(name), std::move(value)}); }
  void AddFile(std::string name, std::string path) { files.push_back({std::move(name), std::move(path), nullptr, 0}); }
  void AddBytes(std::string name, const void* data, std::size_t size) { files.push_back({std::move(name), {}, data, size}); }

  std::vector<TextField> texts;
  std::vector<FileField> files;
};
