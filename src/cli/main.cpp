// cncsim-run: runs one program headless, exactly as DRAW does in RUN mode, on an image of the
// drawing area; writes the run log next to the program and, on request, the picture and the step
// stream; prints one summary line and tells by its exit status how the run ended.
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_options.h"
#include "cli/step_file.h"
#include "cli/write_all.h"
#include "interpreter/run.h"
#include "program/line_source.h"
#include "render/image_canvas.h"
#include "state/controls.h"
#include "state/run_fault.h"
#include "state/sim_state.h"

namespace cnc::cli {
namespace {

enum ExitStatus : int {
  kProgramEnd = 0,
  kUsageOrFile = 2,  // usage error, unreadable program, output file that cannot be written
  kStepBudget = 3,
  kProgramFault = 4,
};

void Say(const std::string& message) {
  std::string line = "cncsim-run: " + message + "\n";
  std::fputs(line.c_str(), stderr);
}

// Only the position display and the "Sekante =" record use the locale's separator.
char LocaleDecimalSeparator() {
  const std::lconv* lc = std::localeconv();
  if (lc == nullptr || lc->decimal_point == nullptr || lc->decimal_point[0] == '\0') return '.';
  return lc->decimal_point[0];
}

// The picture is saved only after the run; a path that cannot be created is found before it, so
// no time is spent on a run whose picture would be lost.
std::string CheckWritable(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot write the image " + path + ": " + std::strerror(errno);
  ::close(fd);
  return {};
}

// Encoded in memory and written with the system's calls, so that a full disk or a failed close
// is noticed and reported with its reason (the image writer would not see either).
std::string SavePicture(ImageCanvas& canvas, const std::string& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(canvas.Image()))
    return "cannot encode the image " + path + ": " + writer.errorString().toStdString();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot write the image " + path + ": " + std::strerror(errno);
  int error =
      WriteAll(fd, reinterpret_cast<const unsigned char*>(png.constData()), static_cast<size_t>(png.size()));
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return "cannot write the image " + path + ": " + std::strerror(error);
  return {};
}

std::string Summary(const SimState& s, int64_t ms) {
  return "steps=" + std::to_string(s.StepCount) + " blocks=" + std::to_string(s.BlockCount) +
         " ms=" + std::to_string(ms) + "\n";
}

// How the run ended, with the message the user needs on stderr.
int RunStatus(const SimState& s, const CliOptions& o) {
  if (s.RunFault.kind != Fault::None) {
    Say(o.program + ": " + FaultMessage(s));
    return kProgramFault;
  }
  if (s.StepBudgetSpent) {
    Say(o.program + ": stopped by --max-steps " + std::to_string(s.MaxSteps) + " (" +
        std::to_string(s.StepCount) + " steps made)");
    return kStepBudget;
  }
  return kProgramEnd;
}

int Run(const CliOptions& o) {
  BasicControls controls;
  controls.drEdit = o.radiusText;
  controls.comboIndex = o.compIndex;
  ImageCanvas canvas(o.width, o.height);
  SimState s(canvas, controls);
  s.DecimalSeparator = LocaleDecimalSeparator();

  LoadProgram(s, o.program);
  if (!s.LoadError.empty()) {
    Say(s.LoadError);
    return kUsageOrFile;
  }
  if (!s.LoadWarning.empty()) Say(o.program + ": " + s.LoadWarning);
  StepFile steps;
  if (!o.stepsPath.empty()) {
    std::string error = steps.Open(o.stepsPath);
    if (!error.empty()) {
      Say(error);
      return kUsageOrFile;
    }
    s.StepOutput = &steps;
  }
  if (!o.pngPath.empty()) {
    std::string error = CheckWritable(o.pngPath);
    if (!error.empty()) {
      Say(error);
      return kUsageOrFile;
    }
  }

  s.RunMode = true;
  s.MaxSteps = o.maxSteps;
  if (o.viewGiven) {
    s.ViewGiven.kind = ViewOverride::Kind::Box;
    s.ViewGiven.boxX0 = o.viewX0;
    s.ViewGiven.boxY0 = o.viewY0;
    s.ViewGiven.boxX1 = o.viewX1;
    s.ViewGiven.boxY1 = o.viewY1;
  }
  auto start = std::chrono::steady_clock::now();
  LineButtonClick(s);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::fputs(Summary(s, static_cast<int64_t>(ms.count())).c_str(), stdout);
  std::fflush(stdout);

  int status = RunStatus(s, o);
  // A log that cannot be written does not change how the run ended; the user is told.
  if (s.LogFailed) Say(s.LogError);
  if (!o.stepsPath.empty()) {
    std::string error = steps.Close();
    if (!error.empty()) {
      Say(error);
      status = kUsageOrFile;
    }
  }
  if (!o.pngPath.empty()) {
    std::string error = SavePicture(canvas, o.pngPath);
    if (!error.empty()) {
      Say(error);
      status = kUsageOrFile;
    }
  }
  return status;
}

}  // namespace
}  // namespace cnc::cli

int main(int argc, char** argv) {
  using namespace cnc::cli;
  ParseResult parsed = ParseCommandLine(argc, argv);
  if (parsed.outcome == ParseOutcome::Help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (parsed.outcome == ParseOutcome::Error) {
    Say(parsed.error);
    std::fputs(UsageText(), stderr);
    return kUsageOrFile;
  }

  // The drawing is a QImage painted by QPainter, which needs no QGuiApplication and so no
  // platform plugin and no display. The window's application sets the C library's locale from
  // the environment; the same here keeps the decimal separator of both front ends alike.
  std::setlocale(LC_ALL, "");
  return Run(parsed.options);
}
