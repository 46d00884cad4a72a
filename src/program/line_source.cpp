// Loading a program file into normalised lines, streamed chunk by chunk, and handing the lines
// out to the decoder with the compensation placeholder "G4?" resolved from the selector.
#include "program/line_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace cnc {

namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr std::string_view kProgramEnd = "M02";

constexpr unsigned char kCr = 13, kLf = 10, kCtrlZ = 26;

// What the normaliser does with each byte inside a stored line: the byte it writes, whether it
// writes one (a blank is dropped), and whether the byte stops the copy (a line end, the text end,
// the start of a comment).
struct ByteRule {
  std::array<char, 256> out{};
  std::array<uint8_t, 256> keep{};
  std::array<bool, 256> stop{};
};

constexpr ByteRule MakeByteRule() {
  ByteRule rule;
  for (int c = 0; c < 256; ++c) {
    rule.out[static_cast<size_t>(c)] = static_cast<char>(c);
    rule.keep[static_cast<size_t>(c)] = 1;
  }
  for (int c = 'a'; c <= 'z'; ++c)
    rule.out[static_cast<size_t>(c)] = static_cast<char>(c - 'a' + 'A');
  rule.out[','] = '.';
  rule.keep[' '] = 0;
  rule.stop[kCr] = rule.stop[kCtrlZ] = rule.stop[';'] = true;
  return rule;
}
constexpr ByteRule kByteRule = MakeByteRule();

// Turns the bytes of the file, chunk by chunk, into stored lines. A line is stored unless its
// first byte is ";" or it has no byte at all, so the decision falls with the first byte and the
// line can be written out as it goes, however long it is.
class Normaliser {
 public:
  explicit Normaliser(ProgramText& lines) : lines_(lines) {}

  // Returns false once the text has ended (Ctrl-Z): the rest of the file is not read.
  bool Feed(const char* bytes, size_t n, char* out);
  void Finish() {
    if (storing_) lines_.CloseLine();
  }

 private:
  void EndLine();

  ProgramText& lines_;
  uint32_t fileLine_ = 1;
  bool atLineStart_ = true;
  bool storing_ = false;    // the line is being stored
  bool inComment_ = false;  // past the line's first ";"
  bool afterCr_ = false;    // a line feed now still belongs to the line end
};

void Normaliser::EndLine() {
  if (storing_) lines_.CloseLine();
  if (fileLine_ < std::numeric_limits<uint32_t>::max()) ++fileLine_;
  atLineStart_ = true;
  storing_ = false;
  inComment_ = false;
}

// Normalised bytes of the open line collect in out (as large as the chunk) and go to the store in
// one piece when the line or the chunk ends.
bool Normaliser::Feed(const char* bytes, size_t n, char* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + n;
  char* o = out;
  auto flush = [&] {
    if (storing_ && o != out) lines_.AddToLine(std::string_view(out, static_cast<size_t>(o - out)));
    o = out;
  };
  while (p < end) {
    if (afterCr_) {
      afterCr_ = false;
      if (*p == kLf) {
        ++p;
        continue;
      }
    }
    if (*p == kCr) {
      flush();
      EndLine();
      afterCr_ = true;
      ++p;
      continue;
    }
    if (*p == kCtrlZ) {
      flush();
      return false;
    }
    if (atLineStart_) {
      atLineStart_ = false;
      storing_ = *p != ';';
      if (storing_) lines_.OpenLine(fileLine_);
    }
    if (storing_ && !inComment_) {
      for (; p < end && !kByteRule.stop[*p]; ++p) {
        *o = kByteRule.out[*p];
        o += kByteRule.keep[*p];
      }
      if (p < end && *p == ';') {
        inComment_ = true;
        ++p;
      }
    } else {
      while (p < end && *p != kCr && *p != kCtrlZ)
        ++p;  // the comment, or a line not stored
    }
  }
  flush();
  return true;
}

std::string Reason(const std::string& path, int error) {
  return "cannot read the program file " + path + ": " + std::strerror(error);
}

// Reads the file into s.ProgramLines; on failure the lines are empty and LoadError says why.
void ReadProgramFile(SimState& s, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    s.LoadError = Reason(path, errno);
    return;
  }
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else {
    // The stored text is never longer than the file, plus the CR of a last line without one.
    if (S_ISREG(st.st_mode) && st.st_size > 0) s.ProgramLines.Reserve(static_cast<size_t>(st.st_size) + 1);
    auto chunk = std::make_unique<char[]>(kChunkBytes);
    auto out = std::make_unique<char[]>(kChunkBytes);
    Normaliser normaliser(s.ProgramLines);
    bool sawCr = false, sawLf = false;
    for (;;) {
      ssize_t got = ::read(fd, chunk.get(), kChunkBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        break;
      }
      if (got == 0) break;
      sawCr = sawCr || std::memchr(chunk.get(), kCr, static_cast<size_t>(got)) != nullptr;
      sawLf = sawLf || std::memchr(chunk.get(), kLf, static_cast<size_t>(got)) != nullptr;
      if (!normaliser.Feed(chunk.get(), static_cast<size_t>(got), out.get())) break;
    }
    normaliser.Finish();
    // A file written with LF line ends only is one long line here: the user should hear of it.
    if (sawLf && !sawCr)
      s.LoadWarning = "the program's lines end with LF only; lines end at CR or CR LF, so it reads as one line";
  }
  ::close(fd);
  if (error != 0) {
    s.ProgramLines.Clear();
    s.LoadError = Reason(path, error);
    return;
  }
  s.ProgramLines.ShrinkToFit();
}

// Index i of the program, or the program end past it. The saturated LineIndex counts as past the
// end too, so a pass ends even in a program too long for the index. Before the first line (only
// reachable by a caller's mistake) the text is empty: it decodes like the start record.
std::string_view LineOrEnd(const SimState& s, int64_t i) {
  if (i < 0) return {};
  if (i >= std::numeric_limits<int32_t>::max() || static_cast<uint64_t>(i) >= s.ProgramLines.size())
    return kProgramEnd;
  return s.ProgramLines.Line(static_cast<size_t>(i));
}

// "G4?" anywhere in the line stands for the compensation chosen in the selector at this moment.
void ResolvePlaceholder(SimState& s) {
  if (s.BlockText.find("G4?") == std::string::npos) return;
  static constexpr std::array<std::string_view, 3> kChoice = {"G41", "G40", "G42"};
  int index = s.Form1.ComboBox1Index();
  if (index >= 0 && index < static_cast<int>(kChoice.size()))
    s.BlockText.assign(kChoice[static_cast<size_t>(index)]);
}

}  // namespace

void LoadProgram(SimState& s, const std::string& path) {
  s.ProgramFileName = path;
  s.Form1.SetWindowTitle(path);
  s.ProgramLines.Clear();
  s.ProgramLoaded = true;
  s.LoadError.clear();
  s.LoadWarning.clear();
  ReadProgramFile(s, path);
  s.Form1.SetLineButtonEnabled(true);
}

void FetchLine(SimState& s) {
  s.BlockText.assign(LineOrEnd(s, s.LineIndex));
  if (s.LineIndex < std::numeric_limits<int32_t>::max()) ++s.LineIndex;
  ResolvePlaceholder(s);
}

void ReadLineAt(SimState& s, int offset) {
  s.BlockText.assign(LineOrEnd(s, static_cast<int64_t>(s.LineIndex) + offset));
  ResolvePlaceholder(s);
}

}  // namespace cnc
