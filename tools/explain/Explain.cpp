/*
 * Runs one request on each given engine through a recorder that keeps the steps, and gathers the
 * runs into one explanation. Each run is compared with the first by steps, lines and failure text.
 * A rounding request also gets a decimal check of the first run's result against the value as
 * written.
 */
#include "tools/explain/Explain.h"

#include "numeric/NumericFailure.h"
#include "numeric/Operations.h"
#include "numeric/Startup.h"
#include "probes/LineSink.h"
#include "probes/Sequences.h"

namespace explain {
namespace {

class CollectedLines final : public probes::LineSink {
 public:
  explicit CollectedLines(std::vector<std::string>& lines) : lines_(lines) {}
  void Clear() override { lines_.clear(); }
  void Append(const std::string& line) override { lines_.push_back(line); }

 private:
  std::vector<std::string>& lines_;
};

// A numeric failure in the switch ends the request, not the run: its text is kept beside the lines
// and steps gathered so far. Round, Trunc and Power need request.value to be set.
Run RunOn(const Request& request, numeric::X87Engine& engine) {
  Run run;
  run.engine = std::string(engine.Name());
  numeric::RecordingEngine recorder(engine);
  numeric::EstablishArithmeticContext(recorder);
  CollectedLines sink(run.lines);
  try {
    switch (request.kind) {
      case Request::Kind::Button1:
        probes::Button1Sequence(sink, recorder);
        break;
      case Request::Kind::Button2:
        probes::Button2Sequence(sink, recorder);
        break;
      case Request::Kind::Round:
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
    run.failure = failure.what();
  }
  // Back to the power-on word, which masks everything, before anything else runs.
  engine.Reset();
  // The reset went to the engine itself, not through the recorder, so it is not among these steps.
  run.steps = recorder.Recorded();
  return run;
}

}  // namespace

// Needs at least one engine, since the first run is the reference.
Explanation Explain(const Request& request, const std::vector<numeric::X87Engine*>& engines) {
  Explanation explanation{request, {}, {}, true};
  for (numeric::X87Engine* engine : engines) explanation.runs.push_back(RunOn(request, *engine));
  const Run& first = explanation.runs.front();
  for (const Run& other : explanation.runs) {
    bool same = other.steps.size() == first.steps.size() && other.lines == first.lines &&
                other.failure == first.failure;
    // Unequal step counts have already cleared same, which keeps the index within both lists.
    for (std::size_t i = 0; same && i < first.steps.size(); ++i)
      same = first.steps[i] == other.steps[i];
    explanation.enginesAgree = explanation.enginesAgree && same;
  }
  using numeric::decimal::Decimal;
  // The written decimal is preferred to the held value: "1.005" is checked as 1.005, not as the
  // slightly smaller double nearest to it.
  const std::optional<Decimal> written = request.kind != Request::Kind::Round ? std::nullopt
                                         : request.value->decimal
                                             ? request.value->decimal
                                             : Decimal::Of(request.value->held);
  if (written) {
    RoundingCheck check;
    check.written = *written;
    check.expected = check.written.RoundedTo(request.digit);
    // After a failed run there is no result, so the check carries only the written and expected
    // values.
    if (first.result) check.computed = Decimal::Of(*first.result);
    if (check.computed) {
      check.difference = check.computed->Minus(check.expected);
      check.differs = !check.difference->IsZero();
    }
    explanation.check = check;
  }
  return explanation;
}

}  // namespace explain
