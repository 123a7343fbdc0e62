// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/table_rows.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace ormic {

std::string ColumnLetters(std::uint32_t column) {
  std::string letters;
  std::uint64_t n = static_cast<std::uint64_t>(column) + 1;
  while (n > 0) {
    const std::uint64_t r = (n - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + r));
    n = (n - 1) / 26;
  }
  return letters;
}

namespace {

// Blanks around a cell: ASCII white space and the no-break space (U+00A0),
// which spreadsheets pasted from the web are full of.
std::string_view Trimmed(std::string_view s) {
  for (;;) {
    if (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') {
      s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '\xc2' && s[1] == '\xa0') {
      s.remove_prefix(2);
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && s[s.size() - 2] == '\xc2' && s.back() == '\xa0') {
      s.remove_suffix(2);
    } else {
      break;
    }
  }
  return s;
}

std::string Folded(std::string_view s) {
  std::string out(Trimmed(s));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// What a header cell names.
enum class Column {
  None,
  Sample,
  PressureKbar,
  PressureGpa,
  TemperatureC,
  TemperatureK,
  Phase,
  Oxide,  // with an oxide index 1-11
  Nio,    // NiO, read for P and T from the analyses only
};

struct HeaderName {
  const char* folded;
  Column column;
  int oxide;
  bool unit;  // the header names its unit ("P (kbar)"), which a units row may not
};

constexpr HeaderName kHeaderNames[] = {
    {"sample", Column::Sample, 0, false},
    {"sample name", Column::Sample, 0, false},
    {"name", Column::Sample, 0, false},
    {"label", Column::Sample, 0, false},
    {"p", Column::PressureKbar, 0, false},
    {"p (kbar)", Column::PressureKbar, 0, true},
    {"p_kbar", Column::PressureKbar, 0, true},
    {"p [kbar]", Column::PressureKbar, 0, true},
    {"pressure", Column::PressureKbar, 0, false},
    {"pressure (kbar)", Column::PressureKbar, 0, true},
    {"pressure_kbar", Column::PressureKbar, 0, true},
    {"p (gpa)", Column::PressureGpa, 0, true},
    {"p_gpa", Column::PressureGpa, 0, true},
    {"p [gpa]", Column::PressureGpa, 0, true},
    {"pressure (gpa)", Column::PressureGpa, 0, true},
    {"pressure_gpa", Column::PressureGpa, 0, true},
    {"t", Column::TemperatureC, 0, false},
    {"t (c)", Column::TemperatureC, 0, true},
    {"t (\xc2\xb0" "c)", Column::TemperatureC, 0, true},
    {"t_c", Column::TemperatureC, 0, true},
    {"t [c]", Column::TemperatureC, 0, true},
    {"t [\xc2\xb0" "c]", Column::TemperatureC, 0, true},
    {"temperature", Column::TemperatureC, 0, false},
    {"temperature (c)", Column::TemperatureC, 0, true},
    {"temperature (\xc2\xb0" "c)", Column::TemperatureC, 0, true},
    {"temperature_c", Column::TemperatureC, 0, true},
    {"t (k)", Column::TemperatureK, 0, true},
    {"t_k", Column::TemperatureK, 0, true},
    {"t [k]", Column::TemperatureK, 0, true},
    {"temperature (k)", Column::TemperatureK, 0, true},
    {"temperature_k", Column::TemperatureK, 0, true},
    {"phase", Column::Phase, 0, false},
    {"mineral", Column::Phase, 0, false},
    {"sio2", Column::Oxide, 1, false},
    {"tio2", Column::Oxide, 2, false},
    {"al2o3", Column::Oxide, 3, false},
    {"cr2o3", Column::Oxide, 4, false},
    {"fe2o3", Column::Oxide, 5, false},
    {"feo", Column::Oxide, 6, false},
    {"feot", Column::Oxide, 6, false},
    {"feo*", Column::Oxide, 6, false},
    {"feo(t)", Column::Oxide, 6, false},
    {"feo total", Column::Oxide, 6, false},
    {"mno", Column::Oxide, 7, false},
    {"mgo", Column::Oxide, 8, false},
    {"cao", Column::Oxide, 9, false},
    {"na2o", Column::Oxide, 10, false},
    {"k2o", Column::Oxide, 11, false},
    {"nio", Column::Nio, 0, false},
};

const HeaderName* NameOfFolded(std::string_view folded) {
  for (const HeaderName& h : kHeaderNames) {
    if (folded == h.folded) return &h;
  }
  return nullptr;
}

const HeaderName* NameOfHeader(std::string_view text) { return NameOfFolded(Folded(text)); }

// The spellings of the minerals in tables: phase cells and the tags of the
// wide layout's oxide columns.
struct MineralName {
  const char* folded;
  const char* phase;    // the programs' phase name
  const char* mineral;  // for messages
};

constexpr MineralName kMineralNames[] = {
    {"g", "g", "garnet"},          {"grt", "g", "garnet"},
    {"gt", "g", "garnet"},         {"gar", "g", "garnet"},
    {"gnt", "g", "garnet"},        {"garnet", "g", "garnet"},
    {"opx", "opx", "orthopyroxene"}, {"orthopyroxene", "opx", "orthopyroxene"},
    {"ol", "ol", "olivine"},       {"olivine", "ol", "olivine"},
    {"cpx", "cpx", "clinopyroxene"}, {"clinopyroxene", "cpx", "clinopyroxene"},
    {"sp", "sp", "spinel"},        {"spl", "sp", "spinel"},
    {"spinel", "sp", "spinel"},
};

const MineralName* MineralOfFolded(std::string_view folded) {
  for (const MineralName& m : kMineralNames) {
    if (folded == m.folded) return &m;
  }
  return nullptr;
}

bool IsTagSeparator(char c) {
  return c == ' ' || c == '_' || c == '-' || c == '.' || c == ':' || c == '/';
}

// An oxide column of the wide layout: an oxide's header with a mineral before
// or after it, with or without a separator ("GT_SiO2", "Grt SiO2", "OLSiO2",
// "SiO2_opx", "SiO2 (cpx)", "SiO2 [Spl]").
struct TaggedOxide {
  const MineralName* mineral = nullptr;
  int oxide = 0;
};

std::optional<TaggedOxide> TaggedOxideOf(std::string_view text) {
  const std::string folded = Folded(text);
  const std::string_view f = folded;
  for (const HeaderName& h : kHeaderNames) {
    if (h.column != Column::Oxide && h.column != Column::Nio) continue;
    const std::string_view oxide = h.folded;
    if (f.size() <= oxide.size()) continue;
    if (f.substr(0, oxide.size()) == oxide) {
      std::string_view rest = f.substr(oxide.size());
      while (!rest.empty() && IsTagSeparator(rest.front())) rest.remove_prefix(1);
      if (rest.size() >= 2 && ((rest.front() == '(' && rest.back() == ')') ||
                               (rest.front() == '[' && rest.back() == ']'))) {
        rest = Trimmed(rest.substr(1, rest.size() - 2));
      }
      if (const MineralName* m = MineralOfFolded(rest)) return TaggedOxide{m, h.oxide};
    }
    if (f.substr(f.size() - oxide.size()) == oxide) {
      std::string_view rest = f.substr(0, f.size() - oxide.size());
      while (!rest.empty() && IsTagSeparator(rest.back())) rest.remove_suffix(1);
      if (const MineralName* m = MineralOfFolded(rest)) return TaggedOxide{m, h.oxide};
    }
  }
  return std::nullopt;
}

// Units, in a header or in a units row under it.
enum class Unit { Kbar, Gpa, Celsius, Kelvin, WtPercent, Ppm, Other };

struct UnitName {
  const char* folded;
  Unit unit;
};

constexpr UnitName kUnitNames[] = {
    {"kbar", Unit::Kbar},         {"kb", Unit::Kbar},
    {"gpa", Unit::Gpa},
    {"c", Unit::Celsius},         {"\xc2\xb0" "c", Unit::Celsius},
    {"\xc2\xba" "c", Unit::Celsius}, {"\xe2\x84\x83", Unit::Celsius},
    {"deg c", Unit::Celsius},     {"degc", Unit::Celsius},
    {"deg. c", Unit::Celsius},    {"celsius", Unit::Celsius},
    {"k", Unit::Kelvin},          {"kelvin", Unit::Kelvin},
    {"wt%", Unit::WtPercent},     {"wt.%", Unit::WtPercent},
    {"wt %", Unit::WtPercent},    {"wt. %", Unit::WtPercent},
    {"%", Unit::WtPercent},       {"wt", Unit::WtPercent},
    {"wt.", Unit::WtPercent},     {"mass%", Unit::WtPercent},
    {"mass %", Unit::WtPercent},
    // Units of columns the programs do not read (NiO in ppm, formulae).
    {"ppm", Unit::Ppm},         {"ppb", Unit::Other},
    {"mol%", Unit::Other},        {"mol %", Unit::Other},
    {"apfu", Unit::Other},        {"a.p.f.u.", Unit::Other},
    {"mpa", Unit::Other},         {"bar", Unit::Other},
    {"f", Unit::Other},           {"\xc2\xb0" "f", Unit::Other},
};

// The unit a cell of a units row names, in parentheses or brackets or not.
std::optional<Unit> UnitOfCell(std::string_view text) {
  std::string folded = Folded(text);
  if (folded.size() >= 2 && ((folded.front() == '(' && folded.back() == ')') ||
                             (folded.front() == '[' && folded.back() == ']'))) {
    folded = Folded(folded.substr(1, folded.size() - 2));
  }
  for (const UnitName& u : kUnitNames) {
    if (folded == u.folded) return u.unit;
  }
  return std::nullopt;
}

// A column of the standard deviations of temperature or of pressure. Its
// header: a sigma word and the quantity (T, Temperature, P or Pressure),
// without regard to case, underscores for blanks. Before the quantity "sigma",
// "σ", "±", "+/-", "err", "1σ", "1 sigma" for 1 sigma and "2σ", "2 sigma",
// "2s" for 2 sigma ("sigma T", "σT", "+/-P", "2s T"); after it "err", "error",
// "sigma", "σ" for 1 sigma ("T err", "temperature_sigma"). The header may end
// with the unit, in parentheses or brackets or as a word of its own
// ("sigma T (K)", "2σ P [GPa]", "temperature_sigma_C", "pressure_sigma_kbar").
struct SigmaHeader {
  bool pressure = false;     // otherwise temperature
  int sigmas = 1;            // the sigmas a value spans: 1 or 2
  std::optional<Unit> unit;  // the unit the header names
};

struct SigmaWord {
  const char* folded;
  int sigmas;
  bool joined;  // may touch the quantity ("σT", "sigmaT"; not "2sT")
};

constexpr SigmaWord kSigmaPrefixes[] = {
    {"sigma", 1, true},          {"\xcf\x83", 1, true},        {"\xc2\xb1", 1, true},
    {"+/-", 1, true},            {"err", 1, false},            {"error", 1, false},
    {"1\xcf\x83", 1, true},      {"1 \xcf\x83", 1, true},      {"1 sigma", 1, true},
    {"1sigma", 1, true},         {"2\xcf\x83", 2, true},       {"2 \xcf\x83", 2, true},
    {"2 sigma", 2, true},        {"2sigma", 2, true},          {"2s", 2, false},
};

constexpr const char* kSigmaSuffixes[] = {"err", "error", "sigma", "\xcf\x83"};

// Whether a text is the name of pressure (true) or temperature (false).
std::optional<bool> SigmaQuantityOf(std::string_view text) {
  if (text == "t" || text == "temperature") return false;
  if (text == "p" || text == "pressure") return true;
  return std::nullopt;
}

// A header without its unit: a sigma word and the quantity.
std::optional<SigmaHeader> SigmaNameOf(std::string_view text) {
  for (const SigmaWord& word : kSigmaPrefixes) {
    const std::string_view w = word.folded;
    if (text.substr(0, w.size()) != w) continue;
    std::string_view rest = text.substr(w.size());
    if (!rest.empty() && rest.front() == ' ') {
      rest.remove_prefix(1);
    } else if (!word.joined) {
      continue;
    }
    if (const std::optional<bool> pressure = SigmaQuantityOf(rest)) {
      return SigmaHeader{*pressure, word.sigmas, std::nullopt};
    }
  }
  for (const std::string_view w : kSigmaSuffixes) {
    if (text.size() <= w.size() + 1 || text.substr(text.size() - w.size()) != w ||
        text[text.size() - w.size() - 1] != ' ') {
      continue;
    }
    if (const std::optional<bool> pressure =
            SigmaQuantityOf(text.substr(0, text.size() - w.size() - 1))) {
      return SigmaHeader{*pressure, 1, std::nullopt};
    }
  }
  return std::nullopt;
}

std::optional<SigmaHeader> SigmaHeaderOf(std::string_view header) {
  // Folded, underscores as blanks, one blank between words.
  std::string f;
  for (char c : Folded(header)) {
    if (c == '_') c = ' ';
    if (c == ' ' && (f.empty() || f.back() == ' ')) continue;
    f += c;
  }
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (std::optional<SigmaHeader> sigma = SigmaNameOf(f)) return sigma;
  // The unit: in parentheses or brackets, or the last word.
  std::size_t unitStart = std::string::npos;
  if (!f.empty() && (f.back() == ')' || f.back() == ']')) {
    unitStart = f.rfind(f.back() == ')' ? '(' : '[');
  } else if (const std::size_t blank = f.rfind(' '); blank != std::string::npos) {
    unitStart = blank + 1;
  }
  if (unitStart == std::string::npos || unitStart == 0) return std::nullopt;
  const std::optional<Unit> unit = UnitOfCell(std::string_view(f).substr(unitStart));
  std::optional<SigmaHeader> sigma = SigmaNameOf(Trimmed(std::string_view(f).substr(0, unitStart)));
  if (!unit || !sigma) return std::nullopt;
  const bool fits = sigma->pressure ? *unit == Unit::Kbar || *unit == Unit::Gpa
                                    : *unit == Unit::Celsius || *unit == Unit::Kelvin;
  if (!fits) return std::nullopt;
  sigma->unit = unit;
  return sigma;
}

// Fields a message names: sample, pressure, temperature, phase, 11 oxides.
constexpr int kFieldCount = 4 + kOxideCount;
constexpr int kSampleField = 0;
constexpr int kPressureField = 1;
constexpr int kTemperatureField = 2;
constexpr int kPhaseField = 3;

int FieldOf(const HeaderName& h) {
  switch (h.column) {
    case Column::Sample: return kSampleField;
    case Column::PressureKbar:
    case Column::PressureGpa: return kPressureField;
    case Column::TemperatureC:
    case Column::TemperatureK: return kTemperatureField;
    case Column::Phase: return kPhaseField;
    case Column::Oxide: return kPhaseField + h.oxide;
    case Column::Nio:
    case Column::None: break;
  }
  return -1;
}

const char* FieldWord(int field) {
  switch (field) {
    case kSampleField: return "sample";
    case kPressureField: return "pressure";
    case kTemperatureField: return "temperature";
    case kPhaseField: return "phase";
    default:
      if (field > kPhaseField && field <= kPhaseField + kOxideCount) {
        return kOxideLabels[static_cast<std::size_t>(field - kPhaseField - 1)];
      }
      return "";
  }
}

enum class Layout { None, Long, Wide };

// Long: a sample, a phase and a SiO2 column. Wide: a sample column, no phase
// column and a mineral's SiO2 column.
Layout LayoutOfRow(const TableRowCells& row) {
  bool sample = false;
  bool phase = false;
  bool silica = false;
  bool taggedSilica = false;
  for (const TableCell& cell : row.cells) {
    if (cell.number) continue;
    if (const HeaderName* h = NameOfHeader(cell.text)) {
      sample = sample || h->column == Column::Sample;
      phase = phase || h->column == Column::Phase;
      silica = silica || (h->column == Column::Oxide && h->oxide == 1);
    } else if (const std::optional<TaggedOxide> t = TaggedOxideOf(cell.text)) {
      taggedSilica = taggedSilica || t->oxide == 1;
    }
  }
  if (sample && phase && silica) return Layout::Long;
  if (sample && !phase && taggedSilica) return Layout::Wide;
  return Layout::None;
}

bool IsHeaderRow(const TableRowCells& row) { return LayoutOfRow(row) != Layout::None; }

bool SimpleSheetName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.';
  });
}

// "Sheet1", or 'Garnet data' as a spreadsheet quotes a name with blanks.
std::string SheetReference(const std::string& name) {
  if (SimpleSheetName(name)) return name;
  std::string s = "'";
  for (char c : name) {
    s += c;
    if (c == '\'') s += '\'';
  }
  s += '\'';
  return s;
}

// Names cells in messages and throws.
class Namer {
 public:
  Namer(CellNaming naming, const std::string& sheet, const std::vector<std::string>& headers,
        const std::vector<std::string>& rowLabels)
      : naming_(naming), sheet_(sheet), headers_(headers), rowLabels_(rowLabels) {}

  [[noreturn]] void CellError(std::uint64_t row, std::int64_t column,
                              const std::string& cause) const {
    throw TableError(RunError::Kind::TableContent, LineOf(row), CellText(row, column) + cause);
  }

  [[noreturn]] void RowError(std::uint64_t row, const std::string& cause) const {
    throw TableError(RunError::Kind::TableContent, LineOf(row), RowText(row) + cause);
  }

  // What precedes a message about a cell: "FeO: " (the CSV line is the
  // error's), "Sheet1!F7: ", "row 4, column FeO: ".
  std::string CellText(std::uint64_t row, std::int64_t column) const {
    switch (naming_) {
      case CellNaming::Csv: {
        std::string header = Header(column);
        if (header.empty()) header = "column " + std::to_string(column + 1);
        return header + ": ";
      }
      case CellNaming::Frame:
        return RowName(row) + ", column " + Header(column) + ": ";
      case CellNaming::Spreadsheet:
        break;
    }
    return SheetReference(sheet_) + "!" + ColumnLetters(static_cast<std::uint32_t>(column)) +
           std::to_string(row) + ": ";
  }

  // What precedes a message about a row: "" (the CSV line is the error's),
  // "Sheet1 row 2: ", "row 4: " (nothing for a frame's column names).
  std::string RowText(std::uint64_t row) const {
    switch (naming_) {
      case CellNaming::Csv: return "";
      case CellNaming::Frame: return row == 0 ? "" : RowName(row) + ": ";
      case CellNaming::Spreadsheet: break;
    }
    return SheetReference(sheet_) + " row " + std::to_string(row) + ": ";
  }

  // A row in a list of rows: "line 12", "Sheet1 row 12", "row 4".
  std::string RowReference(std::uint64_t row) const {
    switch (naming_) {
      case CellNaming::Csv: return "line " + std::to_string(row);
      case CellNaming::Frame: return RowName(row);
      case CellNaming::Spreadsheet: break;
    }
    return SheetReference(sheet_) + " row " + std::to_string(row);
  }

  // How a message names a column of the header row.
  std::string ColumnName(std::int64_t column) const {
    const std::string header = Header(column);
    switch (naming_) {
      case CellNaming::Csv: return "column " + std::to_string(column + 1) + " (" + header + ")";
      case CellNaming::Frame: return header;
      case CellNaming::Spreadsheet: break;
    }
    return ColumnLetters(static_cast<std::uint32_t>(column)) + " (" + header + ")";
  }

 private:
  int LineOf(std::uint64_t row) const {
    if (naming_ != CellNaming::Csv) return 0;
    return row > static_cast<std::uint64_t>(INT32_MAX) ? 0 : static_cast<int>(row);
  }

  std::string Header(std::int64_t column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= headers_.size()) return {};
    return std::string(Trimmed(headers_[static_cast<std::size_t>(column)]));
  }

  // A data frame's row: "row 4", or the label its index gives it.
  std::string RowName(std::uint64_t row) const {
    if (row < rowLabels_.size()) return "row " + rowLabels_[static_cast<std::size_t>(row)];
    return "row " + std::to_string(row - 1);
  }

  CellNaming naming_;
  const std::string& sheet_;
  const std::vector<std::string>& headers_;
  const std::vector<std::string>& rowLabels_;
};

enum class NumberRead { Ok, Invalid, OutOfRange };

// A decimal number in the usual notation: optional sign, digits with an
// optional decimal point (or comma), optional exponent.
NumberRead ReadDecimal(std::string_view s, bool decimalComma, double& value) {
  std::string text;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') text += '-';
    ++i;
  }
  bool digits = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      text += c;
    } else if ((c == '.' || (c == ',' && decimalComma)) && !point) {
      point = true;
      text += '.';
    } else {
      break;
    }
  }
  if (!digits) return NumberRead::Invalid;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    text += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
    bool expDigits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      expDigits = true;
      text += s[i];
    }
    if (!expDigits) return NumberRead::Invalid;
  }
  if (i != s.size()) return NumberRead::Invalid;
  double read = 0;
  if (!ParseDouble(text.data(), text.data() + text.size(), read)) return NumberRead::Invalid;
  // Beyond the largest double, or a number other than zero below the
  // smallest one.
  const std::string_view mantissa = std::string_view(text).substr(0, text.find('e'));
  if (!std::isfinite(read) ||
      (read == 0 && mantissa.find_first_of("123456789") != std::string_view::npos)) {
    return NumberRead::OutOfRange;
  }
  value = read;
  return NumberRead::Ok;
}

bool IsBelowDetection(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.front() == '<') return true;
  const std::string folded = Folded(trimmed);
  return folded == "n.d." || folded == "nd" || folded == "b.d.l." || folded == "bdl" ||
         folded == "-";
}

// Digits after the decimal point of a number's text; -1 with an exponent.
int DecimalsOf(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return -1;
  const std::size_t point = text.find_first_of(".,");
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// Decimals of a converted value: those of the text plus `shift`, at least
// `least`; -1 (no rounding) for a text with an exponent.
int ConvertedDecimals(std::string_view text, int shift, int least) {
  const int d = DecimalsOf(text);
  if (d < 0) return -1;
  return std::max(d + shift, least);
}

// The value rounded to a number of decimals, so that a unit conversion of a
// decimal text gives the decimal the user means: 3.52 GPa is 35.2 kbar, not
// 35.199999999999996, and 1318.15 K is 1045 deg C.
double RoundedTo(double value, int decimals) {
  if (decimals < 0) return value;
  const std::string printed = FixedText(value, decimals);
  if (printed.size() > 512) return value;
  double rounded = value;
  return ParseDouble(printed.data(), printed.data() + printed.size(), rounded) ? rounded : value;
}

const TableCell* CellAt(const TableRowCells& row, std::int64_t column) {
  if (column < 0) return nullptr;
  const auto it = std::lower_bound(
      row.cells.begin(), row.cells.end(), column,
      [](const TableCell& c, std::int64_t col) { return static_cast<std::int64_t>(c.column) < col; });
  if (it == row.cells.end() || static_cast<std::int64_t>(it->column) != column) return nullptr;
  return &*it;
}

}  // namespace

const char* const kHeaderRowWords =
    "a row with a sample, a phase and a SiO2 column, or with a sample column and a SiO2 "
    "column of each mineral such as GT_SiO2";

std::string TablePhaseName(std::string_view cell) {
  if (const MineralName* m = MineralOfFolded(Folded(cell))) return m->phase;
  return std::string(cell);
}

std::string_view MineralOfPhaseName(std::string_view name) {
  if (const MineralName* m = MineralOfFolded(Folded(name))) return m->mineral;
  return {};
}

bool HasHeaderRow(const TableSheet& sheet) {
  return std::any_of(sheet.rows.begin(), sheet.rows.end(), IsHeaderRow);
}

namespace {

// The header row read: the columns of every field and the units of the
// conditions.
struct HeaderColumns {
  std::int64_t sample = -1;
  std::int64_t pressure = -1;
  std::int64_t temperature = -1;
  bool gigapascal = false;
  bool kelvin = false;
  bool pressureUnitNamed = false;     // by the header: a units row must agree
  bool temperatureUnitNamed = false;
  // The standard deviations of P and T.
  struct Sigma {
    std::int64_t column = -1;
    int sigmas = 1;          // the sigmas a value spans
    bool converted = false;  // in GPa; for temperature in K, the same number as deg C
    bool unitNamed = false;  // by the header
  };
  Sigma sigmaPressure;
  Sigma sigmaTemperature;
  std::vector<ColumnSet> sets;
  std::vector<std::string> setMinerals;  // wide: the mineral of each set
};

ColumnSet EmptyColumnSet() {
  ColumnSet set;
  set.oxideColumns.fill(-1);
  return set;
}

HeaderColumns ReadHeaderRow(const TableRowCells& header, Layout layout, const Namer& namer,
                            bool conditionsOptional) {
  HeaderColumns h;
  if (layout == Layout::Long) h.sets.push_back(EmptyColumnSet());
  const auto take = [&](std::int64_t& column, std::int64_t at, const std::string& what) {
    if (column >= 0) {
      namer.RowError(header.number, "two " + what + " columns: " + namer.ColumnName(column) +
                                        " and " + namer.ColumnName(at));
    }
    column = at;
  };
  for (const TableCell& cell : header.cells) {
    if (cell.number) continue;
    const std::int64_t at = cell.column;
    const HeaderName* name = NameOfHeader(cell.text);
    if (name == nullptr) {
      if (const std::optional<SigmaHeader> sigma = SigmaHeaderOf(cell.text)) {
        HeaderColumns::Sigma& c = sigma->pressure ? h.sigmaPressure : h.sigmaTemperature;
        take(c.column, at, sigma->pressure ? "sigma P" : "sigma T");
        c.sigmas = sigma->sigmas;
        c.unitNamed = sigma->unit.has_value();
        c.converted = sigma->unit == Unit::Gpa || sigma->unit == Unit::Kelvin;
        continue;
      }
      if (layout != Layout::Wide) continue;
      const std::optional<TaggedOxide> tagged = TaggedOxideOf(cell.text);
      if (!tagged) continue;
      std::size_t set = 0;
      while (set < h.sets.size() && h.sets[set].phase != tagged->mineral->phase) ++set;
      if (set == h.sets.size()) {
        h.sets.push_back(EmptyColumnSet());
        h.sets.back().phase = tagged->mineral->phase;
        h.setMinerals.emplace_back(tagged->mineral->mineral);
      }
      if (tagged->oxide == 0) {
        take(h.sets[set].nioColumn, at, h.setMinerals[set] + " NiO");
      } else {
        take(h.sets[set].oxideColumns[static_cast<std::size_t>(tagged->oxide - 1)], at,
             h.setMinerals[set] + " " +
                 kOxideLabels[static_cast<std::size_t>(tagged->oxide - 1)]);
      }
      continue;
    }
    const int field = FieldOf(*name);
    switch (name->column) {
      case Column::Sample: take(h.sample, at, FieldWord(field)); break;
      case Column::PressureKbar:
      case Column::PressureGpa:
        take(h.pressure, at, FieldWord(field));
        h.gigapascal = name->column == Column::PressureGpa;
        h.pressureUnitNamed = name->unit;
        break;
      case Column::TemperatureC:
      case Column::TemperatureK:
        take(h.temperature, at, FieldWord(field));
        h.kelvin = name->column == Column::TemperatureK;
        h.temperatureUnitNamed = name->unit;
        break;
      case Column::Phase:
        if (layout == Layout::Long) take(h.sets[0].phaseColumn, at, FieldWord(field));
        break;
      case Column::Oxide:
        // The wide layout reads only the oxide columns of a mineral.
        if (layout == Layout::Long) {
          take(h.sets[0].oxideColumns[static_cast<std::size_t>(name->oxide - 1)], at,
               FieldWord(field));
        }
        break;
      case Column::Nio:
        if (layout == Layout::Long) take(h.sets[0].nioColumn, at, "NiO");
        break;
      case Column::None: break;
    }
  }
  if (h.pressure < 0 && !conditionsOptional) {
    namer.RowError(header.number,
                   "no pressure column (headed P, P (kbar), Pressure or P (GPa), for example)");
  }
  if (h.temperature < 0 && !conditionsOptional) {
    namer.RowError(header.number,
                   "no temperature column (headed T, T (C), Temperature or T (K), for example)");
  }
  return h;
}

// A row of units directly under the header row: every cell a unit ("kbar",
// "(GPa)", "°C", "K", "wt%", "ppm", ...), no sample name.
bool IsUnitsRow(const TableRowCells& row, const TableRowCells& header, const HeaderColumns& h) {
  if (row.number != header.number + 1 || row.cells.empty()) return false;
  for (const TableCell& cell : row.cells) {
    if (Trimmed(cell.text).empty()) continue;
    if (cell.number || static_cast<std::int64_t>(cell.column) == h.sample) return false;
    if (!UnitOfCell(cell.text)) return false;
  }
  return true;
}

const char* UnitWord(Unit unit) {
  switch (unit) {
    case Unit::Kbar: return "kbar";
    case Unit::Gpa: return "GPa";
    case Unit::Celsius: return "\xc2\xb0" "C";
    case Unit::Kelvin: return "K";
    case Unit::WtPercent: return "wt %";
    case Unit::Ppm: return "ppm";
    case Unit::Other: break;
  }
  return "";
}

// The units of the units row: those of pressure and temperature where the
// header names none; the same as the header's where it does; wt % for the
// oxides.
void TakeUnitsRow(const TableRowCells& row, HeaderColumns& h, const Namer& namer) {
  const auto unitAt = [&](std::int64_t column) -> std::optional<Unit> {
    const TableCell* cell = CellAt(row, column);
    if (cell == nullptr || Trimmed(cell->text).empty()) return std::nullopt;
    return UnitOfCell(cell->text);
  };
  const auto condition = [&](std::int64_t column, bool named, bool& converted, Unit plain,
                             Unit other, const char* what) {
    const std::optional<Unit> unit = unitAt(column);
    if (!unit) return;
    const Unit headerUnit = converted ? other : plain;
    if (*unit != plain && *unit != other) {
      namer.CellError(row.number, column,
                      std::string("a ") + what + " in " +
                          QuoteToken(std::string(Trimmed(CellAt(row, column)->text))) +
                          ": the programs read " + UnitWord(plain) + " or " + UnitWord(other));
    }
    if (named && *unit != headerUnit) {
      namer.CellError(row.number, column,
                      std::string("the units row says ") + UnitWord(*unit) + ", the header " +
                          UnitWord(headerUnit));
    }
    converted = *unit == other;
  };
  condition(h.pressure, h.pressureUnitNamed, h.gigapascal, Unit::Kbar, Unit::Gpa, "pressure");
  condition(h.temperature, h.temperatureUnitNamed, h.kelvin, Unit::Celsius, Unit::Kelvin,
            "temperature");
  condition(h.sigmaPressure.column, h.sigmaPressure.unitNamed, h.sigmaPressure.converted,
            Unit::Kbar, Unit::Gpa, "standard deviation of pressure");
  condition(h.sigmaTemperature.column, h.sigmaTemperature.unitNamed,
            h.sigmaTemperature.converted, Unit::Celsius, Unit::Kelvin,
            "standard deviation of temperature");
  for (ColumnSet& set : h.sets) {
    if (const std::optional<Unit> unit = unitAt(set.nioColumn)) {
      if (*unit != Unit::WtPercent && *unit != Unit::Ppm) {
        namer.CellError(row.number, set.nioColumn,
                        "NiO is read in wt % or ppm, not " +
                            QuoteToken(std::string(Trimmed(CellAt(row, set.nioColumn)->text))));
      }
      set.nioPpm = *unit == Unit::Ppm;
    }
    for (const std::int64_t column : set.oxideColumns) {
      const std::optional<Unit> unit = unitAt(column);
      if (unit && *unit != Unit::WtPercent) {
        namer.CellError(row.number, column,
                        "oxides are read in wt %, not " +
                            QuoteToken(std::string(Trimmed(CellAt(row, column)->text))));
      }
    }
  }
}

}  // namespace

std::optional<SheetRows> RowsOfSheet(const TableSheet& sheet, CellNaming naming,
                                     bool decimalComma, bool conditionsOptional) {
  auto header = sheet.rows.end();
  Layout layout = Layout::None;
  for (auto it = sheet.rows.begin(); it != sheet.rows.end(); ++it) {
    layout = LayoutOfRow(*it);
    if (layout != Layout::None) {
      header = it;
      break;
    }
  }
  if (header == sheet.rows.end()) return std::nullopt;

  SheetRows out;
  out.wide = layout == Layout::Wide;
  out.rowLabels = sheet.rowLabels;
  if (!header->cells.empty()) out.headers.resize(header->cells.back().column + std::size_t{1});
  for (const TableCell& cell : header->cells) out.headers[cell.column] = cell.text;
  const Namer namer(naming, sheet.name, out.headers, out.rowLabels);

  HeaderColumns h = ReadHeaderRow(*header, layout, namer, conditionsOptional);
  auto first = header + 1;
  if (first != sheet.rows.end() && IsUnitsRow(*first, *header, h)) {
    TakeUnitsRow(*first, h, namer);
    ++first;
  }
  out.sampleColumn = h.sample;
  out.pressureColumn = h.pressure;
  out.temperatureColumn = h.temperature;
  out.sigmaPressureColumn = h.sigmaPressure.column;
  out.sigmaTemperatureColumn = h.sigmaTemperature.column;
  out.columnSets = h.sets;

  const auto text = [](const TableRowCells& row, std::int64_t column) {
    const TableCell* cell = CellAt(row, column);
    return cell == nullptr ? std::string_view() : Trimmed(cell->text);
  };
  // A value that says something: not empty and not below detection.
  const auto given = [&](const TableRowCells& row, std::int64_t column) {
    return !IsBelowDetection(text(row, column));
  };

  // The rows with a value in a column that is read, and of them the last that
  // carries an analysis (a phase; in the wide layout a mineral's value).
  std::vector<const TableRowCells*> rows;
  std::size_t analyses = 0;
  for (auto it = first; it != sheet.rows.end(); ++it) {
    const TableRowCells& row = *it;
    bool empty = text(row, h.sample).empty() && text(row, h.pressure).empty() &&
                 text(row, h.temperature).empty() && text(row, h.sigmaPressure.column).empty() &&
                 text(row, h.sigmaTemperature.column).empty();
    bool analysis = false;
    for (const ColumnSet& set : h.sets) {
      if (!text(row, set.phaseColumn).empty()) {
        empty = false;
        analysis = true;
      }
      for (const std::int64_t column : set.oxideColumns) {
        if (text(row, column).empty()) continue;
        empty = false;
        if (out.wide && given(row, column)) analysis = true;
      }
    }
    if (empty) continue;
    rows.push_back(&row);
    if (analysis) analyses = rows.size();
  }
  // Rows after the last analysis, below an empty row, are notes (sources,
  // conditions of the analyses, totals): they end the table.
  if (analyses > 0 && analyses < rows.size() &&
      rows[analyses]->number > rows[analyses - 1]->number + 1) {
    constexpr std::size_t kListed = 5;
    std::string notes;
    for (std::size_t i = analyses; i < rows.size() && i < analyses + kListed; ++i) {
      std::string content;
      for (const TableCell& cell : rows[i]->cells) {
        const std::string_view t = Trimmed(cell.text);
        if (t.empty()) continue;
        if (!content.empty()) content += ", ";
        content += t;
      }
      if (!notes.empty()) notes += "; ";
      notes += namer.RowReference(rows[i]->number) + " " + QuoteToken(content);
    }
    const std::size_t count = rows.size() - analyses;
    if (count > kListed) notes += "; and " + std::to_string(count - kListed) + " more";
    out.warnings.push_back(std::to_string(count) + (count == 1 ? " row" : " rows") +
                           " below the data, after an empty row, taken for notes and not read: " +
                           notes);
    rows.resize(analyses);
  }

  const auto number = [&](const TableRowCells& row, std::int64_t column,
                          std::string_view t) {
    double value = 0;
    switch (ReadDecimal(t, decimalComma, value)) {
      case NumberRead::Ok:
        return value;
      case NumberRead::OutOfRange:
        namer.CellError(row.number, column, "number out of range " + QuoteToken(std::string(t)));
      case NumberRead::Invalid:
        break;
    }
    namer.CellError(row.number, column, "invalid number " + QuoteToken(std::string(t)));
  };
  const auto oxides = [&](const TableRowCells& row, const ColumnSet& set, AnalysisRow& r) {
    for (int i = 0; i < kOxideCount; ++i) {
      const std::int64_t column = set.oxideColumns[static_cast<std::size_t>(i)];
      const std::string_view v = text(row, column);
      if (v.empty()) r.blank |= std::uint32_t{1} << i;
      if (IsBelowDetection(v)) continue;
      r.oxides[static_cast<std::size_t>(i)] = number(row, column, v);
    }
    // NiO is read only for P and T from the analyses: a cell that is not a
    // number stops no run and counts as not given.
    double nio = 0;
    if (ReadDecimal(text(row, set.nioColumn), decimalComma, nio) == NumberRead::Ok) {
      r.nio = nio / (set.nioPpm ? 1e4 : 1);
    }
  };

  // A standard deviation: a number of 0 or more, in kbar (converted from GPa)
  // or K (the same number as deg C), 1 sigma; none for an empty cell.
  const auto sigma = [&](const TableRowCells& row, const HeaderColumns::Sigma& c,
                         bool gigapascal) -> std::optional<double> {
    const std::string_view t = text(row, c.column);
    if (t.empty()) return std::nullopt;
    double value = 0;
    const NumberRead read = ReadDecimal(t, decimalComma, value);
    if (read == NumberRead::OutOfRange) {
      namer.CellError(row.number, c.column, "number out of range " + QuoteToken(std::string(t)));
    }
    if (read != NumberRead::Ok || value < 0) {
      namer.CellError(row.number, c.column,
                      "a standard deviation must be a number of 0 or more, not " +
                          QuoteToken(std::string(t)));
    }
    if (gigapascal) value = RoundedTo(value * 10, ConvertedDecimals(t, -1, 0));
    return (value + 0.0) / c.sigmas;  // + 0.0: no -0
  };

  for (const TableRowCells* it : rows) {
    const TableRowCells& row = *it;
    AnalysisRow r;
    const TableCell* sampleCell = CellAt(row, h.sample);
    if (sampleCell != nullptr) r.sample = sampleCell->text;
    if (Trimmed(r.sample).empty()) namer.CellError(row.number, h.sample, "no sample name");
    const std::string_view p = text(row, h.pressure);
    if (!p.empty()) {
      const double value = number(row, h.pressure, p);
      r.pressure = h.gigapascal ? RoundedTo(value * 10, ConvertedDecimals(p, -1, 0)) : value;
    }
    const std::string_view t = text(row, h.temperature);
    if (!t.empty()) {
      const double value = number(row, h.temperature, t);
      r.temperature = h.kelvin ? RoundedTo(value - 273.15, ConvertedDecimals(t, 0, 2)) : value;
    }
    r.sigmaPressure = sigma(row, h.sigmaPressure, h.sigmaPressure.converted);
    r.sigmaTemperature = sigma(row, h.sigmaTemperature, false);
    if (!out.wide) {
      const TableCell* phaseCell = CellAt(row, h.sets[0].phaseColumn);
      r.phase = TablePhaseName(phaseCell == nullptr ? std::string_view() : phaseCell->text);
      oxides(row, h.sets[0], r);
      out.rows.push_back(std::move(r));
      out.rowNumbers.push_back(row.number);
      out.rowColumns.push_back(0);
      continue;
    }
    // One analysis of each mineral the row gives a value of.
    std::vector<std::uint32_t> present;
    for (std::size_t s = 0; s < h.sets.size(); ++s) {
      const auto& columns = h.sets[s].oxideColumns;
      if (std::any_of(columns.begin(), columns.end(),
                      [&](std::int64_t column) { return given(row, column); })) {
        present.push_back(static_cast<std::uint32_t>(s));
      }
    }
    if (present.size() != 3) {
      std::string minerals;
      for (std::size_t i = 0; i < present.size(); ++i) {
        minerals += i == 0 ? "" : (i + 1 == present.size() ? " and " : ", ");
        minerals += h.setMinerals[present[i]];
      }
      namer.CellError(row.number, h.sample,
                      "sample " + QuoteToken(r.sample) + " gives " +
                          (present.empty() ? std::string("no mineral")
                                           : std::to_string(present.size()) +
                                                 (present.size() == 1 ? " mineral (" : " minerals (") +
                                                 minerals + ")") +
                          "; a sample has exactly three, one analysis of each");
    }
    for (const std::uint32_t s : present) {
      AnalysisRow a = r;
      a.phase = h.sets[s].phase;
      oxides(row, h.sets[s], a);
      out.rows.push_back(std::move(a));
      out.rowNumbers.push_back(row.number);
      out.rowColumns.push_back(s);
    }
  }
  return out;
}

namespace {

// The column of a field of row `row` (an index into rows.rows).
std::int64_t ColumnOfField(const SheetRows& rows, std::size_t row, RowField field, int oxide) {
  const ColumnSet& set = rows.columnSets.at(rows.rowColumns.at(row));
  switch (field) {
    case RowField::Sample: break;
    case RowField::Pressure: return rows.pressureColumn;
    case RowField::Temperature: return rows.temperatureColumn;
    case RowField::SigmaPressure: return rows.sigmaPressureColumn;
    case RowField::SigmaTemperature: return rows.sigmaTemperatureColumn;
    case RowField::Phase:
      if (set.phaseColumn >= 0) return set.phaseColumn;
      break;
    case RowField::Oxide:
      if (oxide >= 1 && oxide <= kOxideCount &&
          set.oxideColumns[static_cast<std::size_t>(oxide - 1)] >= 0) {
        return set.oxideColumns[static_cast<std::size_t>(oxide - 1)];
      }
      break;
  }
  return rows.sampleColumn;
}

}  // namespace

std::string CellOfRow(const SheetRows& rows, const std::string& sheetName, CellNaming naming,
                      std::size_t row, RowField field, int oxide) {
  const Namer namer(naming, sheetName, rows.headers, rows.rowLabels);
  const std::uint64_t number = rows.rowNumbers.at(row);
  std::string text = namer.CellText(number, ColumnOfField(rows, row, field, oxide));
  text.resize(text.size() - 2);  // ": "
  if (naming == CellNaming::Csv) text = "line " + std::to_string(number) + ", " + text;
  return text;
}

std::string SampleTextOfRows(const SheetRows& rows, const std::string& sheetName,
                             CellNaming naming, std::vector<SampleFacts>* facts,
                             bool conditionsOptional) {
  try {
    return SampleFileText(rows.rows, facts, conditionsOptional);
  } catch (const RowError& e) {
    const Namer namer(naming, sheetName, rows.headers, rows.rowLabels);
    namer.CellError(rows.rowNumbers.at(e.row()), ColumnOfField(rows, e.row(), e.field(), e.oxide()),
                    e.what());
  }
}

}  // namespace ormic
