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
};

struct HeaderName {
  const char* folded;
  Column column;
  int oxide;
};

constexpr HeaderName kHeaderNames[] = {
    {"sample", Column::Sample, 0},
    {"sample name", Column::Sample, 0},
    {"name", Column::Sample, 0},
    {"label", Column::Sample, 0},
    {"p", Column::PressureKbar, 0},
    {"p (kbar)", Column::PressureKbar, 0},
    {"p_kbar", Column::PressureKbar, 0},
    {"p [kbar]", Column::PressureKbar, 0},
    {"pressure", Column::PressureKbar, 0},
    {"pressure (kbar)", Column::PressureKbar, 0},
    {"p (gpa)", Column::PressureGpa, 0},
    {"p_gpa", Column::PressureGpa, 0},
    {"p [gpa]", Column::PressureGpa, 0},
    {"pressure (gpa)", Column::PressureGpa, 0},
    {"t", Column::TemperatureC, 0},
    {"t (c)", Column::TemperatureC, 0},
    {"t (\xc2\xb0" "c)", Column::TemperatureC, 0},
    {"t_c", Column::TemperatureC, 0},
    {"t [c]", Column::TemperatureC, 0},
    {"t [\xc2\xb0" "c]", Column::TemperatureC, 0},
    {"temperature", Column::TemperatureC, 0},
    {"temperature (c)", Column::TemperatureC, 0},
    {"t (k)", Column::TemperatureK, 0},
    {"t_k", Column::TemperatureK, 0},
    {"t [k]", Column::TemperatureK, 0},
    {"phase", Column::Phase, 0},
    {"mineral", Column::Phase, 0},
    {"sio2", Column::Oxide, 1},
    {"tio2", Column::Oxide, 2},
    {"al2o3", Column::Oxide, 3},
    {"cr2o3", Column::Oxide, 4},
    {"fe2o3", Column::Oxide, 5},
    {"feo", Column::Oxide, 6},
    {"feot", Column::Oxide, 6},
    {"feo*", Column::Oxide, 6},
    {"feo(t)", Column::Oxide, 6},
    {"feo total", Column::Oxide, 6},
    {"mno", Column::Oxide, 7},
    {"mgo", Column::Oxide, 8},
    {"cao", Column::Oxide, 9},
    {"na2o", Column::Oxide, 10},
    {"k2o", Column::Oxide, 11},
};

const HeaderName* NameOfHeader(std::string_view text) {
  const std::string folded = Folded(text);
  for (const HeaderName& h : kHeaderNames) {
    if (folded == h.folded) return &h;
  }
  return nullptr;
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
    default: return kOxideLabels[static_cast<std::size_t>(field - kPhaseField - 1)];
  }
}

bool IsHeaderRow(const TableRowCells& row) {
  bool sample = false;
  bool phase = false;
  bool silica = false;
  for (const TableCell& cell : row.cells) {
    if (cell.number) continue;
    const HeaderName* h = NameOfHeader(cell.text);
    if (h == nullptr) continue;
    sample = sample || h->column == Column::Sample;
    phase = phase || h->column == Column::Phase;
    silica = silica || (h->column == Column::Oxide && h->oxide == 1);
  }
  return sample && phase && silica;
}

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
  Namer(CellNaming naming, const std::string& sheet, const std::vector<std::string>& headers)
      : naming_(naming), sheet_(sheet), headers_(headers) {}

  [[noreturn]] void CellError(std::uint64_t row, std::int64_t column,
                              const std::string& cause) const {
    if (naming_ == CellNaming::Csv) {
      std::string header =
          column >= 0 && static_cast<std::size_t>(column) < headers_.size()
              ? std::string(Trimmed(headers_[static_cast<std::size_t>(column)]))
              : std::string();
      if (header.empty()) header = "column " + std::to_string(column + 1);
      throw TableError(RunError::Kind::TableContent, LineOf(row), header + ": " + cause);
    }
    throw TableError(RunError::Kind::TableContent, 0,
                     SheetReference(sheet_) + "!" +
                         ColumnLetters(static_cast<std::uint32_t>(column)) +
                         std::to_string(row) + ": " + cause);
  }

  [[noreturn]] void RowError(std::uint64_t row, const std::string& cause) const {
    if (naming_ == CellNaming::Csv) {
      throw TableError(RunError::Kind::TableContent, LineOf(row), cause);
    }
    throw TableError(RunError::Kind::TableContent, 0,
                     SheetReference(sheet_) + " row " + std::to_string(row) + ": " + cause);
  }

  // How a message names a column of the header row.
  std::string ColumnName(std::int64_t column) const {
    const std::string header(Trimmed(headers_[static_cast<std::size_t>(column)]));
    if (naming_ == CellNaming::Csv) {
      return "column " + std::to_string(column + 1) + " (" + header + ")";
    }
    return ColumnLetters(static_cast<std::uint32_t>(column)) + " (" + header + ")";
  }

 private:
  static int LineOf(std::uint64_t row) {
    return row > static_cast<std::uint64_t>(INT32_MAX) ? 0 : static_cast<int>(row);
  }

  CellNaming naming_;
  const std::string& sheet_;
  const std::vector<std::string>& headers_;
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

std::string TablePhaseName(std::string_view cell) {
  struct Synonym {
    const char* folded;
    const char* phase;
  };
  static constexpr Synonym kSynonyms[] = {
      {"g", "g"},     {"grt", "g"},        {"gt", "g"},    {"garnet", "g"},
      {"opx", "opx"}, {"orthopyroxene", "opx"},
      {"ol", "ol"},   {"olivine", "ol"},
      {"cpx", "cpx"}, {"clinopyroxene", "cpx"},
      {"sp", "sp"},   {"spl", "sp"},       {"spinel", "sp"},
  };
  const std::string folded = Folded(cell);
  for (const Synonym& s : kSynonyms) {
    if (folded == s.folded) return s.phase;
  }
  return std::string(cell);
}

bool HasHeaderRow(const TableSheet& sheet) {
  return std::any_of(sheet.rows.begin(), sheet.rows.end(), IsHeaderRow);
}

std::optional<SheetRows> RowsOfSheet(const TableSheet& sheet, CellNaming naming,
                                     bool decimalComma) {
  const auto header = std::find_if(sheet.rows.begin(), sheet.rows.end(), IsHeaderRow);
  if (header == sheet.rows.end()) return std::nullopt;

  SheetRows out;
  if (!header->cells.empty()) out.headers.resize(header->cells.back().column + std::size_t{1});
  for (const TableCell& cell : header->cells) out.headers[cell.column] = cell.text;
  const Namer namer(naming, sheet.name, out.headers);

  // The column of every field, and whether pressure and temperature come in
  // GPa and kelvin.
  std::array<std::int64_t, kFieldCount> columns;
  columns.fill(-1);
  bool gigapascal = false;
  bool kelvin = false;
  for (const TableCell& cell : header->cells) {
    if (cell.number) continue;
    const HeaderName* h = NameOfHeader(cell.text);
    if (h == nullptr) continue;
    const int field = FieldOf(*h);
    if (field < 0) continue;
    std::int64_t& column = columns[static_cast<std::size_t>(field)];
    if (column >= 0) {
      namer.RowError(header->number, std::string("two ") + FieldWord(field) + " columns: " +
                                         namer.ColumnName(column) + " and " +
                                         namer.ColumnName(cell.column));
    }
    column = cell.column;
    if (h->column == Column::PressureGpa) gigapascal = true;
    if (h->column == Column::TemperatureK) kelvin = true;
  }
  if (columns[kPressureField] < 0) {
    namer.RowError(header->number,
                   "no pressure column (headed P, P (kbar), Pressure or P (GPa), for example)");
  }
  if (columns[kTemperatureField] < 0) {
    namer.RowError(header->number,
                   "no temperature column (headed T, T (C), Temperature or T (K), for example)");
  }
  out.sampleColumn = columns[kSampleField];
  out.pressureColumn = columns[kPressureField];
  out.temperatureColumn = columns[kTemperatureField];
  out.phaseColumn = columns[kPhaseField];
  for (int i = 0; i < kOxideCount; ++i) {
    out.oxideColumns[static_cast<std::size_t>(i)] =
        columns[static_cast<std::size_t>(kPhaseField + 1 + i)];
  }

  const auto number = [&](const TableRowCells& row, std::int64_t column,
                          std::string_view text) {
    double value = 0;
    switch (ReadDecimal(text, decimalComma, value)) {
      case NumberRead::Ok:
        return value;
      case NumberRead::OutOfRange:
        namer.CellError(row.number, column,
                        "number out of range " + QuoteToken(std::string(text)));
      case NumberRead::Invalid:
        break;
    }
    namer.CellError(row.number, column, "invalid number " + QuoteToken(std::string(text)));
  };

  for (auto it = header + 1; it != sheet.rows.end(); ++it) {
    const TableRowCells& row = *it;
    std::array<std::string_view, kFieldCount> texts{};
    bool empty = true;
    for (int f = 0; f < kFieldCount; ++f) {
      const TableCell* cell = CellAt(row, columns[static_cast<std::size_t>(f)]);
      if (cell == nullptr) continue;
      texts[static_cast<std::size_t>(f)] = cell->text;
      if (!Trimmed(cell->text).empty()) empty = false;
    }
    if (empty) continue;

    AnalysisRow r;
    r.sample = std::string(texts[kSampleField]);
    if (Trimmed(r.sample).empty()) {
      namer.CellError(row.number, out.sampleColumn, "no sample name");
    }
    const std::string_view p = Trimmed(texts[kPressureField]);
    if (!p.empty()) {
      const double value = number(row, out.pressureColumn, p);
      r.pressure = gigapascal ? RoundedTo(value * 10, ConvertedDecimals(p, -1, 0)) : value;
    }
    const std::string_view t = Trimmed(texts[kTemperatureField]);
    if (!t.empty()) {
      const double value = number(row, out.temperatureColumn, t);
      r.temperature = kelvin ? RoundedTo(value - 273.15, ConvertedDecimals(t, 0, 2)) : value;
    }
    r.phase = TablePhaseName(texts[kPhaseField]);
    for (int i = 0; i < kOxideCount; ++i) {
      const std::size_t f = static_cast<std::size_t>(kPhaseField + 1 + i);
      const std::string_view v = Trimmed(texts[f]);
      if (IsBelowDetection(v)) continue;
      r.oxides[static_cast<std::size_t>(i)] = number(row, columns[f], v);
    }
    out.rows.push_back(std::move(r));
    out.rowNumbers.push_back(row.number);
  }
  return out;
}

std::string SampleTextOfRows(const SheetRows& rows, const std::string& sheetName,
                             CellNaming naming) {
  try {
    return SampleFileText(rows.rows);
  } catch (const RowError& e) {
    std::int64_t column = rows.sampleColumn;
    switch (e.field()) {
      case RowField::Sample: column = rows.sampleColumn; break;
      case RowField::Pressure: column = rows.pressureColumn; break;
      case RowField::Temperature: column = rows.temperatureColumn; break;
      case RowField::Phase: column = rows.phaseColumn; break;
      case RowField::Oxide:
        if (e.oxide() >= 1 && e.oxide() <= kOxideCount &&
            rows.oxideColumns[static_cast<std::size_t>(e.oxide() - 1)] >= 0) {
          column = rows.oxideColumns[static_cast<std::size_t>(e.oxide() - 1)];
        }
        break;
    }
    const Namer namer(naming, sheetName, rows.headers);
    namer.CellError(rows.rowNumbers.at(e.row()), column, e.what());
  }
}

}  // namespace ormic
