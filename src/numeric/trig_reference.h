// The sine and cosine computed entirely in extended precision, as the algorithm is written: the
// formulation SinF and CosF must match bit for bit, and the one they fall back on where their
// double-precision evaluation cannot tell which float the extended one would store.
#pragma once

namespace cnc {

float SinFReference(float x);
float CosFReference(float x);

}  // namespace cnc
