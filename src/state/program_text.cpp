// Storage of the normalised program lines: one buffer of CR-ended lines with SUB bytes for the
// skipped file lines, a checkpoint every kCheckpointLines lines, and the line looked up last.
#include "state/program_text.h"

#include <cstring>

namespace cnc {

void ProgramText::Clear() {
  std::string().swap(data_);
  std::vector<uint64_t>().swap(checkpointOffset_);
  std::vector<uint32_t>().swap(checkpointFileLine_);
  count_ = 0;
  lastFileLine_ = 0;
  sharedLines_ = false;
  dialect_ = Dialect::Native;
  ForgetCursors();
  ++changes_.count;
}

void ProgramText::Reserve(size_t bytes) {
  data_.reserve(bytes);
}

void ProgramText::Append(std::string_view line, uint32_t fileLine) {
  OpenLine(fileLine);
  AddToLine(line);
  CloseLine();
}

void ProgramText::OpenLine(uint32_t fileLine) {
  const bool same = sharedLines_ && count_ > 0 && fileLine == lastFileLine_;
  if (!same && fileLine <= lastFileLine_ && lastFileLine_ < UINT32_MAX) fileLine = lastFileLine_ + 1;
  if (count_ % kCheckpointLines == 0) {
    // The checkpoint carries the number itself: no markers needed in front of this line.
    checkpointOffset_.push_back(data_.size());
    checkpointFileLine_.push_back(fileLine);
  } else if (same) {
    data_.push_back(kSameLine);
  } else if (fileLine > lastFileLine_ + 1) {
    data_.append(fileLine - lastFileLine_ - 1, kSkipped);
  }
  lastFileLine_ = fileLine;
  ++count_;
  ++changes_.count;
}

namespace {

// Shrinking copies the used part; done only when that fits in the unused part, so the peak never
// rises above what the container already holds.
template <typename Container>
void ShrinkIfHalfEmpty(Container& c) {
  if (c.size() <= c.capacity() / 2) c.shrink_to_fit();
}

}  // namespace

void ProgramText::ShrinkToFit() {
  ShrinkIfHalfEmpty(data_);
  ShrinkIfHalfEmpty(checkpointOffset_);
  ShrinkIfHalfEmpty(checkpointFileLine_);
}

size_t ProgramText::StartAfter(size_t lineEnd) const {
  size_t p = lineEnd + 1;
  while (p < data_.size() && IsMarker(data_[p]))
    ++p;
  return p;
}

size_t ProgramText::EndOf(size_t lineStart) const {
  const char* base = data_.data();
  const void* end = std::memchr(base + lineStart, kLineEnd, data_.size() - lineStart);
  return static_cast<size_t>(static_cast<const char*>(end) - base);
}

const ProgramText::Cursor& ProgramText::CursorAt(size_t i) const {
  const size_t first = i - i % kCheckpointLines;  // the line of i's checkpoint
  auto usable = [&](const Cursor& c) { return c.index != SIZE_MAX && c.index <= i && c.index >= first; };
  size_t k = older_;
  if (usable(cursors_[0]) && (!usable(cursors_[1]) || cursors_[0].index >= cursors_[1].index)) {
    k = 0;
  } else if (usable(cursors_[1])) {
    k = 1;
  } else {
    Cursor& c = cursors_[k];
    c.index = first;
    c.begin = checkpointOffset_[first / kCheckpointLines];
    c.end = EndOf(c.begin);
    c.fileLine = checkpointFileLine_[first / kCheckpointLines];
  }
  older_ = 1 - k;
  Cursor& c = cursors_[k];
  for (; c.index < i; ++c.index) {
    const size_t begin = StartAfter(c.end);
    // The markers in front of a line: the file lines skipped before it, or that it shares the
    // line before it.
    if (!(sharedLines_ && begin - c.end == 2 && data_[c.end + 1] == kSameLine)) c.fileLine += begin - c.end;
    c.begin = begin;
    c.end = EndOf(begin);
  }
  return c;
}

std::string_view ProgramText::Line(size_t i) const {
  const Cursor& c = CursorAt(i);
  return std::string_view(data_.data() + c.begin, c.end - c.begin);
}

uint32_t ProgramText::FileLine(size_t i) const {
  const uint64_t fileLine = CursorAt(i).fileLine;
  return fileLine > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fileLine);
}

}  // namespace cnc
