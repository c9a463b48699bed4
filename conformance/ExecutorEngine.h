#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "conformance/ExecutorJob.h"
#include "conformance/UnitInstructionEngine.h"

namespace conformance {

// An executor (executors/: a program that only loads a state, runs an
// instruction and saves the state, on a machine or emulator of its own) as
// the engine under test. Its engine's unit first gathers every instruction
// that a reading of the tables asks of it, answering each with the state
// unchanged; Run hands them to the executor's command as one job, and from
// then on the unit answers from the results, so that a second reading of
// the same tables judges and reports them as any engine's.
//
// The unit is a plain function, so one ExecutorRun at a time stands behind
// it: the latest made.
class ExecutorRun {
 public:
  // `command` reads the job on standard input and writes the results on
  // standard output (a shell command line).
  ExecutorRun(std::string command, SaveImage image);
  ~ExecutorRun();
  ExecutorRun(const ExecutorRun&) = delete;
  ExecutorRun& operator=(const ExecutorRun&) = delete;

  const x87::X87Engine& Engine() const { return engine_; }
  std::size_t Gathered() const { return job_.size(); }
  // Throws ExecutorError: the command failed, or its results are unreadable.
  void Run();
  // The records that raised another exception than #MF or #UD, by the
  // executor's number for it (a signal, a vector).
  const std::map<int, long>& OtherExceptions() const { return others_; }

 private:
  static int Execute(x87_state* s, std::uint16_t opcode, void* memory, std::uint32_t* eflags);

  std::string command_;
  SaveImage image_;
  UnitInstructionEngine engine_;
  std::vector<ExecutorInput> job_;
  std::unordered_map<std::string, std::size_t> index_;  // by the input's job record
  std::vector<ExecutorOutput> results_;
  std::map<int, long> others_;
  bool ran_ = false;
};

}  // namespace conformance
