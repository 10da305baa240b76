// Whole buffers read from or written to a file descriptor, through interruptions.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace pm {

// Passes `read` or `write` over the whole buffer, again after an interruption; answers how much went
// through, less than `size` at an error or the end of the file.
template <typename Io, typename Byte>
size_t Transfer(Io io, int fd, Byte* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = io(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace pm
