// The JSON report of cncsim-run, built with nlohmann-json: the fields a script reads after a run.
#include "cli/json_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/write_all.h"
#include "state/run_fault.h"
#include "view/run_account.h"

namespace cnc::cli {
namespace {

// A file is one of the others when its name is the same or, both existing, its device and inode.
bool SameFile(const struct stat& st, const std::string& path, const std::string& other) {
  if (path == other) return true;
  struct stat so;
  return stat(other.c_str(), &so) == 0 && so.st_dev == st.st_dev && so.st_ino == st.st_ino;
}

constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

nlohmann::json LineAndText(uint32_t fileLine, const std::string& text) {
  nlohmann::json j;
  j["line"] = fileLine > 0 ? nlohmann::json(fileLine) : nlohmann::json(nullptr);
  j["text"] = text;
  return j;
}

}  // namespace

std::string CheckReportPath(const std::string& path, const std::vector<std::string>& others) {
  const std::string what = "cannot write the report " + path + ": ";
  for (const std::string& other : others)
    if (!other.empty() && path == other) return what + "it is also " + other;
  int fd = ::open(path.c_str(), kOpenFlags, 0666);
  if (fd < 0) return what + std::strerror(errno);
  struct stat st;
  std::string error;
  if (fstat(fd, &st) != 0) {
    error = what + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = what + "not a regular file";
  } else {
    for (const std::string& other : others)
      if (!other.empty() && SameFile(st, path, other)) error = what + "it is the same file as " + other;
  }
  ::close(fd);
  return error;
}

std::string ReportText(const SimState& s, const std::string& program, const std::string& status) {
  nlohmann::json j;
  j["program"] = program;
  j["status"] = status;
  j["steps"] = s.StepCount;
  j["blocks"] = s.BlockCount;
  const std::optional<long double> seconds = MachiningSeconds(s);
  j["time_s"] = seconds ? nlohmann::json(static_cast<double>(*seconds)) : nlohmann::json(nullptr);
  j["offset"] = {{"x", s.Offset.x}, {"y", s.Offset.y}};
  const UnitBox e = CentreExtents(s);
  j["extents"] = {{"x", {e.xLo, e.xHi}}, {"y", {e.yLo, e.yHi}}, {"z", {e.zLo, e.zHi}}};
  j["cut_length"] = static_cast<double>(s.Account.cutLength);
  j["rapid_length"] = static_cast<double>(s.Account.rapidLength);
  nlohmann::json warnings = nlohmann::json::array();
  for (const RunWarning& w : s.Account.warnings) warnings.push_back(LineAndText(w.fileLine, w.text));
  j["warnings"] = warnings;
  j["fault"] = s.RunFault.kind == Fault::None ? nlohmann::json(nullptr)
                                                : LineAndText(s.RunFault.fileLine, FaultMessage(s));
  j["log"] = s.LogFileName;
  // Paths and program lines are bytes, not always UTF-8: replace what is not, rather than fail.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string WriteReport(const std::string& path, const std::string& text) {
  const std::string what = "cannot write the report " + path + ": ";
  int fd = ::open(path.c_str(), kOpenFlags | O_TRUNC, 0666);
  if (fd < 0) return what + std::strerror(errno);
  int error = WriteAll(fd, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return what + std::strerror(error);
  return {};
}

}  // namespace cnc::cli
