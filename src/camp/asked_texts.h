// The battle texts the camp asks for, with what each means to the camp, the pictures it loads
// by name and the image records it draws (see data/text/asked_texts.h).
#pragma once

#include <span>

#include "data/text/asked_texts.h"

namespace tovrane::camp {

std::span<const asked_text_t> asked_texts();
std::span<const asked_picture_t> asked_pictures();
std::span<const asked_image_t> asked_images();

}  // namespace tovrane::camp
