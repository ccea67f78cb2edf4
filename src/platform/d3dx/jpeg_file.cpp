// JPEG files through libjpeg-turbo, decoded straight into B, G, R, A bytes. A file cut short
// (the library warns, then pads it with grey) is refused like any other damaged file.
#include <cstdio>  // jpeglib.h needs FILE

// Our INT32 is the Windows one (int), which the library's headers accept under this name.
#define _BASETSD_H_
#include <jpeglib.h>
#include <jerror.h>
#undef _BASETSD_H_

#include <csetjmp>

#include "platform/d3dx/image_file.h"

namespace platform::d3dx {
namespace {

// Progressive files may hold any number of scans, each a pass over the whole picture; real
// pictures have a dozen, so more than this is hostile.
constexpr long kMaxScans = 500;

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool cut_short = false;
};

[[noreturn]] void Fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// A file cut short is refused as soon as the library notices, instead of after it has decoded the
// rest of a picture of any size from the grey it pads with.
void Message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegErrors*>(cinfo->err)->cut_short = true;
    Fail(cinfo);
  }
}

void CountScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) Fail(cinfo);
}

// The decompressor, destroyed whichever way the read ends.
struct JpegReader {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

// libjpeg reports failures by longjmp to here, so these two keep to plain locals.
bool ReadHeader(JpegReader* reader, const BYTE* data, UINT size) {
  if (setjmp(reader->errors.jump)) return false;
  jpeg_create_decompress(&reader->cinfo);
  reader->progress.progress_monitor = CountScans;
  reader->cinfo.progress = &reader->progress;
  jpeg_mem_src(&reader->cinfo, data, size);
  jpeg_read_header(&reader->cinfo, TRUE);
  reader->cinfo.out_color_space = JCS_EXT_BGRA;
  return true;
}

bool ReadPixels(JpegReader* reader, BYTE* bits, INT pitch) {
  if (setjmp(reader->errors.jump)) return false;
  jpeg_decompress_struct& cinfo = reader->cinfo;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4) return false;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = bits + static_cast<std::size_t>(cinfo.output_scanline) * pitch;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return !reader->errors.cut_short;
}

}  // namespace

HRESULT ReadJpeg(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image) {
  JpegReader reader;
  reader.cinfo.err = jpeg_std_error(&reader.errors.base);
  reader.errors.base.error_exit = Fail;
  reader.errors.base.emit_message = Message;
  if (!ReadHeader(&reader, data, size)) return D3DXERR_INVALIDDATA;
  const UINT width = reader.cinfo.image_width, height = reader.cinfo.image_height;
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
  const D3DFORMAT format = reader.cinfo.num_components == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
  info = {width, height, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_JPG};
  if (!image) return D3D_OK;
  image->info = info;
  PrepareSingleLevel(*image, width, height);
  ImageLevel& level = image->levels[0];
  return ReadPixels(&reader, level.bits.data(), level.pitch) ? D3D_OK : D3DXERR_INVALIDDATA;
}

}  // namespace platform::d3dx
