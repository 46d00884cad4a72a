// Pictures as PNG files in memory, written with zlib alone, so that the command-line tool needs no
// toolkit to save what it drew: 8-bit RGB, and 16-bit greyscale for the stock's height map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "raster/line_raster.h"

namespace cnc {

// The PNG of the pixels (0xffRRGGBB, the alpha byte ignored); empty only when zlib fails.
std::string EncodePng(const PixelRows& image);

// The 16-bit greyscale PNG of `height` rows of `width` samples, row y (0: the top one) written by
// rowAt(y, samples); empty only when zlib fails.
std::string EncodePngGrey16(int width, int height, const std::function<void(int, uint16_t*)>& rowAt);

}  // namespace cnc
