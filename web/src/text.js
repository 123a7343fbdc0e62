// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the page's worker: the results table's rows joined, parsed
// (RFC 4180) into the rows shown on screen, and a search through a report.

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

const utf8 = new TextDecoder('utf-8', { fatal: true });
const latin1 = new TextDecoder('iso-8859-1');

// Bytes as text: UTF-8, or Latin-1 where they are not UTF-8 (a sample name
// is copied as it was read), as the report is shown.
export function decodeText(bytes) {
  try {
    return utf8.decode(bytes);
  } catch (e) {
    return latin1.decode(bytes);
  }
}

// The rows of RFC 4180 text (fields separated by commas, rows ended by
// CR LF, fields in double quotes where they hold those or quotes), each as
// its fields. A last row without its line end counts too.
export function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let i = 0;
  let started = false;  // something of the current row has been read
  while (i < text.length) {
    const c = text[i];
    started = true;
    if (c === '"' && field === '') {
      // A quoted field: up to the quote that is not doubled.
      i++;
      for (;;) {
        const q = text.indexOf('"', i);
        if (q < 0) {
          field += text.slice(i);
          i = text.length;
          break;
        }
        field += text.slice(i, q);
        if (text[q + 1] === '"') {
          field += '"';
          i = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
    } else if (c === ',') {
      row.push(field);
      field = '';
      i++;
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      started = false;
      i += 2;
    } else {
      field += c;
      i++;
    }
  }
  if (started) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}

// The rows shown on screen, gathered from the results table's rows as the
// module hands them over: for each row the fields of the columns the screen
// shows (`columns` as ormic_describe or ormic_screen_columns give them;
// other fields are left empty), the report line its sample begins at and
// whether f is within its limit (true, false, null). At most `limit` rows
// are kept.
export class ScreenRows {
  constructor(columns, limit) {
    this.keep = new Set();
    for (const c of columns) {
      this.keep.add(c.value);
      if (c.sigma >= 0) this.keep.add(c.sigma);
    }
    this.limit = limit;
    this.count = 0;   // rows kept
    this.pending = [];
  }

  // `bytes`: whole rows with their line ends; `facts`: two numbers per row
  // (report line, f within its limit: 1, 0 or NaN).
  add(bytes, facts) {
    const rows = facts.length / 2;
    if (this.count >= this.limit) return;
    let parsed;
    try {
      parsed = parseCsv(utf8.decode(bytes));
    } catch (e) {
      // Some row is not UTF-8: each row as its own bytes say.
      parsed = [];
      let start = 0;
      for (let i = 0; i + 1 < bytes.length; i++) {
        if (bytes[i] === 13 && bytes[i + 1] === 10) {
          parsed.push(...parseCsv(decodeText(bytes.subarray(start, i + 2))));
          start = i + 2;
        }
      }
    }
    for (let r = 0; r < rows && r < parsed.length && this.count < this.limit; r++) {
      const fields = parsed[r].map((f, i) => (this.keep.has(i) ? f : ''));
      const fit = facts[2 * r + 1];
      this.pending.push({ fields, line: facts[2 * r], fit: Number.isNaN(fit) ? null : fit === 1 });
      this.count++;
    }
  }

  // The rows gathered since the last time.
  take() {
    const rows = this.pending;
    this.pending = [];
    return rows;
  }
}

const SLICE = 1 << 20;

function readSliceSync(blob, start, end) {
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(blob.slice(start, end)));
}

function countLineEnds(text, from, to) {
  let n = 0;
  for (let i = text.indexOf('\n', from); i >= 0 && i < to; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

// The first line (from 0) at or after line `from` of the report in `blob`
// that holds `query`, without regard to case; -1 when none does. Read in
// slices of 1 MiB (by `readSlice(blob, start, end)`, synchronous), so that
// a report of any size is searched in little memory.
export function findInBlob(blob, query, from, readSlice = readSliceSync) {
  if (query === '' || query.includes('\n')) return -1;
  // eslint-disable-next-line no-control-regex
  return /^[\x00-\x7f]*$/.test(query) ? findAscii(blob, query, from, readSlice) : findText(blob, query, from, readSlice);
}

// An ASCII query, on the bytes: letters match either case; the report's
// other bytes (UTF-8 or not) match only themselves.
function findAscii(blob, query, from, readSlice) {
  const fold = Uint8Array.from({ length: 256 }, (_, b) => (b >= 65 && b <= 90 ? b + 32 : b));
  const wanted = Uint8Array.from(query.toLowerCase(), (c) => c.charCodeAt(0));
  const m = wanted.length;
  let kept = new Uint8Array(0);  // the last m - 1 bytes of the slice before
  let keptLines = 0;             // line ends among them
  let lines = 0;                 // line ends before the end of the slice before
  for (let start = 0; start < blob.size; start += SLICE) {
    const bytes = readSlice(blob, start, Math.min(blob.size, start + SLICE));
    const buf = new Uint8Array(kept.length + bytes.length);
    buf.set(kept);
    buf.set(bytes, kept.length);
    let line = lines - keptLines;
    const last = buf.length - m;
    for (let i = 0; i < buf.length; i++) {
      const b = buf[i];
      if (b === 10) {
        line++;
        continue;
      }
      if (i > last || line < from || fold[b] !== wanted[0]) continue;
      let k = 1;
      while (k < m && fold[buf[i + k]] === wanted[k]) k++;
      if (k === m) return line;
    }
    lines = line;
    kept = buf.slice(Math.max(0, buf.length - (m - 1)));
    keptLines = kept.reduce((n, b) => n + (b === 10 ? 1 : 0), 0);
  }
  return -1;
}

// Any other query, on the text (UTF-8; a stray byte that is not becomes one
// character, and line ends stay where they are), in lower case.
function findText(blob, query, from, readSlice) {
  const wanted = query.toLowerCase();
  const decoder = new TextDecoder('utf-8');
  let line = 0;     // the line `rest` begins with
  let rest = '';    // text after the last line end searched
  for (let start = 0; start < blob.size; start += SLICE) {
    const final = start + SLICE >= blob.size;
    const bytes = readSlice(blob, start, Math.min(blob.size, start + SLICE));
    const text = rest + decoder.decode(bytes, { stream: !final }).toLowerCase();
    const end = final ? text.length : text.lastIndexOf('\n') + 1;
    if (end === 0 && !final) {
      rest = text;  // a line longer than a slice
      continue;
    }
    // Skip the lines before `from`.
    let at = 0;
    while (line < from && at < end) {
      const next = text.indexOf('\n', at);
      if (next < 0 || next >= end) {
        at = end;
        break;
      }
      at = next + 1;
      line++;
    }
    if (line >= from) {
      const hit = text.indexOf(wanted, at);
      if (hit >= 0 && hit + wanted.length <= end) return line + countLineEnds(text, at, hit);
      line += countLineEnds(text, at, end);
    }
    rest = text.slice(end);
  }
  return -1;
}
