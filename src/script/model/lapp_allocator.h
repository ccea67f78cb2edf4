// The process-wide allocator of the character-model runtime, which also owns the runtime's
// start-up options, the model view and the slots the model drawing fills (texture manager,
// composing effect and vertex declaration). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/d3d/d3d_effect.h"
#include "platform/d3d9/d3d9.h"
#include "script/model/lapp_view.h"
#include "script/model/runtime/framework.h"

namespace tovrane::script {

class LAppTextureManager;

class LAppAllocator final : public charmodel::Allocator {
 public:
  LAppAllocator();
  ~LAppAllocator() override;

  // From the heap.
  void* allocate(std::size_t size) override;
  void free(void* block) override;
  // A block whose address is a multiple of `alignment` (0 counts as 1), with the heap block's
  // whole address kept just before it; null when the size cannot be taken.
  void* allocate_aligned(std::size_t size, std::uint32_t alignment) override;
  void free_aligned(void* block) override;

  // The runtime's start-up options: the log function (the debug printer) and level 3.
  charmodel::Options options;
  std::unique_ptr<LAppView> view;
  std::shared_ptr<LAppTextureManager> texture_manager;  // made with the allocator
  // The composing sprite draws through the fixed-function stages: neither of these is made.
  D3DEffect* effect = nullptr;
  IDirect3DVertexDeclaration9* vertex_declaration = nullptr;
};

// The allocator, made with its view on the first request.
LAppAllocator& GetLAppAllocator();

}  // namespace tovrane::script
