#include "conformance/ExecutorEngine.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace conformance {
namespace {

ExecutorRun* current = nullptr;

// What the model makes of an opcode, which the executor's results are
// taken as: no instruction for the unit (a transcendental, or none), which
// the executor is not asked to run, as the host's unit does not run it; an
// ordinary instruction, whose FOP is its own (the executor's addressing
// differs from the caller's); or a control instruction, which leaves FOP.
enum class Kind : std::uint8_t { Undefined, Ordinary, Control };
Kind KindOf(std::uint16_t opcode) {
  static const std::array<Kind, 2048> kinds = [] {
    std::array<Kind, 2048> all{};
    for (std::uint16_t op = 0; op < all.size(); ++op) {
      x87_state probe{};
      x87_init(&probe);
      probe.last_opcode = 0x7FF;
      std::uint8_t memory[128] = {};
      std::uint32_t eflags = 0;
      const int result = x87_execute(&probe, op, memory, &eflags);
      all[op] = result == X87_UNDEFINED ? Kind::Undefined
                : probe.last_opcode == op ? Kind::Ordinary
                                          : Kind::Control;
    }
    return all;
  }();
  return kinds[opcode & 0x7FFU];
}

std::filesystem::path TemporaryFile(const char* what) {
  std::random_device random;
  const auto tag = std::to_string(random()) + std::to_string(random());
  return std::filesystem::temp_directory_path() / ("numeric-cases-" + tag + "." + what);
}

}  // namespace

ExecutorRun::ExecutorRun(std::string command, SaveImage image)
    : command_(std::move(command)), image_(image), engine_("executor", &Execute) {
  current = this;
}

ExecutorRun::~ExecutorRun() {
  if (current == this) current = nullptr;
}

int ExecutorRun::Execute(x87_state* s, std::uint16_t opcode, void* memory, std::uint32_t* eflags) {
  ExecutorRun& run = *current;
  opcode &= 0x7FF;
  const Kind kind = KindOf(opcode);
  if (kind == Kind::Undefined) return X87_UNDEFINED;
  ExecutorInput input{*s, opcode, {}, eflags != nullptr ? *eflags : 0U};
  const auto* bytes = static_cast<std::uint8_t*>(memory);
  input.memory.assign(bytes, bytes + OperandBytes(opcode));
  const std::string key = JobRecord(input, run.image_);
  const auto found = run.index_.find(key);
  if (!run.ran_) {
    if (found == run.index_.end()) {
      run.index_.emplace(key, run.job_.size());
      run.job_.push_back(std::move(input));
    }
    return X87_OK;
  }
  if (found == run.index_.end())
    throw std::logic_error("an instruction that the first reading did not gather");
  const ExecutorOutput& out = run.results_[found->second];
  // An exception comes before the instruction, which changes nothing; what
  // the executor saved after it has been through the exception's handling
  // (a signal's delivery, whose save and restore may drop FOP; a handler's
  // own flags), no part of the unit.
  if (out.result != X87_OK) return out.result;
  *s = out.state;
  if (kind == Kind::Ordinary) s->last_opcode = opcode;
  if (!out.memory.empty()) std::memcpy(memory, out.memory.data(), out.memory.size());
  if (eflags != nullptr) *eflags = (*eflags & ~0x8D5U) | out.eflags;
  return X87_OK;
}

void ExecutorRun::Run() {
  ran_ = true;
  if (job_.empty()) return;
  const std::filesystem::path job = TemporaryFile("job"), results = TemporaryFile("results");
  struct Removed {
    const std::filesystem::path& a;
    const std::filesystem::path& b;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove(a, ignored);
      std::filesystem::remove(b, ignored);
    }
  } removed{job, results};
  {
    std::ofstream out(job, std::ios::binary);
    WriteJob(out, job_, image_);
    if (!out.flush()) throw ExecutorError("cannot write the job to " + job.string());
  }
  const std::string line = command_ + " < \"" + job.string() + "\" > \"" + results.string() + "\"";
  if (const int status = std::system(line.c_str()); status != 0)
    throw ExecutorError("the executor's command failed (status " + std::to_string(status) +
                        "): " + command_);
  std::ifstream in(results, std::ios::binary);
  if (!in) throw ExecutorError("the executor wrote no results: " + command_);
  results_ = ReadResults(in, job_, image_);
  for (const ExecutorOutput& out : results_)
    if (out.exception != 0) ++others_[out.exception];
}

}  // namespace conformance
