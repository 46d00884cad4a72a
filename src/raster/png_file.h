// The picture as a PNG file in memory: 8-bit RGB, written with zlib alone, so that the command-line
// tool needs no toolkit to save what it drew.
#pragma once

#include <string>

#include "raster/line_raster.h"

namespace cnc {

// The PNG of the pixels (0xffRRGGBB, the alpha byte ignored); empty only when zlib fails.
std::string EncodePng(const PixelRows& image);

}  // namespace cnc
