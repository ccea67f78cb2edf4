// The GL images behind the device's surfaces and textures. Memory stays the record the rest of
// the platform reads and writes (locks, D3DX, copies); each level knows which side is newer: a
// level whose memory changed is uploaded once before the GL next uses it, and a level the GL drew
// into is read back once before its memory is next used. Colour images are RGBA8 (A8 and L8
// textures one channel, shown through a swizzle); 16-bit formats are widened on upload and packed
// on read-back; depth surfaces are depth-stencil renderbuffers that never leave the GL.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/objects.h"

namespace platform::d3d9::gl {

class Images {
 public:
  Images();
  ~Images();
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;

  // The GL texture a stage samples, its changed levels uploaded and its mip range set from
  // `max_mip_level`; 0 when it cannot be drawn (a cube texture, a format without texels).
  GLuint Sampled(IDirect3DBaseTexture9* texture, DWORD max_mip_level);
  // Binds a framebuffer drawing into `color` (and `depth`, which may be null), after uploading
  // what changed in their memory; from here the GL holds the newer pictures. False when the
  // surfaces cannot be drawn into.
  bool BindTarget(Surface* color, Surface* depth);
  // Binds a framebuffer for reading or blitting one surface; false when it has no GL image.
  bool BindRead(Surface* surface, GLenum target);
  // Whether the surface has a GL image that holds its newest picture.
  bool OnGpu(Surface* surface);
  // The surface's memory holds its newest picture afterwards (read back when the GL drew).
  void ToMemory(Surface* surface);
  // The surface's memory changed: the GL image is uploaded before its next use.
  void MemoryChanged(Surface* surface);
  // The GL drew into the surface (a clear, a blit): its memory is stale.
  void Drawn(Surface* surface);
  // Every surface's memory holds its newest picture (before a reset).
  void AllToMemory();
  // An object is going (any thread): its GL objects are deleted at the next GL call.
  void Forget(const Tracked* object);
  // Whether forgotten objects left GL objects to delete, and deletes them; on the context's thread.
  bool HasForgotten();
  void DeleteForgotten();
  // Read-backs and uploads done so far (for tests).
  std::uint64_t read_backs() const { return read_backs_; }
  std::uint64_t uploads() const { return uploads_; }

 private:
  struct Image;
  struct Level {
    Image* image = nullptr;
    int level = 0;
    Surface* surface = nullptr;
    bool gpu_newer = false;
    bool memory_newer = true;
  };
  Level* LevelOf(Surface* surface);
  Image* MakeImage(const Tracked* owner, const D3DSURFACE_DESC& desc, int levels, bool depth);
  void Upload(Level& level);
  void ReadBack(Level& level);
  GLuint FramebufferFor(Level* color, Level* depth);

  std::recursive_mutex mutex_;
  std::unordered_map<const Tracked*, std::unique_ptr<Image>> images_;  // by texture or stand-alone surface
  std::unordered_map<const Tracked*, Level> levels_;                  // by surface
  std::map<std::pair<const Tracked*, const Tracked*>, GLuint> framebuffers_;
  std::vector<GLuint> dead_textures_, dead_renderbuffers_, dead_framebuffers_;
  GLuint read_framebuffer_ = 0;
  std::uint64_t read_backs_ = 0, uploads_ = 0;
};

}  // namespace platform::d3d9::gl
