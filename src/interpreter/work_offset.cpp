// The work offset's pre-scan and the reading of typed offsets. The pre-scan runs the main pass of
// the program on a state of its own, shifted by a provisional offset that puts the machine origin
// in the middle of the 16-bit range, so that a program around its zero does not wrap while it is
// measured; the footprint it finds, less the provisional shift, is where the program lies. A
// program whose fitted box does not lie within the range at that shift (one wider than half the
// range, on one side of its zero) is measured with its box's middle in the range's middle instead:
// measured where it wraps, it would be found too wide though it fits, and every move across the
// range's end would step the whole range back.
#include "interpreter/work_offset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "interpreter/run.h"
#include "numeric/real.h"
#include "view/fit_view.h"

namespace cnc {
namespace {

constexpr double kProvisionalUnits = 327.68;  // half the 16-bit range under G71, program units
constexpr int64_t kRangeSteps = 65535;        // the highest machine position, steps
constexpr double kLargestOffset = 1e6;        // program units either way

// Lends the program text to the scan's state and takes it back however the scan ends.
class LentProgram {
 public:
  LentProgram(SimState& owner, SimState& borrower) : owner_(owner), borrower_(borrower) {
    std::swap(owner_.ProgramLines, borrower_.ProgramLines);
  }
  ~LentProgram() { std::swap(owner_.ProgramLines, borrower_.ProgramLines); }
  LentProgram(const LentProgram&) = delete;
  LentProgram& operator=(const LentProgram&) = delete;

 private:
  SimState& owner_;
  SimState& borrower_;
};

// The smallest whole-unit offset that lifts [lo, hi] (steps, measured with `provisional` steps
// of shift) to 0 or above; none when the footprint is wider than the machine range.
double AxisOffset(int64_t lo, int64_t hi, bool wrapped, int64_t provisional, int32_t stepsPerUnit,
                  bool& tooWide) {
  tooWide = wrapped || (lo <= hi && hi - lo > kRangeSteps);
  if (tooWide || lo > hi) return 0;
  const int64_t below = provisional - lo;  // steps the footprint reaches below 0 without offset
  if (below <= 0) return 0;
  return std::ceil(static_cast<double>(below) / static_cast<double>(stepsPerUnit));
}

// The provisional offset of one axis, whole program units: the first one, or when the fitted box
// lo .. hi (steps, measured at the first one) leaves the range, the one that puts its middle in
// the range's middle.
double Provisional(int64_t lo, int64_t hi, int32_t stepsPerUnit) {
  if (lo > hi || (lo >= 0 && hi <= kRangeSteps)) return kProvisionalUnits;
  const double middle = (static_cast<double>(lo) + static_cast<double>(hi)) / 2;
  const double shift = std::round((static_cast<double>(kRangeSteps) / 2 - middle) / stepsPerUnit);
  return std::clamp(kProvisionalUnits + shift, -kLargestOffset, kLargestOffset);
}

}  // namespace

AutoOffset FindAutoOffset(SimState& s, const RunSetup& setup) {
  // The run as the setup asks for it (a run with a step budget measures within the same budget),
  // shifted by the provisional offset, in RUN mode, at the fit's view.
  RunSetup aside = setup;
  aside.view = ViewOverride{};
  aside.runMode = true;
  NullCanvas canvas(aside.width, aside.height);
  BasicControls controls;
  auto prepared = [&](WorkOffset at) {
    aside.offset = at;
    auto state = std::make_unique<SimState>(canvas, controls);
    ApplyRunSetup(aside, *state, &controls);
    state->ProgramFileName = s.ProgramFileName;
    state->ProgramLoaded = s.ProgramLoaded;
    return state;
  };
  WorkOffset provisional{kProvisionalUnits, kProvisionalUnits};
  std::unique_ptr<SimState> scan = prepared(provisional);
  bool measured = false;
  {
    LentProgram lent(s, *scan);
    FitView(*scan);  // leaves the units in force as DRAW's preview leaves them for the main pass
    const ScannedGeometry& box = scan->Account.scanned;
    const int32_t unit = std::max<int32_t>(scan->StepsPerUnit, 1);
    const WorkOffset centred{Provisional(box.xLo, box.xHi, unit), Provisional(box.yLo, box.yHi, unit)};
    if (centred.x == provisional.x && centred.y == provisional.y) {
      RunMainPass(*scan);
      measured = true;
    }
    provisional = centred;
  }
  if (!measured) {
    // Measured afresh at the other shift, the fit made again as DRAW would make it there.
    scan = prepared(provisional);
    LentProgram lent(s, *scan);
    FitView(*scan);
    RunMainPass(*scan);
  }

  const int32_t spu = std::max<int32_t>(scan->StepsPerUnit, 1);
  const StepBox& f = scan->Account.footprint;
  AutoOffset a;
  a.offset.x = AxisOffset(f.xLo, f.xHi, scan->Account.wrappedX, Round64(static_cast<Ext>(provisional.x) * spu), spu,
                          a.tooWideX);
  a.offset.y = AxisOffset(f.yLo, f.yHi, scan->Account.wrappedY, Round64(static_cast<Ext>(provisional.y) * spu), spu,
                          a.tooWideY);
  return a;
}

std::optional<double> ParseOffsetValue(std::string_view text) {
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty() || t[0] == '+') return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  if (!std::isfinite(v) || std::fabs(v) > kLargestOffset) return std::nullopt;
  return v + 0.0;  // no negative zero
}

}  // namespace cnc
