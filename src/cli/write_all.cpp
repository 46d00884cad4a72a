// Writing a buffer to its end.
#include "cli/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace cnc::cli {

int WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // no progress: give up rather than spin
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace cnc::cli
