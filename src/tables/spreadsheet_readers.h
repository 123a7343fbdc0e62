// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx (Office Open XML) and .ods (OpenDocument) readers: from the bytes
// of the file, held in memory, to the filled cells of its sheets. The archive
// is read entry by entry into memory (never onto the disk), and what it may
// expand to is bounded by the limits of table_grid.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tables/table_grid.h"

namespace ormic {

// Which sheets to read, in the workbook's order: `wants(name)` decides
// whether a sheet is read at all; `take(sheet)` gets each sheet read and
// returns true to stop.
struct SheetVisitor {
  std::function<bool(const std::string& name)> wants;
  std::function<bool(TableSheet&& sheet)> take;
};

// Throw TableError: UnreadableTable for a file that is not a valid workbook,
// TableTooLarge beyond the limits.
void ReadXlsxSheets(std::string_view bytes, const SheetVisitor& visitor);
void ReadOdsSheets(std::string_view bytes, const SheetVisitor& visitor);

}  // namespace ormic
