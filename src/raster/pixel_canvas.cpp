// The pixel buffer of the command-line tool's canvas. It is mapped from the system rather than
// taken from the heap: a picture of the default size is about 1.7 MB, and asking for the mapping to
// be made of huge pages lets the white fill fault in a few pages instead of four hundred.
#include "raster/pixel_canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace cnc {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

PixelCanvas::PixelCanvas(int width, int height) {
  ImageReplaced(width, height);
  const size_t count = static_cast<size_t>(Width()) * static_cast<size_t>(Height());
  bytes_ = (count * sizeof(uint32_t) + kHugePage - 1) / kHugePage * kHugePage;
  // A huge page must start at a multiple of its size: one page more is mapped, and what lies
  // before and after the aligned part is given back.
  void* p = ::mmap(nullptr, bytes_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(p, aligned - start);
  ::munmap(reinterpret_cast<void*>(aligned + bytes_), start + kHugePage - aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), bytes_, MADV_HUGEPAGE);  // a hint: without it the fill is slower
#endif
  pixels_ = reinterpret_cast<uint32_t*>(aligned);
  std::fill(pixels_, pixels_ + count, 0xFFFFFFFFu);
}

PixelCanvas::~PixelCanvas() {
  ::munmap(pixels_, bytes_);
}

}  // namespace cnc
