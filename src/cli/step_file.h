// The --steps output of cncsim-run: a StepSink that writes every step mask it receives, one byte
// per mask in the order received, to a file through a buffer of its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "state/sim_state.h"

namespace cnc::cli {

class StepFile : public StepSink {
 public:
  StepFile() = default;
  StepFile(const StepFile&) = delete;
  StepFile& operator=(const StepFile&) = delete;
  ~StepFile() override;

  // Creates (or empties) the file; on failure returns why, in plain words naming the file.
  std::string Open(const std::string& path);
  // Writes to a file opened (and checked) already; the step file closes it.
  void Adopt(int fd, const std::string& path);
  // Called once per step: one store into the buffer, a write only when the buffer is full.
  void OutputStep(StepMask mask) override;
  // Writes what is buffered and closes the file; returns the first write error, if any.
  std::string Close();

 private:
  void Flush();

  std::string path_;
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write; later masks are dropped
  size_t used_ = 0;
  std::array<unsigned char, 1 << 16> buffer_{};
};

}  // namespace cnc::cli
