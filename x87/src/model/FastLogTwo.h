#pragma once

// log2 on 128-bit fixed-point numbers for the fast evaluations of fyl2x
// and fyl2xp1: two table steps, u r1 r2 = 1 + z with r1 and r2 short
// approximations of reciprocals (steps of 2^-7, then 2^-14), leave
// |z| < 2^-14.98 to the series of log2(1 + z) / z, eight terms.
#include "model/Uint128.h"

namespace x87::model {

// log2(1 + z) / z, Q126, for |z| < 2^-14.98 (z Q127): within 2^20 units
// (relative 2^-106), and another 0.4 for each unit of z's.
Uint128 FastLog2Ratio(Uint128 z);

// log2 u for u in [1/2, 3/2), given Q127 exactly: `log`, Q126, within
// 2^6 units. Where both steps take nothing (u within 2^-15 of 1), `nearOne`,
// and `ratio` is FastLog2Ratio(u - 1), for a caller that forms log2 u =
// (u - 1) ratio to keep its relative precision; otherwise |log2 u| > 2^-14.5.
struct FastLog {
  bool nearOne;
  Uint128 log;
  Uint128 ratio;
};
FastLog FastLog2(Uint128 u);

}  // namespace x87::model
