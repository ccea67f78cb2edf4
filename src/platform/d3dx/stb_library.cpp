// stb's image reader and writer, compiled here from their headers rather than linked from the
// system's library, so the sanitizer and fuzz builds instrument them as they do our own code.
// Only the kinds handed to stb are compiled in: BMP and TGA to read; BMP, JPEG and TGA to write.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
