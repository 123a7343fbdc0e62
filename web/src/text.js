// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the page's worker.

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
