// Single-precision sine, cosine, tangent and arctangents of the arc and compensation geometry:
// Cody-Waite argument reduction and short polynomials, with stores to float where the algorithm
// keeps a value and extended precision in between. Beyond their range limits they return 0.
#pragma once

namespace cnc {

int SignBit(float v);          // 1 when the sign bit is set (negative numbers and -0)
float SinF(float x);
float CosF(float x);
float TanF(float x);
float ArcTanF(float x);        // -pi/2 .. pi/2
float ArcTan2F(float y, float x);  // angle of the vector (x, y), -pi .. pi

}  // namespace cnc
