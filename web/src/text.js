// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers shared by the page and its worker.

// Rows of the results table, each the module's bytes with its CR LF line end
// (RFC 4180), joined into one array.
export function joinRows(rows) {
  let size = 0;
  for (const r of rows) size += r.length;
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const r of rows) {
    bytes.set(r, at);
    at += r.length;
  }
  return bytes;
}

const TABLE_EXTENSIONS = ['xlsx', 'ods', 'csv', 'tsv'];

// Whether a file name is a table of analyses (by its extension, in any case).
export function isTableName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 && TABLE_EXTENSIONS.includes(name.slice(dot + 1).toLowerCase());
}

// The report's name for an input file, as the desktop names it: a sample file
// loses the four characters from its first "." ("xeno.txt" -> "xeno_o.txt"),
// a table its extension from the last "." ("xeno.v2.csv" -> "xeno.v2_o.txt").
export function reportNameFor(name) {
  let stem = name;
  if (isTableName(name)) {
    stem = name.slice(0, name.lastIndexOf('.'));
  } else {
    const dot = name.indexOf('.');
    if (dot >= 0) stem = name.slice(0, dot) + name.slice(dot + 4);
  }
  return `${stem}_o.txt`;
}

// The name of the results table beside a report ("xeno_o.txt" -> "xeno_o.csv").
export function tableNameFor(reportName) {
  return reportName.replace(/\.txt$/, '.csv');
}
