// The sentences of the tool radius check. The conversion is the run's own (ConvertInt), so what
// the field calls readable is exactly what DRAW reads.
#include "app/radius_check.h"

#include "program/word_readers.h"

namespace cnc {

RadiusCheck CheckRadiusText(const QString& text) {
  const std::string bytes = text.toStdString();
  IntConversion v = ConvertInt(bytes);
  RadiusCheck r;
  r.value = v.value;
  if (v.errorPos == 0 && v.value >= 0) return r;
  r.ok = false;
  const QString quoted = "Tool radius \"" + text + "\": ";
  const QString uses = QString(" DRAW would use %1 (tenths of a unit).").arg(v.value);
  if (v.errorPos == 0) {
    r.problem = quoted + "a negative radius is refused by DRAW.";
  } else if (static_cast<size_t>(v.errorPos) > bytes.size()) {
    r.problem = quoted + "no digits to read; type the radius in tenths, e.g. 15 for 1.5." + uses;
  } else {
    // The position counts bytes; the character shown is the one the user typed there.
    const qsizetype at = QString::fromStdString(bytes.substr(0, static_cast<size_t>(v.errorPos) - 1)).size();
    const QString bad = text.mid(at, 1);
    r.problem = quoted + QString("\"%1\" at position %2 cannot be read (whole tenths only, e.g. 15 for 1.5).")
                             .arg(bad)
                             .arg(at + 1) +
                uses;
  }
  return r;
}

}  // namespace cnc
