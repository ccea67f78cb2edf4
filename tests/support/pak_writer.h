// A small writer of data archives for tests and benchmarks: a 16-byte header, a 24-byte
// index block, the raw-deflate index of 52-byte entries with their names (depth first) and
// the raw-deflate entry data. The pieces can be assembled separately to make damaged ones.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// One deflate state per thread and level, reset between calls: setting a state up allocates a
// few hundred kilobytes, and handing them back each time made archives of many files slow to write.
inline Bytes RawDeflate(const void* data, std::size_t size, int level = Z_DEFAULT_COMPRESSION) {
  struct Deflater {
    z_stream z{};
    explicit Deflater(int level) { deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&z); }
  };
  thread_local std::map<int, Deflater> deflaters;
  z_stream& z = deflaters.try_emplace(level, level).first->second.z;
  deflateReset(&z);
  Bytes out(deflateBound(&z, static_cast<uLong>(size)) + 16);
  z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  return out;
}

inline void PutLe(Bytes& out, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class PakWriter {
 public:
  // path uses '\' between folders; time is a FILETIME tick count.
  void Add(const std::string& path, const std::string& data, std::uint64_t time = 1) {
    Node* node = &root_;
    std::size_t start = 0;
    for (std::size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', start)) {
      node = &node->children[path.substr(start, cut - start)];
      node->folder = true;
      start = cut + 1;
    }
    Node& file = node->children[path.substr(start)];
    file.data = data;
    file.time = time;
  }
  void SetUtf8Names(bool utf8) { utf8_ = utf8; }

  // The inflated index and the data area it points into.
  void Encode(Bytes& index, Bytes& data) const {
    index.clear();
    data.clear();
    EncodeLevel(root_, index, data);
  }
  std::uint32_t RootCount() const { return static_cast<std::uint32_t>(root_.children.size()); }

  Bytes Build() const {
    Bytes index, data;
    Encode(index, data);
    return Assemble(index, RootCount(), data, utf8_ ? 1 : 0);
  }
  void Write(const std::filesystem::path& file) const { WriteBytes(file, Build()); }

  // Header + index block + packed index + data; unpacked_size 0 means the index's own size.
  static Bytes Assemble(const Bytes& index, std::uint32_t root_count, const Bytes& data, std::uint16_t encoding,
                        std::uint16_t field10 = 0, std::uint32_t unpacked_size = 0) {
    const Bytes packed = RawDeflate(index.data(), index.size());
    Bytes out(40, 0);
    out[0] = 'P', out[1] = 'A', out[2] = 'K', out[3] = 0;
    PutLe(out, 4, 16, 2);
    PutLe(out, 8, encoding, 2);
    PutLe(out, 10, field10, 2);
    PutLe(out, 16, 24, 4);
    PutLe(out, 24, root_count, 4);
    PutLe(out, 28, unpacked_size ? unpacked_size : index.size(), 4);
    PutLe(out, 32, packed.size(), 4);
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
  static void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // One 52-byte entry and its name.
  static void PutEntry(Bytes& index, std::uint64_t offset, std::uint64_t size, std::uint64_t packed,
                       std::uint32_t attributes, std::uint64_t time, const std::string& name) {
    const std::size_t at = index.size();
    index.resize(at + 52, 0);
    PutLe(index, at, offset, 8);
    PutLe(index, at + 8, size, 8);
    PutLe(index, at + 16, packed, 8);
    PutLe(index, at + 24, attributes, 4);
    PutLe(index, at + 44, time, 8);
    index.insert(index.end(), name.begin(), name.end());
    index.push_back(0);
  }

 private:
  struct Node {
    bool folder = false;
    std::string data;
    std::uint64_t time = 1;
    std::map<std::string, Node> children;
  };

  static void EncodeLevel(const Node& level, Bytes& index, Bytes& data) {
    for (const auto& [name, node] : level.children) {
      if (node.folder) {
        PutEntry(index, 0, node.children.size(), 0, 0x10, node.time, name);
        EncodeLevel(node, index, data);
        continue;
      }
      const Bytes packed = RawDeflate(node.data.data(), node.data.size());
      PutEntry(index, data.size(), node.data.size(), packed.size(), 0x20, node.time, name);
      data.insert(data.end(), packed.begin(), packed.end());
    }
  }

  Node root_;
  bool utf8_ = true;
};

}  // namespace test_support
