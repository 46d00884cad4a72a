// Preparing the outputs of cncsim-run in two rounds: every file is opened as found and checked
// first (nothing created, nothing emptied), and only when all are acceptable are the missing ones
// created and the regular ones emptied. A FIFO is opened without blocking: with no reader the
// open fails at once instead of waiting, and it is never opened only to be probed.
#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "state/run_log.h"

namespace cnc::cli {
namespace {

namespace fs = std::filesystem;

// A name for comparing files that may not exist yet: the absolute path with its existing part
// resolved (links, "..", ".").
std::string Normalised(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// Another file the output must not be: found by device and inode when it exists, else by name.
struct Guarded {
  std::string name;  // how the message calls it: "the program X", "the log Y"
  std::string path;
};

bool Same(const OutputFile& out, const struct stat& outStat, const std::string& otherPath) {
  struct stat st {};
  if (out.fd >= 0 && ::stat(otherPath.c_str(), &st) == 0)
    return st.st_dev == outStat.st_dev && st.st_ino == outStat.st_ino;
  return Normalised(out.path) == Normalised(otherPath);
}

std::string Refusal(const OutputFile& out, const std::string& why) {
  return "cannot write the " + out.what + " " + out.path + ": " + why;
}

// First round for one output: open it as it is, without creating, emptying or blocking.
std::string OpenAsFound(OutputFile& out, struct stat& st) {
  out.fd = ::open(out.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (out.fd < 0) {
    if (errno == ENOENT) return {};  // created in the second round
    if (errno == ENXIO) return Refusal(out, "it is a named pipe (FIFO) that no program reads");
    return Refusal(out, std::strerror(errno));
  }
  if (::fstat(out.fd, &st) != 0) return Refusal(out, std::strerror(errno));
  out.regular = S_ISREG(st.st_mode);
  if (!out.regular && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
    return Refusal(out, "it is not a regular file, a named pipe or a character device");
  // Written after the run in blocking mode: a pipe's reader takes it at its own pace.
  int flags = ::fcntl(out.fd, F_GETFL);
  if (flags < 0 || ::fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refusal(out, std::strerror(errno));
  return {};
}

// Second round, first part: the missing files are created. This can still fail (no such folder,
// no permission), so nothing is emptied before every output exists.
std::string Create(OutputFile& out) {
  out.fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out.fd < 0) return Refusal(out, std::strerror(errno));
  out.regular = true;
  return {};
}

// Second round, last part: a regular file found is emptied; every output remembers what it is.
std::string MakeReady(OutputFile& out) {
  if (out.regular && ::ftruncate(out.fd, 0) != 0) return Refusal(out, std::strerror(errno));
  struct stat st {};
  if (::fstat(out.fd, &st) != 0) return Refusal(out, std::strerror(errno));
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  return {};
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd >= 0) ::close(fd);
}

std::string PrepareOutputs(const std::string& program, const std::vector<OutputFile*>& outputs) {
  const std::vector<Guarded> guarded = {{"the program file", program},
                                        {"the program's run log", LogFileNameFor(program)}};
  std::vector<struct stat> stats(outputs.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    OutputFile& out = *outputs[i];
    std::string error = OpenAsFound(out, stats[i]);
    if (!error.empty()) return error;
    for (const Guarded& g : guarded)
      if (Same(out, stats[i], g.path)) return Refusal(out, "it is " + g.name + " " + g.path);
    for (size_t k = 0; k < i; ++k)
      if (Same(out, stats[i], outputs[k]->path))
        return Refusal(out, "it is also the " + outputs[k]->what + " " + outputs[k]->path);
  }
  std::vector<OutputFile*> created;
  for (OutputFile* out : outputs) {
    if (out->fd >= 0) continue;
    std::string error = Create(*out);
    if (!error.empty()) {
      for (OutputFile* c : created)  // a refused run leaves no trace
        ::unlink(c->path.c_str());
      return error;
    }
    created.push_back(out);
  }
  for (OutputFile* out : outputs) {
    std::string error = MakeReady(*out);
    if (!error.empty()) return error;
  }
  return {};
}

int CloseOutput(OutputFile& out) {
  if (out.fd < 0) return 0;
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  int error = ::close(out.fd) != 0 && errno != EINTR ? errno : 0;
  out.fd = -1;
  return error;
}

std::string RemoveFailedOutput(OutputFile& out) {
  if (!out.regular) return "";
  struct stat st {};
  if (::stat(out.path.c_str(), &st) != 0 || st.st_dev != out.dev || st.st_ino != out.ino)
    return "";  // the name went elsewhere meanwhile: not ours to remove
  if (::unlink(out.path.c_str()) != 0) return "; it could not be removed: " + std::string(std::strerror(errno));
  return "; the incomplete file was removed";
}

}  // namespace cnc::cli
