// The stock's preparation for a main pass.
#include "interpreter/run_stock.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "numeric/real.h"
#include "view/run_account.h"

namespace cnc {

double StepsPerMillimetre(const SimState& s) {
  if (s.StepsPerUnit == kStepsPerInch) return kStepsPerInch / 25.4;
  return std::max<int32_t>(s.StepsPerUnit, 1);
}

void PrepareStock(SimState& s) {
  const ScannedGeometry& g = s.Account.scanned;
  StockArea area;
  area.minX = g.xLo;
  area.maxX = g.xHi;
  area.minY = g.yLo;
  area.maxY = g.yHi;
  if (g.xLo > g.xHi || g.yLo > g.yHi) area.minX = area.minY = 1, area.maxX = area.maxY = 0;  // no geometry
  area.deepestZ = g.deepestZ;
  area.stepsPerUnit = s.StepsPerUnit;
  area.stepsPerMm = StepsPerMillimetre(s);
  s.StockSteps.clear();  // a fresh stock: nothing a pass before gathered goes to it
  const std::string error = s.Stock->Prepare(area, s.StockChoice);
  if (!error.empty()) {
    AddRunWarning(s, error);
    s.Account.warnings.back().stock = true;
  }
  s.Stock->SetToolRadius(s.ToolRadius);
  s.StockAt = ToolPoint{s.PosX, s.PosY, SaturateToInt32(ZSteps(s, s.PosZ))};
  s.StockFed = true;
}

}  // namespace cnc
