// Writing bytes to a file descriptor to the end, through short writes and signals, with the
// reason when it fails: the outputs of cncsim-run must not be lost silently.
#pragma once

#include <cstddef>

namespace cnc::cli {

// Writes all size bytes; returns 0, or the errno of the write that failed.
int WriteAll(int fd, const unsigned char* data, size_t size);

}  // namespace cnc::cli
