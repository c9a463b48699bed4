/*
 * Runs one request on each engine through a recorder, then compares the runs and, for a rounding,
 * checks the result against exact decimal arithmetic. RunOn gathers the steps, lines, result or
 * failure of one engine; Explain takes the first run as the reference for agreement and as the
 * source of the computed value.
 */
#include "explain/Explain.h"

#include "numeric/NumericFailure.h"
#include "numeric/Operations.h"
#include "numeric/Startup.h"
#include "probes/LineSink.h"
#include "probes/Sequences.h"

namespace explain {
namespace {

// The lines a sequence appends, each with the store whose integer it shows:
// the last integer store since the line before, if any.
class CollectedLines final : public probes::LineSink {
 public:
  CollectedLines(Run& run, const explain::RecordingEngine& recorder)
      : run_(run), recorder_(recorder) {}
  // Moving seen_ to the end keeps stores made before the clear from being credited to a later
  // line.
  void Clear() override {
    run_.lines.clear();
    run_.lineSteps.clear();
    seen_ = recorder_.Recorded().size();
  }
  void Append(const std::string& line) override {
    const std::vector<explain::EngineStep>& steps = recorder_.Recorded();
    // Step numbers count from 1, so 0 can mean no store. If seen_ is 3 and the stores are at
    // indexes 4 and 5, the line gets 6.
    std::size_t source = 0;
    for (std::size_t i = seen_; i < steps.size(); ++i)
      if (steps[i].op == conformance::Op::Fist) source = i + 1;
    seen_ = steps.size();
    run_.lines.push_back(line);
    run_.lineSteps.push_back(source);
  }

 private:
  Run& run_;
  const explain::RecordingEngine& recorder_;
  std::size_t seen_ = 0;
};

// Without a computed value, differs stays false and the difference is unset, so false alone does
// not show a match.
ExactRounding RoundedExactly(const explain::decimal::Decimal& value, int digit,
                             const std::optional<explain::decimal::Decimal>& computed) {
  ExactRounding rounding{value, value.RoundedTo(digit), false, std::nullopt};
  if (computed) {
    rounding.difference = computed->Minus(rounding.expected);
    rounding.differs = !rounding.difference->IsZero();
  }
  return rounding;
}

Run RunOn(const Request& request, x87::X87Engine& engine) {
  Run run;
  run.engine = std::string(engine.Name());
  explain::RecordingEngine recorder(engine);
  numeric::EstablishArithmeticContext(recorder);
  CollectedLines sink(run, recorder);
  try {
    switch (request.kind) {
      case Request::Kind::Button1:
        probes::Button1Sequence(sink, recorder);
        break;
      case Request::Kind::Button2:
        probes::Button2Sequence(sink, recorder);
        break;
      case Request::Kind::Round:
        // Round, Trunc and Power read request.value unchecked, so it must be set; the digit must
        // fit in int8_t.
        run.result = numeric::RoundToDecimal(request.value->held,
                                             static_cast<std::int8_t>(request.digit), recorder);
        break;
      case Request::Kind::Trunc:
        run.integer = numeric::TruncateToInt64(request.value->held, recorder);
        break;
      case Request::Kind::Power:
        run.result = numeric::IntegerPower(request.value->held, request.exponent, recorder);
        break;
    }
  } catch (const numeric::NumericFailure& failure) {
    // A failure is part of the run: the lines and steps collected before it are kept.
    run.failure = failure.what();
  }
  // Back to the power-on word, which masks everything, before anything else runs.
  engine.Reset();
  run.steps = recorder.Recorded();
  return run;
}

}  // namespace

Explanation Explain(const Request& request, const std::vector<x87::X87Engine*>& engines) {
  Explanation explanation{request, {}, {}, true};
  for (x87::X87Engine* engine : engines) explanation.runs.push_back(RunOn(request, *engine));
  // At least one engine is required, since front() on an empty list is undefined.
  const Run& first = explanation.runs.front();
  for (const Run& other : explanation.runs) {
    // Equal step counts are established first, so the loop can index both lists.
    bool same = other.steps.size() == first.steps.size() && other.lines == first.lines &&
                other.failure == first.failure;
    for (std::size_t i = 0; same && i < first.steps.size(); ++i)
      same = first.steps[i] == other.steps[i];
    explanation.enginesAgree = explanation.enginesAgree && same;
  }
  using explain::decimal::Decimal;
  // The decimal as written takes precedence; otherwise the held value's exact expansion serves.
  const std::optional<Decimal> written = request.kind != Request::Kind::Round ? std::nullopt
                                         : request.value->decimal
                                             ? request.value->decimal
                                             : Decimal::Of(request.value->held);
  if (written) {
    const std::optional<Decimal> computed =
        first.result ? Decimal::Of(*first.result) : std::nullopt;
    RoundingCheck check{RoundedExactly(*written, request.digit, computed), std::nullopt, computed};
    // A second check is made only when holding the value changed it: 0.5 is exact in binary, 0.1
    // is not.
    if (const auto held = Decimal::Of(request.value->held); held && !(*held == *written))
      check.held = RoundedExactly(*held, request.digit, computed);
    explanation.check = check;
  }
  return explanation;
}

}  // namespace explain
