// cncsim-run: runs one program headless, exactly as DRAW does in RUN mode, on an image of the
// drawing area, in the dialect asked for or chosen by the auto rule; writes the run log next to the
// program and, on request, the picture, the step stream, the moves and a report; prints one summary
// line and tells by its exit status how the run ended.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/json_report.h"
#include "cli/move_file.h"
#include "cli/output_files.h"
#include "cli/step_file.h"
#include "cli/write_all.h"
#include "interpreter/program_open.h"
#include "interpreter/run.h"
#include "interpreter/run_setup.h"
#include "interpreter/work_offset.h"
#include "dialect/dialect_choice.h"
#include "raster/pixel_canvas.h"
#include "raster/png_file.h"
#include "state/controls.h"
#include "state/run_fault.h"
#include "state/run_log.h"
#include "state/sim_state.h"
#include "stock/depth_view.h"
#include "stock/stock.h"
#include "stock/stock_worker.h"
#include "view/run_account.h"

namespace cnc::cli {
namespace {

enum ExitStatus : int {
  kProgramEnd = 0,
  kUsageOrFile = 2,  // usage error, unreadable program, refused output, out of memory: nothing ran
  kStepBudget = 3,
  kProgramFault = 4,
  kOutputLost = 5,  // the run took place, but an output could not be written (and was removed)
  kPassedOver = 6,  // the run reached the program end, but ISO lines were passed over, not run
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

// Encoded in memory and written with the system's calls, so that a full disk or a failed close
// is noticed and reported with its reason. The file was opened and checked before the run (see
// PrepareOutputs).
std::string SavePicture(const PixelCanvas& canvas, OutputFile& out) {
  const std::string png = EncodePng(canvas.Rows());
  if (png.empty()) {
    CompleteOutput(out, ENOMEM);  // nothing is put in the name's place
    return "cannot encode the image " + out.path + ": not enough memory";
  }
  return WriteOutput(out, png);
}

// Why a stock has nothing to show: it could not be made, or the run ended before its main pass.
std::string NoStock(const Stock& stock, const OutputFile& out) {
  const std::string why = stock.Error().empty() ? "the run ended before its main pass began" : stock.Error();
  return "cannot write the " + out.what + " " + out.path + ": " + why;
}

// The stock's depth view as the window shows it, at the drawing area's size.
std::string SaveDepthView(const Stock& stock, const CliOptions& o, OutputFile& out) {
  if (stock.Map().Empty()) {
    CompleteOutput(out, ENODATA);
    return NoStock(stock, out);
  }
  DepthImage image = RenderDepthImage(stock.Map(), stock.Area().stepsPerMm, o.width, o.height);
  PixelRows rows;
  rows.bits = image.pixels.data();
  rows.stride = image.width;
  rows.width = image.width;
  rows.height = image.height;
  const std::string png = EncodePng(rows);
  if (png.empty()) {
    CompleteOutput(out, ENOMEM);
    return "cannot encode the " + out.what + " " + out.path + ": not enough memory";
  }
  return WriteOutput(out, png);
}

// The height map, 16 bits a cell, its top row first (the map's rows run from the bottom).
std::string SaveHeightMap(const Stock& stock, OutputFile& out) {
  const HeightMap& map = stock.Map();
  if (map.Empty()) {
    CompleteOutput(out, ENODATA);
    return NoStock(stock, out);
  }
  // The top row first: the map's rows run from the bottom.
  const std::string png = EncodePngGrey16(map.Width(), map.Height(), [&map](int y, uint16_t* levels) {
    map.LevelsOfRow(map.Height() - 1 - y, levels);
  });
  if (png.empty()) {
    CompleteOutput(out, ENOMEM);
    return "cannot encode the " + out.what + " " + out.path + ": not enough memory";
  }
  return WriteOutput(out, png);
}

// How the report describes the stock: its size and units, the work offset taken off.
HeightMapReport DescribeStock(const SimState& s, const Stock& stock, const std::string& file) {
  HeightMapReport r;
  r.asked = true;
  const HeightMap& map = stock.Map();
  if (map.Empty()) return r;
  r.made = true;
  r.file = file;
  r.width = map.Width();
  r.height = map.Height();
  const double unit = stock.Area().stepsPerUnit;
  r.scale = ScaleOf(map, stock.Area().stepsPerMm, s.Offset.x * unit, s.Offset.y * unit);
  return r;
}

std::string Summary(const SimState& s, int64_t ms) {
  return "steps=" + std::to_string(s.StepCount) + " blocks=" + std::to_string(s.BlockCount) +
         " ms=" + std::to_string(ms) + " time_s=" + MachiningSecondsField(s) + "\n";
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
  if (s.Load.passedOverCount > 0) return kPassedOver;
  return kProgramEnd;
}

// What the user must hear of an ISO program's lines before the run: the lines passed over (always;
// they are why the exit status is not 0), and with -v the dialect and the reader's notes.
void TellLoad(const SimState& s, const CliOptions& o) {
  const LoadReport& load = s.Load;
  if (o.verbose) Say(o.program + ": dialect " + std::string(DialectName(load.dialect)) + " (" + load.dialectReason + ")");
  if (load.passedOverCount > 0) {
    std::string text = o.program + ": " + std::to_string(load.passedOverCount) +
                       (load.passedOverCount == 1 ? " line was" : " lines were") + " passed over, not run";
    if (!load.passedOver.empty()) {
      const PassedOverLine& first = load.passedOver.front();
      text += "; the first, line " + std::to_string(first.fileLine) + ": " + first.text;
    }
    Say(text);
    if (o.verbose) {
      for (size_t i = 1; i < load.passedOver.size(); ++i)
        Say(o.program + ": line " + std::to_string(load.passedOver[i].fileLine) + ": " + load.passedOver[i].text);
    }
  }
  if (o.verbose) {
    for (const LineNote& note : load.notes) Say(o.program + ": line " + std::to_string(note.fileLine) + ": " + note.text);
  }
}

// The run the options ask for, exactly as DRAW would make it in RUN mode.
RunSetup SetupOf(const CliOptions& o) {
  RunSetup setup;
  setup.radiusText = o.radiusText;
  setup.compIndex = o.compIndex;
  setup.width = o.width;
  setup.height = o.height;
  setup.maxSteps = o.maxSteps;
  setup.rapidRate = o.rapid;
  setup.offset = {o.offsetX, o.offsetY};
  if (o.viewGiven) {
    setup.view.kind = ViewOverride::Kind::Box;
    setup.view.boxX0 = o.viewX0;
    setup.view.boxY0 = o.viewY0;
    setup.view.boxX1 = o.viewX1;
    setup.view.boxY1 = o.viewY1;
  }
  setup.runMode = true;
  setup.decimalSeparator = LocaleDecimalSeparator();
  setup.stock = o.stock;
  setup.dialect = o.dialect;
  return setup;
}

int Run(const CliOptions& o) {
  RunSetup setup = SetupOf(o);
  BasicControls controls;
  controls.positionShown = false;  // the tool has no position display
  PixelCanvas canvas(setup.width, setup.height);
  SimState s(canvas, controls);

  ApplyRunSetup(setup, s, &controls);  // the dialect asked for, before the load
  OpenProgram(s, o.program);
  if (!s.LoadError.empty()) {
    Say(s.LoadError);
    return kUsageOrFile;
  }
  if (!s.LoadWarning.empty()) Say(o.program + ": " + s.LoadWarning);
  TellLoad(s, o);
  // Every output is checked against the program, its log and the other output before any is
  // created or emptied.
  OutputFile pngOut("image", o.pngPath), stepsOut("step file", o.stepsPath), reportOut("report", o.reportPath),
      movesOut("moves file", o.movesPath);
  OutputFile depthOut("depth view", o.stockPngPath), heightOut("height map", o.heightmapPath);
  std::vector<OutputFile*> outputs;
  if (!o.stepsPath.empty()) outputs.push_back(&stepsOut);
  if (!o.pngPath.empty()) outputs.push_back(&pngOut);
  if (!o.reportPath.empty()) outputs.push_back(&reportOut);
  if (!o.stockPngPath.empty()) outputs.push_back(&depthOut);
  if (!o.heightmapPath.empty()) outputs.push_back(&heightOut);
  if (!o.movesPath.empty()) outputs.push_back(&movesOut);
  std::string refused = PrepareOutputs(o.program, outputs);
  if (!refused.empty()) {
    Say(refused);
    return kUsageOrFile;
  }
  StepFile steps;
  if (!o.stepsPath.empty()) {
    steps.Attach(stepsOut.fd);
    s.StepOutput = &steps;
  }
  MoveFile moves;
  if (!o.movesPath.empty()) {
    moves.Attach(movesOut.fd);
    s.MoveOutput = &moves;
  }

  // The stock is cut only when an output shows it: a run without one does not pay for it.
  // It is cut on a thread of its own while the run goes on; the main pass waits for it at its end,
  // before the outputs read the map.
  Stock stock;
  StockWorker carver(stock);
  const bool stockWanted = !o.stockPngPath.empty() || !o.heightmapPath.empty();
  if (stockWanted) s.Stock = &carver;

  if (o.offsetAuto) setup.offset = FindAutoOffset(s, setup).offset;
  ApplyRunSetup(setup, s, &controls);
  auto start = std::chrono::steady_clock::now();
  LineButtonClick(s);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::fputs(Summary(s, static_cast<int64_t>(ms.count())).c_str(), stdout);
  std::fflush(stdout);

  int status = RunStatus(s, o);
  // A drawing that went wrong and what the stock showed are told here (with -v every warning); an unknown time shows in the
  // summary and the report.
  for (const RunWarning& w : s.Account.warnings)
    if (w.drawing || w.stock || o.verbose) Say(o.program + ": " + w.text);
  // A run of a program that drew nothing is never silent.
  if (!s.Account.nothingDrawn.empty()) Say(o.program + ": " + s.Account.nothingDrawn);
  const char* ended = status == kProgramFault ? "fault"
                      : status == kStepBudget ? "stopped"
                      : status == kPassedOver ? "passed_over"
                                              : "end";
  // A log that cannot be written does not change how the run ended; the user is told.
  if (s.LogFailed) Say(s.LogError);
  // An output lost after the run: half a file is worse than none, and none is put in its place.
  auto lost = [&status](const std::string& error) {
    if (error.empty()) return;
    Say(error);
    status = kOutputLost;
  };
  if (!o.stepsPath.empty()) lost(CompleteOutput(stepsOut, steps.Finish()));
  if (!o.movesPath.empty()) lost(CompleteOutput(movesOut, moves.Finish()));
  if (!o.pngPath.empty()) lost(SavePicture(canvas, pngOut));
  if (!o.stockPngPath.empty()) lost(SaveDepthView(stock, o, depthOut));
  bool heightWritten = false;
  if (!o.heightmapPath.empty()) {
    const std::string error = SaveHeightMap(stock, heightOut);
    heightWritten = error.empty();
    lost(error);
  }
  HeightMapReport described;
  if (stockWanted) described = DescribeStock(s, stock, heightWritten ? o.heightmapPath : std::string());
  if (!o.reportPath.empty()) lost(WriteOutput(reportOut, ReportText(s, o.program, ended, described)));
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
  for (const std::string& note : parsed.notes)
    Say(note);

  // The window's application sets the C library's locale from the environment; the same here
  // keeps the decimal separator of both front ends alike.
  std::setlocale(LC_ALL, "");
  // An output FIFO whose reader goes away is a failed write (status 5 with its reason), not a
  // silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return Run(parsed.options);
  } catch (const std::bad_alloc&) {
    Say(parsed.options.program + ": not enough memory for this program");
    return kUsageOrFile;
  }
}
