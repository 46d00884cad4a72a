// The benchmark's pocket job: a 150 x 100 mm rectangular pocket (G86) and a circular one of radius
// 40 mm (G85), each 3 mm deep in three infeeds, with a 6 mm end mill. bench/gen_programs writes it
// as pocketjob.cnc; stock_job_bench runs it to record its calls to the stock.
#pragma once

namespace cnc::bench {

inline constexpr const char* kPocketJob =
    "; Taschenjob\r\nG71\r\nG90\r\nF200\r\nM06 T3\r\n"
    "G01 X100 Y80 Z2\r\nG86 X150 Y100 I0 D3 Z3\r\n"
    "G00 X230 Y80 Z2\r\nG85 R40 D3 Z3\r\n"
    "G00 X0 Y0 Z10\r\nM30\r\n";

}  // namespace cnc::bench
