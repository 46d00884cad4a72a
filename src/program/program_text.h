// The normalised lines of the loaded program, held in one buffer with their file line numbers,
// so that a program of millions of short lines costs little more than its own size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cnc {

class ProgramText {
 public:
  void Clear();
  void Reserve(size_t bytes);
  void Append(std::string_view line, uint32_t fileLine);
  void ShrinkToFit();

  size_t size() const { return fileLines_.size(); }
  bool empty() const { return fileLines_.empty(); }
  std::string_view Line(size_t i) const {
    size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(data_).substr(begin, ends_[i] - begin);
  }
  uint32_t FileLine(size_t i) const { return fileLines_[i]; }  // 1-based line number in the file
  size_t Bytes() const { return data_.size(); }

 private:
  std::string data_;               // all lines back to back
  std::vector<uint64_t> ends_;     // end offset of each line in data_
  std::vector<uint32_t> fileLines_;
};

}  // namespace cnc
