// PNG encoding: signature, IHDR, one IDAT of the deflated scan lines, IEND. Each scan line is
// filtered with "Sub" (the difference to the pixel on its left), which turns a drawing's long runs
// of one colour into runs of zeros that deflate at its fastest level packs tightly.
#include "raster/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cnc {
namespace {

void PutU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const unsigned char* data, size_t size) {
  PutU32(out, static_cast<uint32_t>(size));
  const size_t typeAt = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + typeAt), static_cast<uInt>(size + 4));
  PutU32(out, static_cast<uint32_t>(crc));
}

// One scan line filtered: a filter byte, then R, G, B of each pixel minus those of its left
// neighbour (modulo 256).
void FilterRow(const uint32_t* line, int width, unsigned char* o) {
  *o++ = 1;  // Sub
  uint32_t left = 0;
  for (int x = 0; x < width; ++x) {
    const uint32_t p = line[x];
    *o++ = static_cast<unsigned char>((p >> 16) - (left >> 16));
    *o++ = static_cast<unsigned char>((p >> 8) - (left >> 8));
    *o++ = static_cast<unsigned char>(p - left);
    left = p;
  }
}

// One row of 16-bit samples filtered: "Sub" on the big-endian bytes, two bytes a sample.
void FilterGrey16Row(const uint16_t* line, int width, unsigned char* o) {
  *o++ = 1;  // Sub
  uint16_t left = 0;
  for (int x = 0; x < width; ++x) {
    const uint16_t p = line[x];
    *o++ = static_cast<unsigned char>((p >> 8) - (left >> 8));
    *o++ = static_cast<unsigned char>(p - left);
    left = p;
  }
}

// The deflated scan lines, filtered and packed a line at a time: neither the filtered picture nor
// a worst-case output buffer is ever held whole (a drawing packs to a few per cent of its size).
// filter(y, out) writes scan line y, filter byte first, rowBytes in all.
template <typename Filter>
bool DeflateRows(int height, size_t rowBytes, const Filter& filter, std::vector<unsigned char>& packed) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
  std::vector<unsigned char> row(rowBytes);
  packed.resize(64 * 1024);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  bool ok = true;
  for (int y = 0; y <= height && ok; ++y) {
    const bool last = y == height;
    if (!last) {
      filter(y, row.data());
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
    }
    for (;;) {
      if (z.avail_out == 0) {
        const size_t done = packed.size();
        packed.resize(done * 2);
        z.next_out = packed.data() + done;
        z.avail_out = static_cast<uInt>(packed.size() - done);
      }
      const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_END) break;
      if (status != Z_OK && status != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      if (!last && z.avail_in == 0) break;
    }
  }
  packed.resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

// Signature, IHDR, one IDAT, IEND.
std::string PngFile(int width, int height, unsigned char bitDepth, unsigned char colourType,
                    const std::vector<unsigned char>& packed) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  unsigned char header[13];
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  header[8] = bitDepth;     // bits per sample
  header[9] = colourType;   // 0 greyscale, 2 RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering, a filter byte per scan line
  header[12] = 0;  // not interlaced
  PutChunk(out, "IHDR", header, sizeof header);
  PutChunk(out, "IDAT", packed.data(), packed.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

std::string EncodePng(const PixelRows& image) {
  std::vector<unsigned char> packed;
  auto filter = [&image](int y, unsigned char* out) {
    FilterRow(image.bits + static_cast<int64_t>(y) * image.stride, image.width, out);
  };
  if (!DeflateRows(image.height, 1 + 3 * static_cast<size_t>(image.width), filter, packed)) return {};
  return PngFile(image.width, image.height, 8, 2, packed);
}

std::string EncodePngGrey16(int width, int height, const std::function<void(int, uint16_t*)>& rowAt) {
  std::vector<unsigned char> packed;
  std::vector<uint16_t> samples(static_cast<size_t>(std::max(width, 0)));
  auto filter = [&](int y, unsigned char* out) {
    rowAt(y, samples.data());
    FilterGrey16Row(samples.data(), width, out);
  };
  if (!DeflateRows(height, 1 + 2 * static_cast<size_t>(width), filter, packed)) return {};
  return PngFile(width, height, 16, 0, packed);
}

}  // namespace cnc
