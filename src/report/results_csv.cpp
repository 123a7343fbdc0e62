// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/results_csv.h"

#include "report/results_table.h"
#include "numeric/number_text.h"

namespace ormic {

namespace {

void AppendNumber(std::string& row, double v) {
  AppendShortest(row, v);
}

// A field is quoted when it holds a comma, a quote, CR or LF, or starts or ends with a blank; each
// quote inside is doubled. For example, say "hi" becomes "say ""hi""", and an empty text stays an
// empty field.
void AppendField(std::string& row, std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    row.append(text);
    return;
  }
  row.push_back('"');
  for (const char c : text) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

}  // namespace

// Only a trailing, lower-case ".txt" is cut before ".csv" is added: "xeno_o.txt" gives
// "xeno_o.csv", while "run.dat" gives "run.dat.csv".
std::string CsvPathForReport(std::string_view reportPath) {
  std::string path(reportPath);
  constexpr std::string_view kTxt = ".txt";
  if (path.size() >= kTxt.size() && path.compare(path.size() - kTxt.size(), kTxt.size(), kTxt) == 0) {
    path.resize(path.size() - kTxt.size());
  }
  return path + ".csv";
}

// Column names are joined as they are, without AppendField's quoting.
std::string CsvHeader(const Assemblage& a, const ResultOptions& options) {
  std::string h;
  for (const ResultColumn& c : ResultColumns(a, options)) {
    if (!h.empty()) h += ',';
    h += c.name;
  }
  return h;
}

namespace {

// Appends the fields of a row, each after a comma but the first.
struct CsvFields {
  std::string& row;
  bool first = true;
  // The first field gets no comma, so a row of n fields has n - 1 commas.
  void Separate() {
    if (!first) row += ',';
    first = false;
  }
  void Text(std::string_view text) {
    Separate();
    AppendField(row, text);
  }
  void Number(double v) {
    Separate();
    AppendNumber(row, v);
  }
  void Bool(bool v) {
    Separate();
    row += v ? "true" : "false";
  }
  // The list becomes one field, joined by "; " like JoinedWarnings, and is quoted if the joined
  // text needs it.
  void TextList(std::span<const std::string> texts) {
    std::string joined;
    for (const std::string& t : texts) {
      if (!joined.empty()) joined += "; ";
      joined += t;
    }
    Text(joined);
  }
  // A missing value still writes its separator, so the fields after it keep their places.
  void Missing() { Separate(); }
};

}  // namespace

std::string CsvRow(const CalcState& st) {
  std::string row;
  CsvFields fields{row};
  // The default options leave warnings_list out. The P and T, uncertainty and Monte-Carlo groups
  // follow the sample's own flags.
  VisitResultRow(ExtractSampleResults(st), fields);
  return row;
}

// When the observer was built from a state, the options are read here, as the run starts. Create
// throws RunError when the file cannot be made.
void CsvResults::OnRunStart(const std::string& reportPath) {
  path_ = CsvPathForReport(reportPath);
  out_.Create(path_);
  if (state_ != nullptr) options_ = ResultOptionsFor(*state_);
  out_.Text(CsvHeader(*assemblage_, options_));
  // CRLF is written as text, because ReportWriter's LineEnd writes only LF.
  out_.Text("\r\n");
}

void CsvResults::OnSampleResults(const CalcState& st) {
  out_.Text(CsvRow(st));
  out_.Text("\r\n");
}

// Close writes what is still buffered and throws RunError if any of it could not be written.
void CsvResults::OnRunEnd() { out_.Close(); }

}  // namespace ormic
