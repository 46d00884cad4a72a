// The tool radius field's check as the user types: the text is read as DRAW will read it (the
// field's integer conversion), and a text it cannot read whole is named with the reason.
#pragma once

#include <QString>

namespace cnc {

struct RadiusCheck {
  bool ok = true;   // DRAW reads the text as the user sees it
  int value = 0;    // what DRAW will use, in tenths of a program unit
  QString problem;  // why the text is not read as shown (empty when ok)
};

RadiusCheck CheckRadiusText(const QString& text);

}  // namespace cnc
