#include "conformance/TableRun.h"

#include <deque>

#include "x87/X87Series.h"

namespace conformance {

bool Filters::Accepts(const conformance::Case& c) const {
  return (ops.empty() || ops.count(c.op) != 0) &&
         (precisions.empty() || precisions.count(c.precision) != 0) &&
         (roundings.empty() || roundings.count(c.rounding) != 0);
}

TableRunner::TableRunner(std::vector<const x87::X87Engine*> engines, Filters filters,
                         long maxRecords)
    : engines_(std::move(engines)), filters_(std::move(filters)), maxRecords_(maxRecords) {
  for (const x87::X87Engine* engine : engines_)
    run_.summaries.push_back({std::string(engine->Name()), {}, {}, {}, 0});
}

bool TableRunner::Read(std::istream& in, const std::string& source) {
  std::deque<x87::X87Series> series;
  for (const x87::X87Engine* engine : engines_)
    series.emplace_back(*engine, x87::SeriesFlags::PerOperation);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::optional<conformance::Case> c;
    try {
      c = conformance::ParseCase(line);
    } catch (const conformance::CaseSyntaxError& error) {
      run_.unreadable.push_back({source, number, line, error.what()});
      continue;
    }
    if (!c || !filters_.Accepts(*c)) continue;
    ++run_.cases;
    for (std::size_t e = 0; e < engines_.size(); ++e) {
      EngineSummary& summary = run_.summaries[e];
      Cell& cell = summary.cells[{c->op, c->precision, c->rounding}];
      ++cell.cases;
      const conformance::Outcome got = conformance::Run(*c, *engines_[e]);
      if (got == c->expected) continue;
      const bool wrongResult = got.result != c->expected.result;
      ++(wrongResult ? cell.wrongResults : cell.wrongFlagsOnly);
      ++summary.mismatches;
      ++run_.mismatches;
      const x87::X87Flags missing = c->expected.flags & ~got.flags;
      const x87::X87Flags extra = got.flags & ~c->expected.flags;
      for (unsigned bit = 0; bit < 6; ++bit) {
        if ((missing.Bits() >> bit) & 1U) ++summary.missing[bit];
        if ((extra.Bits() >> bit) & 1U) ++summary.extra[bit];
      }
      if (maxRecords_ == 0 || static_cast<long>(run_.records.size()) < maxRecords_)
        run_.records.push_back(
            {source, number, line, summary.engine, c->expected, got, missing, extra});
    }
  }
  return !in.bad();
}

}  // namespace conformance
