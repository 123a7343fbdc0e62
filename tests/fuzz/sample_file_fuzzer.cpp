// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a sample file to the pipeline of each program under
// both methods. A run may end with a RunError; anything else (a crash, an
// out-of-bounds access, undefined behaviour, another exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assemblages/assemblages.h"
#include "run/run_error.h"
#include "input/sample_reader.h"
#include "state/calc_state.h"
#include "oxybar/pipeline.h"
#include "report/report_writer.h"

namespace {

void RunOnce(const ormic::Assemblage* program, bool oldMethod, const std::string& text) {
  ormic::CalcState st(*program);
  st.useOldMethod = oldMethod;
  ormic::SampleReader in;
  in.OpenText(text, "fuzz.txt");
  ormic::ReportWriter out;
  out.CreateInMemory();
  if (program == &ormic::kBrenmarAssemblage) out.LineEnd();
  try {
    ormic::RunPipeline(st, in, out);
  } catch (const ormic::RunError&) {
    // A failed run is an expected outcome of bad input.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const ormic::Assemblage* program : {&ormic::kVantorAssemblage, &ormic::kBrenmarAssemblage}) {
    RunOnce(program, false, text);
    RunOnce(program, true, text);
  }
  return 0;
}
