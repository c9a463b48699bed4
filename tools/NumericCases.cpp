// numeric-cases [FILE]: runs every case of a case table (FILE, or standard
// input) on every engine this build has; reports each mismatch and each line
// it cannot read, prints a closing count, and fails if there was either.
// Exit status: 0 all agree, 1 a mismatch or an unreadable line, 2 a usage
// error or input or output that cannot be read or written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "numeric/Engines.h"
#include "numeric/cases/Case.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: numeric-cases [FILE]\n";
    return 2;
  }
  std::ifstream file;
  if (argc == 2) {
    std::error_code error;
    if (std::filesystem::is_directory(argv[1], error)) {
      std::cerr << "numeric-cases: cannot read " << argv[1] << ": it is a directory\n";
      return 2;
    }
    file.open(argv[1]);
    if (!file) {
      std::cerr << "numeric-cases: cannot read " << argv[1] << "\n";
      return 2;
    }
  }
  std::istream& in = argc == 2 ? file : std::cin;
  const std::string source = argc == 2 ? argv[1] : "standard input";

  const auto engines = numeric::AvailableEngines();

  long cases = 0, mismatches = 0, unreadable = 0, number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::optional<numeric::cases::Case> c;
    try {
      c = numeric::cases::ParseCase(line);
    } catch (const numeric::cases::CaseSyntaxError& error) {
      std::cout << source << " line " << number << ": " << error.what() << "\n  " << line << "\n";
      ++unreadable;
      continue;
    }
    if (!c) continue;
    ++cases;
    for (const numeric::X87Engine* engine : engines) {
      const numeric::cases::Outcome got = numeric::cases::Run(*c, *engine);
      if (got == c->expected) continue;
      ++mismatches;
      std::cout << source << " line " << number << ": " << line << "\n  " << engine->Name()
                << " gives " << got.result << ' ' << got.flags.Letters() << "\n";
    }
  }
  // A read error ends the lines early: what was read is no verdict on the table.
  if (argc == 2 ? file.bad() : std::ferror(stdin) != 0) {
    std::cerr << "numeric-cases: cannot read " << source << "\n";
    return 2;
  }
  std::cout << cases << " cases on " << engines.size() << " engine(s): " << mismatches
            << " mismatch(es), " << unreadable << " unreadable line(s)\n";
  if (!std::cout.flush()) {
    std::cerr << "numeric-cases: cannot write the report\n";
    return 2;
  }
  return mismatches == 0 && unreadable == 0 ? 0 : 1;
}
