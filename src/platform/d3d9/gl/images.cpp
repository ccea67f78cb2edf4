// Uploads, read-backs and framebuffers of the GL images behind surfaces and textures.
#include "platform/d3d9/gl/images.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/format.h"

namespace platform::d3d9::gl {

// The GL object behind one texture or one stand-alone surface. MakeImage fills either `texture`
// (colour) or `renderbuffer` (depth), and the other methods test which one is nonzero to tell the
// two kinds apart.
struct Images::Image {
  GLuint texture = 0, renderbuffer = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int levels = 1;
  bool single_channel = false;  // A8 or L8 texels in a red channel
  // The last GL_TEXTURE_BASE_LEVEL sent for this texture, so that Sampled can skip the call when
  // nothing changed. It starts at 0, the value MakeImage sets.
  DWORD base_level = 0;
};

namespace {

// The maps are keyed by the Tracked base because Forget receives that pointer, and a base
// subobject may have another address than the Surface itself.
const Tracked* Key(const Surface* surface) { return static_cast<const Tracked*>(surface); }

// Render targets are left out, so an A8 or L8 target gets an RGBA8 image and its texels go through
// Widened instead.
bool SingleChannel(const D3DSURFACE_DESC& desc) {
  return (desc.Format == D3DFMT_A8 || desc.Format == D3DFMT_L8) && !(desc.Usage & D3DUSAGE_RENDERTARGET);
}

// Rows of a level as 0xAARRGGBB words (opaque where the format has no alpha).
std::vector<std::uint32_t> Widened(const SurfaceView& view) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(view.width) * view.height);
  const UINT bpp = BytesPerPixel(view.format);
  const bool words = view.format == D3DFMT_A8R8G8B8 || view.format == D3DFMT_X8R8G8B8;
  // ORed into each texel: an X8R8G8B8 word 0x00336699 becomes 0xFF336699, while a format with
  // alpha gets 0 and stays as it is.
  const std::uint32_t opaque = HasAlpha(view.format) ? 0u : 0xFF000000u;
  for (UINT y = 0; y < view.height; ++y) {
    std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * view.width;
    if (words) {
      std::memcpy(row, view.Row(y), static_cast<std::size_t>(view.width) * 4);
      for (UINT x = 0; x < view.width; ++x) row[x] |= opaque;
    } else {
      for (UINT x = 0; x < view.width; ++x) row[x] = ReadArgb(view.format, view.Row(y) + x * bpp) | opaque;
    }
  }
  return out;
}

}  // namespace

Images::Images() = default;

// Calls the GL directly, so the context must still exist and be current. GlDevice declares
// `context_` before `images_`, so member destruction drops the images first.
Images::~Images() {
  // Names queued by Forget are no longer in the maps, so the loops below would miss them.
  DeleteForgotten();
  for (auto& [owner, image] : images_) {
    if (image->texture) glDeleteTextures(1, &image->texture);
    if (image->renderbuffer) glDeleteRenderbuffers(1, &image->renderbuffer);
  }
  for (auto& [key, framebuffer] : framebuffers_) glDeleteFramebuffers(1, &framebuffer);
  if (read_framebuffer_) glDeleteFramebuffers(1, &read_framebuffer_);
}

// Allocates storage without contents and files the image under `owner`. The returned pointer stays
// valid while the map holds the entry, since the map owns the image through a unique_ptr. The new
// texture or renderbuffer is left bound.
Images::Image* Images::MakeImage(const Tracked* owner, const D3DSURFACE_DESC& desc, int levels, bool depth) {
  auto image = std::make_unique<Image>();
  image->format = desc.Format;
  image->levels = levels;
  const auto width = static_cast<GLsizei>(desc.Width), height = static_cast<GLsizei>(desc.Height);
  if (depth) {
    glGenRenderbuffers(1, &image->renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, image->renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  } else {
    image->single_channel = SingleChannel(desc);
    glGenTextures(1, &image->texture);
    glBindTexture(GL_TEXTURE_2D, image->texture);
    for (int level = 0; level < levels; ++level) {
      // Each side stops at 1: for a 64x16 texture, level 5 is 2x1 (16 >> 5 is 0, raised to 1) and
      // level 6 is 1x1.
      const GLsizei w = std::max(1, width >> level), h = std::max(1, height >> level);
      // The null data pointer only reserves the level. Its texels arrive with the first Upload,
      // because a new Level starts with `memory_newer` set.
      if (image->single_channel)
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
      else
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit the GL expects a chain down to 1x1, and a texture with fewer levels would
    // be incomplete when sampled with mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Texels read as the software device reads them: A8 colour as 0, L8 into r, g and b,
    // missing alpha as 1.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (desc.Format == D3DFMT_A8 && image->single_channel) {
      swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO;
      swizzle[3] = GL_RED;
    } else if (image->single_channel) {
      swizzle[1] = swizzle[2] = GL_RED;
      swizzle[3] = GL_ONE;
    } else if (!HasAlpha(desc.Format)) {
      swizzle[3] = GL_ONE;
    }
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  Image* raw = image.get();
  images_[owner] = std::move(image);
  return raw;
}

// Finds a surface's record or makes it together with its GL image; null means the GL cannot hold
// the surface. Callers hold `mutex_` and need the context current, since a first use creates GL
// objects.
Images::Level* Images::LevelOf(Surface* surface) {
  if (!surface) return nullptr;
  if (auto found = levels_.find(Key(surface)); found != levels_.end()) return &found->second;
  const D3DSURFACE_DESC& desc = surface->desc();
  const bool depth = IsDepthFormat(desc.Format);
  if (!depth && (!IsColorFormat(desc.Format) || BytesPerPixel(desc.Format) == 0)) return nullptr;
  if (!surface->is_texture_level()) {
    Image* image = MakeImage(Key(surface), desc, 1, depth);
    Level& level = levels_[Key(surface)];
    // The flags keep their defaults, so memory counts as newer and the first use uploads it.
    level = Level{image, 0, surface};
    return &level;
  }
  IDirect3DTexture9* container = nullptr;
  if (FAILED(surface->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container))) || !container)
    return nullptr;  // a cube face: not drawn by the GL device
  auto* texture = dynamic_cast<Texture*>(container);
  // GetContainer handed over a counted reference. It is dropped at once so the lookup leaves the
  // count unchanged, and the texture is used uncounted below.
  container->Release();
  if (!texture || depth) return nullptr;
  const int count = static_cast<int>(texture->GetLevelCount());
  // The image belongs to the texture, not to its levels, and is sized from level 0. Each Level
  // holds a raw pointer to it, so the level records must not be used once the texture has been
  // forgotten.
  Image* image = MakeImage(static_cast<const Tracked*>(texture), texture->level(0)->desc(), count, false);
  // All levels are registered in one go; otherwise a later lookup of a sibling level would make a
  // second image and replace this one.
  for (int i = 0; i < count; ++i) levels_[Key(texture->level(i))] = Level{image, i, texture->level(i)};
  return &levels_[Key(surface)];
}

// Copies one level's memory into its texture and leaves that texture bound on the active unit. The
// flag is cleared even when there is nothing to copy, as for a depth renderbuffer or a surface
// without a view.
void Images::Upload(Level& l) {
  l.memory_newer = false;
  Image& image = *l.image;
  if (!image.texture) return;
  const SurfaceView view = l.surface->view();
  if (!view) return;
  ++uploads_;
  glBindTexture(GL_TEXTURE_2D, image.texture);
  // With the default alignment of 4, a one-byte row of 5 texels would be read as 8 bytes long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const auto w = static_cast<GLsizei>(view.width), h = static_cast<GLsizei>(view.height);
  if (image.single_channel) {
    // Row length counts texels, not bytes; at one byte per texel the pitch serves unchanged.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, view.pitch);
    glTexSubImage2D(GL_TEXTURE_2D, l.level, 0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, view.bits);
  } else if (view.format == D3DFMT_A8R8G8B8) {
    // Four bytes per texel: a pitch of 1024 gives a row length of 256, which skips any padding
    // after the visible texels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, view.pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, l.level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, view.bits);
  } else {
    // X8R8G8B8 comes this way too, although its layout fits, because its unused byte must become
    // opaque alpha. The widened rows are tightly packed, hence row length 0.
    const std::vector<std::uint32_t> texels = Widened(view);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, l.level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  }
  // Pixel-store state is global to the context, so a leftover row length would skew the next
  // upload.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Copies one level's GL picture into its memory. Row 0 goes to row 0 with no flip, matching
// Upload, which also sends row 0 first.
void Images::ReadBack(Level& l) {
  l.gpu_newer = false;
  Image& image = *l.image;
  if (!image.texture) return;  // depth stays in the GL
  const SurfaceView view = l.surface->view();
  if (!view) return;
  ++read_backs_;
  if (!read_framebuffer_) glGenFramebuffers(1, &read_framebuffer_);
  // The caller may have a read framebuffer bound, so the binding is saved here and restored at the
  // end.
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.texture, l.level);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const auto w = static_cast<GLsizei>(view.width), h = static_cast<GLsizei>(view.height);
  if (view.format == D3DFMT_A8R8G8B8 || view.format == D3DFMT_X8R8G8B8) {
    glPixelStorei(GL_PACK_ROW_LENGTH, view.pitch / 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, view.bits);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  } else {
    // Other formats are read as 32-bit words first and then packed texel by texel by WriteArgb.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    const UINT bpp = BytesPerPixel(view.format);
    for (UINT y = 0; y < view.height; ++y)
      for (UINT x = 0; x < view.width; ++x)
        WriteArgb(view.format, view.Row(y) + x * bpp, texels[static_cast<std::size_t>(y) * view.width + x]);
  }
  // A texture still attached to an unbound framebuffer keeps its storage after deletion, so it is
  // detached here.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Returns the cached framebuffer for this colour and depth pair, or builds one. A miss changes
// both the draw and read bindings while a hit changes neither, so callers bind the result
// themselves. An incomplete framebuffer gives 0 and is not cached, so the next call tries again.
GLuint Images::FramebufferFor(Level* color, Level* depth) {
  const auto key = std::make_pair(Key(color->surface), depth ? Key(depth->surface) : nullptr);
  if (auto found = framebuffers_.find(key); found != framebuffers_.end()) return found->second;
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->image->texture, color->level);
  if (depth && depth->image->renderbuffer)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->image->renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  framebuffers_[key] = framebuffer;
  return framebuffer;
}

GLuint Images::Sampled(IDirect3DBaseTexture9* base, DWORD max_mip_level) {
  const std::lock_guard lock(mutex_);
  auto* texture = dynamic_cast<Texture*>(base);
  if (!texture) return 0;
  Level* first = LevelOf(texture->level(0));
  if (!first || !first->image->texture) return 0;
  // Every level is checked, even those below the base level, so a later change of `max_mip_level`
  // finds them current.
  for (DWORD i = 0; i < texture->GetLevelCount(); ++i)
    if (Level* level = LevelOf(texture->level(i)); level && level->memory_newer) Upload(*level);
  Image& image = *first->image;
  glBindTexture(GL_TEXTURE_2D, image.texture);
  // Clamped to the last level: with 3 levels, a `max_mip_level` of 5 gives 2.
  const DWORD base_level = std::min<DWORD>(max_mip_level, static_cast<DWORD>(image.levels - 1));
  if (base_level != image.base_level) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(base_level));
    image.base_level = base_level;
  }
  return image.texture;
}

bool Images::BindTarget(Surface* color, Surface* depth) {
  const std::lock_guard lock(mutex_);
  Level* c = LevelOf(color);
  if (!c || !c->image->texture) return false;
  // This lookup may insert into `levels_`, but `c` stays valid because unordered_map does not move
  // its elements when it grows.
  Level* d = depth ? LevelOf(depth) : nullptr;
  if (d && !d->image->renderbuffer) d = nullptr;
  // A draw may cover only part of the target, so the rest must already hold the picture from
  // memory.
  if (c->memory_newer) Upload(*c);
  const GLuint framebuffer = FramebufferFor(c, d);
  if (!framebuffer) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  c->gpu_newer = true;
  if (d) {
    d->gpu_newer = true;
    // Depth memory is never uploaded, so a pending change is simply dropped.
    d->memory_newer = false;
  }
  return true;
}

bool Images::BindRead(Surface* surface, GLenum target) {
  const std::lock_guard lock(mutex_);
  Level* l = LevelOf(surface);
  if (!l || !l->image->texture) return false;
  if (l->memory_newer) Upload(*l);
  if (!read_framebuffer_) glGenFramebuffers(1, &read_framebuffer_);
  // Reads share one framebuffer whose attachment is swapped each time, while drawing uses the
  // cached one, so a blit can have a different framebuffer on each side.
  GLuint framebuffer = read_framebuffer_;
  if (target == GL_DRAW_FRAMEBUFFER) {
    framebuffer = FramebufferFor(l, nullptr);
    if (!framebuffer) return false;
    l->gpu_newer = true;
  }
  glBindFramebuffer(target, framebuffer);
  if (target == GL_READ_FRAMEBUFFER) {
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l->image->texture, l->level);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  return true;
}

// Looks the surface up without creating an image. It is also true when both sides are equal.
bool Images::OnGpu(Surface* surface) {
  const std::lock_guard lock(mutex_);
  auto found = levels_.find(Key(surface));
  return found != levels_.end() && !found->second.memory_newer;
}

// A surface without a record was never used by the GL, so its memory is already current.
void Images::ToMemory(Surface* surface) {
  const std::lock_guard lock(mutex_);
  auto found = levels_.find(Key(surface));
  if (found != levels_.end() && found->second.gpu_newer) ReadBack(found->second);
}

void Images::MemoryChanged(Surface* surface) {
  const std::lock_guard lock(mutex_);
  auto found = levels_.find(Key(surface));
  if (found == levels_.end()) return;
  found->second.memory_newer = true;
  // Any GL drawing not yet read back is given up here. A caller that changes only part of the
  // surface must call ToMemory before writing.
  found->second.gpu_newer = false;
}

void Images::Drawn(Surface* surface) {
  const std::lock_guard lock(mutex_);
  if (Level* l = LevelOf(surface)) {
    l->gpu_newer = true;
    // Pending memory changes are dropped without an upload, so the GL must have covered the whole
    // surface or had it uploaded beforehand, as BindTarget and BindRead do.
    l->memory_newer = false;
  }
}

void Images::AllToMemory() {
  const std::lock_guard lock(mutex_);
  for (auto& [key, level] : levels_)
    if (level.gpu_newer) ReadBack(level);
}

// Makes no GL call, because the calling thread may not have the context; names are queued for
// DeleteForgotten. One pointer serves for a texture or a surface, and each map drops what it holds
// under it.
void Images::Forget(const Tracked* object) {
  const std::lock_guard lock(mutex_);
  levels_.erase(object);
  if (auto found = images_.find(object); found != images_.end()) {
    if (found->second->texture) dead_textures_.push_back(found->second->texture);
    if (found->second->renderbuffer) dead_renderbuffers_.push_back(found->second->renderbuffer);
    images_.erase(found);
  }
  // Framebuffers that use the object on either side must go as well, or a new object at the same
  // address would find the old one in the cache.
  for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
    if (it->first.first == object || it->first.second == object) {
      dead_framebuffers_.push_back(it->second);
      it = framebuffers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Images::HasForgotten() {
  const std::lock_guard lock(mutex_);
  return !dead_textures_.empty() || !dead_renderbuffers_.empty() || !dead_framebuffers_.empty();
}

void Images::DeleteForgotten() {
  const std::lock_guard lock(mutex_);
  if (!dead_textures_.empty()) glDeleteTextures(static_cast<GLsizei>(dead_textures_.size()), dead_textures_.data());
  if (!dead_renderbuffers_.empty())
    glDeleteRenderbuffers(static_cast<GLsizei>(dead_renderbuffers_.size()), dead_renderbuffers_.data());
  if (!dead_framebuffers_.empty())
    glDeleteFramebuffers(static_cast<GLsizei>(dead_framebuffers_.size()), dead_framebuffers_.data());
  // Emptied after deletion, since the GL may hand the same names out again and a second delete
  // would hit live objects.
  dead_textures_.clear();
  dead_renderbuffers_.clear();
  dead_framebuffers_.clear();
}

}  // namespace platform::d3d9::gl
