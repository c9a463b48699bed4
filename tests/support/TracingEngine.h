#pragma once

#include <string>
#include <vector>

#include "numeric/X87Engine.h"

namespace testing_support {

// One step an operation asked of the engine, with the result it got back.
struct Step {
  std::string op;
  numeric::Extended80 a;
  numeric::Extended80 b;
  numeric::Extended80 result;
  friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step);

// Passes every call through to another engine and writes down each
// arithmetic step, so that tests can check the intermediate roundings.
class TracingEngine final : public numeric::X87Engine {
 public:
  explicit TracingEngine(numeric::X87Engine& inner) : inner_(inner) {}

  const std::vector<Step>& Steps() const { return steps_; }

  std::string_view Name() const override { return inner_.Name(); }
  void Reset() override { inner_.Reset(); }
  numeric::ControlWord CurrentControlWord() const override { return inner_.CurrentControlWord(); }
  void LoadControlWord(numeric::ControlWord word) override { inner_.LoadControlWord(word); }

  numeric::ExtendedResult LoadInt32(std::int32_t n, numeric::ControlWord word) const override;
  numeric::ExtendedResult LoadDouble(std::uint64_t bits, numeric::ControlWord word) const override;
  numeric::ExtendedResult Add(numeric::Extended80 a, numeric::Extended80 b,
                              numeric::ControlWord word) const override;
  numeric::ExtendedResult Subtract(numeric::Extended80 a, numeric::Extended80 b,
                                   numeric::ControlWord word) const override;
  numeric::ExtendedResult Multiply(numeric::Extended80 a, numeric::Extended80 b,
                                   numeric::ControlWord word) const override;
  numeric::ExtendedResult Divide(numeric::Extended80 a, numeric::Extended80 b,
                                 numeric::ControlWord word) const override;
  numeric::ComparisonResult Compare(numeric::Extended80 a, numeric::Extended80 b,
                                    numeric::ControlWord word) const override;
  numeric::ExtendedResult RoundToIntegral(numeric::Extended80 x,
                                          numeric::ControlWord word) const override;
  numeric::Int64Result StoreInt64(numeric::Extended80 x, numeric::ControlWord word) const override;

 private:
  numeric::ExtendedResult Record(std::string op, numeric::Extended80 a, numeric::Extended80 b,
                                 numeric::ExtendedResult result) const;

  numeric::X87Engine& inner_;
  mutable std::vector<Step> steps_;
};

}  // namespace testing_support
