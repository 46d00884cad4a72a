// Storage of the normalised program lines.
#include "program/program_text.h"

namespace cnc {

void ProgramText::Clear() {
  std::string().swap(data_);
  std::vector<uint64_t>().swap(ends_);
  std::vector<uint32_t>().swap(fileLines_);
}

void ProgramText::Reserve(size_t bytes) { data_.reserve(bytes); }

void ProgramText::Append(std::string_view line, uint32_t fileLine) {
  data_.append(line);
  ends_.push_back(data_.size());
  fileLines_.push_back(fileLine);
}

void ProgramText::ShrinkToFit() {
  data_.shrink_to_fit();
  ends_.shrink_to_fit();
  fileLines_.shrink_to_fit();
}

}  // namespace cnc
