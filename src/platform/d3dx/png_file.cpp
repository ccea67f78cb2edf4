// PNG files through libpng's own reader: palettes, grey and small bit depths expanded,
// transparency keys turned into alpha, 16-bit samples rounded to 8 bits. The stored values
// are kept as they are (no gamma chunk, colour profile or sRGB chunk changes them), which is
// what the game's pictures expect; interlaced files are read through libpng's passes.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/d3dx/image_file.h"

namespace platform::d3dx {
namespace {

struct MemoryInput {
  const BYTE* data;
  std::size_t size;
  std::size_t at;
};

void ReadInput(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > input->size - input->at) png_error(png, "file cut short");
  std::memcpy(out, input->data + input->at, count);
  input->at += count;
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// The reader and its information record, destroyed whichever way the read ends.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  bool color = false, alpha = false;
};

// libpng reports failures by longjmp to here, so these two keep to plain locals.
bool ReadHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  const int color_type = png_get_color_type(png, info);
  header->color = (color_type & PNG_COLOR_MASK_COLOR) != 0;
  header->alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_scale_16(png);
  if (!header->color) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == std::size_t{header->width} * 4;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

HRESULT ReadPng(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image) {
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
  if (!reader.png) return E_OUTOFMEMORY;
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return E_OUTOFMEMORY;
  MemoryInput input{data, size, 0};
  png_set_read_fn(reader.png, &input, ReadInput);
  PngHeader header;
  if (!ReadHeader(reader.png, reader.info, &header) || header.width == 0 || header.height == 0)
    return D3DXERR_INVALIDDATA;
  const D3DFORMAT format = header.color ? (header.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8)
                                        : (header.alpha ? D3DFMT_A8L8 : D3DFMT_L8);
  info = {header.width, header.height, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_PNG};
  if (!image) return D3D_OK;
  image->info = info;
  PrepareSingleLevel(*image, header.width, header.height);
  ImageLevel& level = image->levels[0];
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = level.bits.data() + std::size_t{y} * level.pitch;
  return ReadRows(reader.png, rows.data()) ? D3D_OK : D3DXERR_INVALIDDATA;
}

}  // namespace platform::d3dx
