// SPDX-License-Identifier: GPL-3.0-or-later
// make_samples garnet|spinel COUNT [tricky]: writes a generated sample file
// to stdout; "tricky" writes edge values instead of realistic analyses.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sample_generator.h"

int main(int argc, char** argv) {
  const bool tricky = argc == 4 && std::strcmp(argv[3], "tricky") == 0;
  if ((argc != 3 && !tricky) ||
      (std::strcmp(argv[1], "garnet") != 0 && std::strcmp(argv[1], "spinel") != 0)) {
    std::cerr << "usage: make_samples garnet|spinel COUNT [tricky]\n";
    return 2;
  }
  const auto kind = std::strcmp(argv[1], "garnet") == 0 ? ormic::bench::Assemblage::Garnet
                                                        : ormic::bench::Assemblage::Spinel;
  std::ios::sync_with_stdio(false);
  if (tricky) {
    ormic::bench::WriteTrickySampleFile(std::cout, kind, std::atoll(argv[2]));
  } else {
    ormic::bench::WriteSampleFile(std::cout, kind, std::atoll(argv[2]));
  }
  return 0;
}
