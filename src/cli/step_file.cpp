// Writing the step stream of cncsim-run: masks gather in a 64 KiB buffer and leave it in whole
// writes, so a run of millions of steps makes a few hundred system calls.
#include "cli/step_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/write_all.h"

namespace cnc::cli {

StepFile::~StepFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string StepFile::Open(const std::string& path) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return "cannot write the step file " + path + ": " + std::strerror(errno);
  return {};
}

void StepFile::Adopt(int fd, const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  fd_ = fd;
}

void StepFile::OutputStep(StepMask mask) {
  buffer_[used_++] = mask;
  if (used_ == buffer_.size()) Flush();
}

void StepFile::Flush() {
  // After the first failed write the rest is dropped; Close reports that failure.
  if (fd_ >= 0 && error_ == 0) error_ = WriteAll(fd_, buffer_.data(), used_);
  used_ = 0;
}

std::string StepFile::Close() {
  Flush();
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ != 0) return "cannot write the step file " + path_ + ": " + std::strerror(error_);
  return {};
}

}  // namespace cnc::cli
