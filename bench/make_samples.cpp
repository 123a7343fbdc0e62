// SPDX-License-Identifier: GPL-3.0-or-later
// make_samples garnet|spinel COUNT: writes a generated sample file to stdout.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sample_generator.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "garnet") != 0 && std::strcmp(argv[1], "spinel") != 0)) {
    std::cerr << "usage: make_samples garnet|spinel COUNT\n";
    return 2;
  }
  const auto kind = std::strcmp(argv[1], "garnet") == 0 ? ormic::bench::Assemblage::Garnet
                                                        : ormic::bench::Assemblage::Spinel;
  std::ios::sync_with_stdio(false);
  ormic::bench::WriteSampleFile(std::cout, kind, std::atoll(argv[2]));
  return 0;
}
