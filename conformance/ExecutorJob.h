#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance/ZeroState.h"
#include "x87/x87.h"

namespace conformance {

// The job an executor runs and the results it writes back
// (executors/record.inc): a 16-byte header, "X87-JOB1" or "X87-RES1", the
// count of records and their size, then records of 256 bytes: the state as
// the executor's frstor and fnsave take it, the instruction's two bytes,
// EFLAGS, the outcome, the memory operand.
inline constexpr std::size_t kJobHeaderBytes = 16, kJobRecordBytes = 256;

// The save image an executor's frstor and fnsave use: 32-bit protected
// mode's 108 bytes, or real mode's 94 (16-bit operands), in which the
// environments that fldenv, fnstenv, frstor and fnsave move in memory are
// 14 and 94 bytes too.
enum class SaveImage { Protected108, Real94 };

// One instruction for an executor, as a unit is given it.
struct ExecutorInput {
  x87_state state = ZeroState();
  std::uint16_t opcode = 0;          // the 11 bits FOP holds
  std::vector<std::uint8_t> memory;  // the operand's bytes (OperandBytes)
  std::uint32_t eflags = 0;
};

// What the executor gave back for it.
struct ExecutorOutput {
  // X87_FAULT for #MF, X87_UNDEFINED for #UD, X87_UNSUPPORTED for another
  // exception.
  int result = X87_OK;
  x87_state state = ZeroState();
  std::vector<std::uint8_t> memory;
  std::uint32_t eflags = 0;
  int exception = 0;  // another exception than #MF and #UD: the executor's number for it
};

class ExecutorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record an input is in a job: also the key its result is found by.
std::string JobRecord(const ExecutorInput& input, SaveImage image);
void WriteJob(std::ostream& out, const std::vector<ExecutorInput>& job, SaveImage image);
// The results of `job`, in its order; throws ExecutorError naming what is
// wrong and where (a header, the record N) in the results.
std::vector<ExecutorOutput> ReadResults(std::istream& in, const std::vector<ExecutorInput>& job,
                                        SaveImage image);

}  // namespace conformance
