// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx and .ods readers of the web edition: from the bytes of a workbook
// to the filled cells of its sheets, as the desktop's readers
// (src/tables/xlsx_table.cpp, ods_table.cpp, zip_parts.cpp) read them: the
// same parts, the same cells and texts, the same limits and the same
// messages (only the XML parser's own description of a damaged part differs).
// The zip archive is read with fflate, entry by entry and inflated in small
// pieces with a running count, so that an archive that expands beyond the
// limits is refused while it is inflated; the XML with saxes, into a small
// tree that keeps the text nodes as the desktop's XML parser keeps them.
//
// The calculation module calls it synchronously (src/tables/js_spreadsheets.cpp)
// through workbookBridge(), which answers in bytes (see there).
import { Inflate } from 'fflate';
import { SaxesParser } from 'saxes';

// The limits of src/tables/table_grid.h.
const MAX_PART_BYTES = 32 * 1024 * 1024;
const MAX_ARCHIVE_BYTES = 64 * 1024 * 1024;
const MAX_CELLS = 2000000;
const MAX_COLUMNS = 2 ** 20;
const MAX_ROWS = 2 ** 31;
const MAX_DEPTH = 64;
const MAX_REPEAT = 2 ** 40;  // keeps the .ods counters far from overflow
const MAX_SPACES = 1024;     // one <text:s text:c="..."/>
// The archive's parts are read in pieces of this size, as the desktop does;
// the limits are checked after each piece.
const READ_PIECE = 32768;
// Compressed bytes given to the inflater at a time: what one step can expand
// to stays below 17 MiB (deflate expands at most 1032 times).
const INFLATE_STEP = 16384;

export const UNREADABLE = 1;
export const TOO_LARGE = 2;
const NOT_THIS_TYPE = 3;  // an .ods archive of another type: its mimetype

export class WorkbookError extends Error {
  constructor(kind, message, detail) {
    super(message);
    this.kind = kind;
    this.detail = detail;  // the mimetype of NOT_THIS_TYPE
  }
}

function unreadable(message) { return new WorkbookError(UNREADABLE, message); }
function tooLarge(message) { return new WorkbookError(TOO_LARGE, message); }

// --- Texts --------------------------------------------------------------
// The desktop hands a cell's bytes on as they are, valid UTF-8 or not. A part
// that is not valid UTF-8 is decoded with each stray byte as a code point of
// the last private-use block (U+10FF00 + byte), and encoded back to that byte.

const utf8 = new TextDecoder('utf-8', { fatal: true });
const encoder = new TextEncoder();
const STRAY = 0x10ff00;

function decodeLoose(bytes) {
  let out = '';
  let i = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  const n = bytes.length;
  const parts = [];
  while (i < n) {
    const b = bytes[i];
    let cp = -1;
    let len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xc2 && b <= 0xdf && i + 1 < n && (bytes[i + 1] & 0xc0) === 0x80) {
      cp = ((b & 0x1f) << 6) | (bytes[i + 1] & 0x3f);
      len = 2;
    } else if (b >= 0xe0 && b <= 0xef && i + 2 < n && (bytes[i + 1] & 0xc0) === 0x80 &&
               (bytes[i + 2] & 0xc0) === 0x80) {
      cp = ((b & 0x0f) << 12) | ((bytes[i + 1] & 0x3f) << 6) | (bytes[i + 2] & 0x3f);
      len = 3;
      if (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff)) cp = -1;
    } else if (b >= 0xf0 && b <= 0xf4 && i + 3 < n && (bytes[i + 1] & 0xc0) === 0x80 &&
               (bytes[i + 2] & 0xc0) === 0x80 && (bytes[i + 3] & 0xc0) === 0x80) {
      cp = ((b & 0x07) << 18) | ((bytes[i + 1] & 0x3f) << 12) | ((bytes[i + 2] & 0x3f) << 6) |
           (bytes[i + 3] & 0x3f);
      len = 4;
      if (cp < 0x10000 || cp > 0x10ffff) cp = -1;
    }
    if (cp < 0) {
      cp = STRAY + b;
      len = 1;
    }
    parts.push(cp);
    if (parts.length >= 8192) {
      out += String.fromCodePoint(...parts);
      parts.length = 0;
    }
    i += len;
  }
  return out + String.fromCodePoint(...parts);
}

// The bytes of a text; `loose`: the workbook has parts decoded by decodeLoose.
function encodeText(text, loose) {
  if (!loose) return encoder.encode(text);
  const out = [];
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    if (cp >= STRAY) {
      out.push(cp - STRAY);
    } else {
      out.push(...encoder.encode(ch));
    }
  }
  return Uint8Array.from(out);
}

// --- Zip archives ------------------------------------------------------

const CRC_TABLE = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

function crc32(crc, bytes) {
  let c = ~crc;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

// Folds ASCII letters only, as the desktop's zip library compares names.
function foldName(binary) {
  return binary.replace(/[A-Z]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 32));
}

function binaryString(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode(...bytes.subarray(i, Math.min(i + 8192, bytes.length)));
  }
  return s;
}

// The entries of a zip archive from its central directory; throws
// `not WHAT (not a zip archive)` where there is none to be read.
function readDirectory(bytes, what) {
  const notZip = () => unreadable(`not ${what} (not a zip archive)`);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.length;
  if (n === 0) return [];  // an empty file is an empty archive
  // The end of central directory record: its signature, searched backwards
  // over the longest comment that can follow it.
  let eocd = -1;
  for (let i = n - 22; i >= Math.max(0, n - 22 - 65535); i--) {
    if (view.getUint32(i, true) === 0x06054b50 && i + 22 + view.getUint16(i + 20, true) <= n) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) throw notZip();
  let count = view.getUint16(eocd + 10, true);
  let size = view.getUint32(eocd + 12, true);
  let offset = view.getUint32(eocd + 16, true);
  if (view.getUint16(eocd + 4, true) !== 0 || view.getUint16(eocd + 6, true) !== 0 ||
      view.getUint16(eocd + 8, true) !== count) {
    throw notZip();  // split over several disks
  }
  let end = eocd;
  // Zip64: the locator just before the record points to the larger record.
  if (eocd >= 20 && view.getUint32(eocd - 20, true) === 0x07064b50) {
    const at = Number(view.getBigUint64(eocd - 12, true));
    if (at + 56 > eocd - 20 || view.getUint32(at, true) !== 0x06064b50) throw notZip();
    count = Number(view.getBigUint64(at + 32, true));
    size = Number(view.getBigUint64(at + 40, true));
    offset = Number(view.getBigUint64(at + 48, true));
    end = at;
  }
  if (offset + size > end) throw notZip();
  const entries = [];
  let p = offset;
  for (let k = 0; k < count; k++) {
    if (p + 46 > offset + size || view.getUint32(p, true) !== 0x02014b50) throw notZip();
    const nameLength = view.getUint16(p + 28, true);
    const extraLength = view.getUint16(p + 30, true);
    const commentLength = view.getUint16(p + 32, true);
    const next = p + 46 + nameLength + extraLength + commentLength;
    if (next > offset + size) throw notZip();
    const entry = {
      flags: view.getUint16(p + 8, true),
      method: view.getUint16(p + 10, true),
      crc: view.getUint32(p + 16, true),
      compressed: view.getUint32(p + 20, true),
      size: view.getUint32(p + 24, true),
      local: view.getUint32(p + 42, true),
      name: binaryString(bytes.subarray(p + 46, p + 46 + nameLength)),
    };
    // Zip64 sizes and offset, for the fields that say so.
    let e = p + 46 + nameLength;
    const extraEnd = e + extraLength;
    while (e + 4 <= extraEnd) {
      const id = view.getUint16(e, true);
      const len = view.getUint16(e + 2, true);
      if (id === 0x0001) {
        let q = e + 4;
        for (const field of ['size', 'compressed', 'local']) {
          if (entry[field] === 0xffffffff && q + 8 <= e + 4 + len) {
            entry[field] = Number(view.getBigUint64(q, true));
            q += 8;
          }
        }
      }
      e += 4 + len;
    }
    entry.folded = foldName(entry.name);
    entries.push(entry);
    p = next;
  }
  return entries;
}

// The parts of a zip archive, read one by one with the desktop's bounds on
// what each part and all parts together expand to.
class ZipParts {
  constructor(bytes, what, loose) {
    this.bytes = bytes;
    this.what = what;
    this.loose = loose;  // () => whether names are encoded loosely
    this.entries = readDirectory(bytes, what);
    this.total = 0;
  }

  // The bytes of the part of that name (compared without regard to ASCII
  // case), or null when there is none.
  read(name) {
    const wanted = foldName(binaryString(encodeText(name, this.loose())));
    const entry = this.entries.find((e) => e.folded === wanted);
    if (!entry) return null;
    const partTooLarge = () => tooLarge(
      `table too large: ${name} expands to more than ${MAX_PART_BYTES / 1048576} MiB`);
    if (entry.size > MAX_PART_BYTES) throw partTooLarge();
    const damaged = () => unreadable(`damaged ${this.what}: ${name}`);
    const { bytes } = this;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    // Whether the part can be opened: what the directory says, and the local
    // header's lengths that lead to its data (read as the desktop's zip
    // library reads them, without checking the header's signature).
    if ((entry.flags & 1) !== 0 || (entry.method !== 0 && entry.method !== 8) ||
        entry.local + 30 > bytes.length) {
      throw unreadable(`damaged or encrypted ${this.what}: ${name}`);
    }
    const start = entry.local + 30 + view.getUint16(entry.local + 26, true) +
                  view.getUint16(entry.local + 28, true);
    const data = bytes.subarray(start, start + entry.compressed);

    // The expanded bytes, checked against the limits at every full piece
    // (and at the end) as they come.
    let pieces = [];
    let produced = 0;
    let checked = 0;
    const check = (upTo) => {
      if (upTo > MAX_PART_BYTES) throw partTooLarge();
      if (this.total + upTo > MAX_ARCHIVE_BYTES) {
        throw tooLarge(`table too large: its parts expand to more than ${MAX_ARCHIVE_BYTES / 1048576} MiB`);
      }
    };
    const take = (chunk) => {
      if (chunk.length === 0) return;
      pieces.push(chunk);
      produced += chunk.length;
      while (produced - checked >= READ_PIECE) {
        checked += READ_PIECE;
        check(checked);
      }
    };
    if (entry.method === 0) {
      for (let i = 0; i < data.length; i += INFLATE_STEP) take(data.subarray(i, i + INFLATE_STEP));
      if (data.length < entry.compressed) {
        check(produced);
        throw damaged();
      }
    } else {
      // Inflates the data, the bytes before `fine` in steps of INFLATE_STEP,
      // the rest byte by byte; returns where the step that failed began, or
      // -1. (A failing step hands on none of its bytes.) Data that ends
      // before its last block does is no error: as in the desktop's zip
      // library, what it expanded to so far is the part, and the checksum
      // decides.
      const inflate = (fine) => {
        const inflater = new Inflate((chunk) => take(chunk));
        let at = 0;
        try {
          while (at < data.length) {
            const step = at < fine ? Math.min(INFLATE_STEP, fine - at) : 1;
            inflater.push(data.subarray(at, at + step), false);
            at += step;
          }
          return -1;
        } catch (e) {
          if (e instanceof WorkbookError) throw e;
          return at;
        }
      };
      const failed = inflate(data.length);
      if (failed >= 0) {
        // Damaged data. The desktop counts what it expanded to before the
        // damage: where the failed step could have crossed a limit, the data
        // is inflated again up to it, and from it on byte by byte.
        const room = Math.min(MAX_PART_BYTES, MAX_ARCHIVE_BYTES - this.total);
        if (produced + INFLATE_STEP * 1032 + READ_PIECE > room) {
          pieces = [];
          produced = 0;
          checked = 0;
          inflate(failed);
        }
        check(produced);
        throw damaged();
      }
    }
    check(produced);
    const out = new Uint8Array(produced);
    let at = 0;
    for (const piece of pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    // The checksum is checked, and for a part stored as it is, its sizes (as
    // the desktop's zip library does: a deflated part ends where its data
    // says, whatever the sizes claimed, and may claim more bytes than the
    // archive has).
    if (crc32(0, out) !== entry.crc ||
        (entry.method === 0 && (data.length < entry.compressed || produced !== entry.size))) {
      throw damaged();
    }
    this.total += produced;
    return out;
  }
}

// --- XML -----------------------------------------------------------------
// A part as a tree of elements ({name, local, attributes, children}) and
// texts ({text}), with the texts kept as the desktop's parser keeps them: a
// text of whitespace only is dropped unless it is all that its element holds;
// texts on either side of a comment or processing instruction are two texts.
//
// A large part is not kept whole: `hooks.open(node, parent)` may mark an
// element as it opens, and `hooks.close(node, parent)` turns each element as
// it closes into what stands for it in its parent (itself, a smaller
// summary, or null for nothing), so that a sheet's cells are taken row by
// row. As the desktop parses a part whole before it looks at it, an error
// that close throws is kept until the part has been parsed (a damaged part is
// refused as such first); after it, close is no longer called.

function isSpaceOnly(text) {
  return /^[ \t\r\n]*$/.test(text);
}

function localName(name) {
  const colon = name.lastIndexOf(':');
  return colon < 0 ? name : name.slice(colon + 1);
}

function is(node, local) {
  return node.name !== undefined && node.local === local;
}

function child(node, local) {
  if (!node) return null;
  for (const c of node.children) if (is(c, local)) return c;
  return null;
}

function children(node) {
  return node ? node.children : [];
}

// An attribute by its name as written, or by its local name; undefined when
// there is none.
function attr(node, name) {
  return node && node.attributes ? node.attributes[name] : undefined;
}

function attrLocal(node, local) {
  if (!node || !node.attributes) return undefined;
  for (const name of Object.keys(node.attributes)) {
    if (localName(name) === local) return node.attributes[name];
  }
  return undefined;
}

// The value of an element's first text ('' when it has none).
function firstText(node) {
  if (!node) return '';
  for (const c of node.children) if (c.text !== undefined) return c.text;
  return '';
}

// `state.loose` is set when the part is not valid UTF-8 (see decodeLoose).
// What the desktop's XML parser reads differently from saxes, made what saxes
// reads the same way: processing instructions (the XML declaration among
// them) are skipped unread after the first character of their name, and an
// ampersand that starts no reference is a character of its own. Comments
// and CDATA sections stay as they are.
const MARKUP_TO_EASE =
  /<!--[^]*?-->|<!\[CDATA\[[^]*?\]\]>|<\?(?=[A-Za-z_:\u0080-\uffff])[^]*?\?>|&(?!(?:[A-Za-z_:][-A-Za-z0-9._:]*|#[0-9]+|#x[0-9A-Fa-f]+);)/g;

function asTheDesktopReadsIt(text) {
  if (!text.includes('<?') && !text.includes('&')) return text;
  return text.replace(MARKUP_TO_EASE, (m) => {
    if (m === '&') return '&amp;';
    return m.startsWith('<?') ? '<?_?>' : m;
  });
}

const TOLERATED = new RegExp('(^|: )(undefined entity|disallowed character|text data outside of root node|' +
                             'documents may contain only one root)\\.$');

function parseXml(bytes, part, state, hooks = null) {
  let text;
  try {
    text = utf8.decode(bytes);
  } catch (e) {
    text = decodeLoose(bytes);
    state.loose = true;
  }
  const root = { name: '', local: '', attributes: {}, children: [] };
  const stack = [root];
  const dropTrailingSpace = () => {
    const list = stack[stack.length - 1].children;
    const last = list[list.length - 1];
    if (last && last.space) list.pop();
  };
  text = asTheDesktopReadsIt(text);
  let failure = null;  // what hooks.close threw first
  const parser = new SaxesParser({ position: true });
  // An attribute given twice in a tag passes too, with its first value (saxes
  // keeps the last: the first is taken from the tag it is reading as it
  // says so, and put back when the tag is done).
  let firstOfTwice = null;
  parser.on('error', (e) => {
    // What the desktop's parser lets pass: an unknown entity (it stays as it
    // is written), any character, text or another element beside the root.
    if (TOLERATED.test(e.message)) return;
    const twice = /: duplicate attribute: (.*)\.$/.exec(e.message);
    if (twice) {
      (firstOfTwice ??= []).push([twice[1], parser.tag.attributes[twice[1]]]);
      return;
    }
    const message = e.message.replace(/^(\d+):(\d+): /, 'line $1, column $2: ');
    throw unreadable(`damaged spreadsheet: ${part}: ${message}`);
  });
  parser.on('opentag', (tag) => {
    dropTrailingSpace();
    const { attributes } = tag;
    if (firstOfTwice) {
      for (const [name, value] of firstOfTwice.reverse()) attributes[name] = value;
      firstOfTwice = null;
    }
    const node = { name: tag.name, local: localName(tag.name), attributes, children: [] };
    const parent = stack[stack.length - 1];
    if (hooks) hooks.open(node, parent);
    parent.children.push(node);
    stack.push(node);
  });
  parser.on('closetag', () => {
    const node = stack[stack.length - 1];
    if (node.children.length > 1) dropTrailingSpace();
    stack.pop();
    if (!hooks) return;
    const parent = stack[stack.length - 1];
    let kept = null;
    if (failure === null) {
      try {
        kept = hooks.close(node, parent);
      } catch (e) {
        if (!(e instanceof WorkbookError)) throw e;
        failure = e;
      }
    }
    if (kept !== node) {
      parent.children.pop();
      if (kept) parent.children.push(kept);
    }
  });
  parser.on('text', (t) => {
    if (stack.length === 1) return;  // around the root element
    stack[stack.length - 1].children.push({ text: t, space: isSpaceOnly(t) });
  });
  parser.on('cdata', (t) => {
    dropTrailingSpace();
    stack[stack.length - 1].children.push({ text: t, space: false });
  });
  parser.on('comment', dropTrailingSpace);
  parser.on('processinginstruction', dropTrailingSpace);
  parser.write(text).close();
  if (failure) throw failure;
  return root;
}

// --- Shared by both kinds ------------------------------------------------

// Counts the cells kept and refuses more than MAX_CELLS.
class CellBudget {
  constructor() { this.used = 0; }
  take(cells) {
    if (cells > MAX_CELLS - this.used) {
      throw tooLarge(`table too large: more than ${MAX_CELLS} filled cells`);
    }
    this.used += cells;
  }
}

function beyondLimits() {
  return tooLarge(`table too large: a filled cell beyond row ${MAX_ROWS} or column ${MAX_COLUMNS}`);
}

// --- .xlsx -------------------------------------------------------------------

const U64 = (1n << 64n) - 1n;

function directoryOf(part) {
  const slash = part.lastIndexOf('/');
  return slash < 0 ? '' : part.slice(0, slash + 1);
}

// A relationship's target, relative to the directory of the part that has it
// or absolute from the archive's root; "." and ".." are resolved.
function resolveTarget(base, target) {
  const joined = target.startsWith('/') ? target.slice(1) : base + target;
  const parts = [];
  for (const piece of joined.split('/')) {
    if (piece === '..') {
      parts.pop();
    } else if (piece !== '' && piece !== '.') {
      parts.push(piece);
    }
  }
  return parts.join('/');
}

// A decimal number without sign, as a BigInt below 2^64; null otherwise.
function readUnsigned(text) {
  if (!/^[0-9]+$/.test(text)) return null;
  let value = 0n;
  for (const ch of text) {
    if (value > (U64 - 9n) / 10n) return null;
    value = value * 10n + BigInt(ch.charCodeAt(0) - 48);
  }
  return value;
}

// The 0-based column of a cell reference such as "F7"; null when it has none.
function columnOfReference(ref) {
  let n = 0;
  let i = 0;
  for (; i < ref.length && /[A-Za-z]/.test(ref[i]); i++) {
    if (i >= 7) return null;
    n = n * 26 + (ref.charCodeAt(i) | 32) - 96;
  }
  return i === 0 ? null : n - 1;
}

class XlsxBook {
  constructor(bytes, state) {
    this.state = state;
    this.zip = new ZipParts(bytes, 'an .xlsx workbook', () => state.loose);
    let workbookPart = 'xl/workbook.xml';
    for (const r of this.relationships('')) {
      if (r.type.endsWith('/officeDocument')) workbookPart = r.target;
    }
    const text = this.zip.read(workbookPart);
    if (!text) throw unreadable(`not an .xlsx workbook (it has no ${workbookPart})`);
    const workbook = parseXml(text, workbookPart, this.state);
    this.rels = this.relationships(workbookPart);
    this.sharedPart = '';
    for (const r of this.rels) {
      if (r.type.endsWith('/sharedStrings')) this.sharedPart = r.target;
    }
    this.shared = null;
    this.budget = new CellBudget();
    this.sheets = children(child(child(workbook, 'workbook'), 'sheets')).filter((s) => is(s, 'sheet'));
    this.names = this.sheets.map((s) => attr(s, 'name') ?? '');
  }

  relationships(part) {
    const dir = directoryOf(part);
    const relsPart = `${dir}_rels/${part.slice(dir.length)}.rels`;
    const text = this.zip.read(relsPart);
    if (!text) return [];
    const doc = parseXml(text, relsPart, this.state);
    return children(child(doc, 'Relationships')).filter((r) => is(r, 'Relationship')).map((r) => ({
      id: attr(r, 'Id') ?? '',
      type: attr(r, 'Type') ?? '',
      target: resolveTarget(dir, attr(r, 'Target') ?? ''),
    }));
  }

  readShared() {
    const strings = [];
    if (!this.sharedPart) return strings;
    const text = this.zip.read(this.sharedPart);
    if (!text) return strings;
    // Each string item as it closes.
    parseXml(text, this.sharedPart, this.state, {
      open(node, parent) {
        if (parent.local === '' && node.local === 'sst' && !parent.seen) {
          parent.seen = true;
          node.sst = true;
        } else if (parent.sst && node.local === 'si') {
          node.item = true;
        }
      },
      close(node) {
        if (!node.item) return node;
        strings.push(stringItem(node, 0));
        return null;
      },
    });
    return strings;
  }

  sheet(index) {
    const s = this.sheets[index];
    const name = this.names[index];
    const id = attrLocal(s, 'id') ?? '';
    const rel = this.rels.find((r) => r.id === id);
    if (!rel) throw damagedXlsx(`sheet "${name}" has no part`);
    // Only the strings of a sheet that is read are needed; they are read once.
    if (this.shared === null) this.shared = this.readShared();
    const text = this.zip.read(rel.target);
    if (!text) throw damagedXlsx(`sheet "${name}" is missing (${rel.target})`);
    const rows = new XlsxRows(this.shared, this.budget);
    parseXml(text, rel.target, this.state, rows.hooks());
    return { name, rows: rows.rows };
  }
}

function damagedXlsx(cause) {
  return unreadable(`damaged .xlsx workbook: ${cause}`);
}

// The text of a string item (<si>, <is>): its <t> elements, the runs' <t>
// included, the phonetic guides (<rPh>) left out.
function stringItem(node, depth) {
  if (depth > MAX_DEPTH) throw damagedXlsx('elements nested too deeply');
  let out = '';
  for (const c of children(node)) {
    if (is(c, 't')) {
      out += firstText(c);
    } else if (is(c, 'r')) {
      out += stringItem(c, depth + 1);
    }
  }
  return out;
}

const MAX_ROWS_BIG = BigInt(MAX_ROWS);

// The rows of a sheet, taken as its part is parsed: the rows of the
// worksheet's first <sheetData>, each as it closes, its cells summarized as
// they close.
class XlsxRows {
  constructor(shared, budget) {
    this.shared = shared;
    this.budget = budget;
    this.rows = [];
    this.rowNumber = 0n;
  }

  hooks() {
    return {
      open(node, parent) {
        if (parent.local === '' && node.local === 'worksheet' && !parent.seen) {
          parent.seen = true;
          node.part = 'worksheet';
        } else if (parent.part === 'worksheet' && node.local === 'sheetData' && !parent.seen) {
          parent.seen = true;
          node.part = 'sheetData';
        } else if (parent.part === 'sheetData' && node.local === 'row') {
          node.part = 'row';
        } else if (parent.part === 'row' && node.local === 'c') {
          node.part = 'c';
        }
      },
      close: (node) => {
        if (node.part === 'c') {
          const type = attr(node, 't') ?? '';
          return { cell: true, ref: attr(node, 'r'), type, v: firstText(child(node, 'v')),
                   is: type === 'inlineStr' ? child(node, 'is') : null };
        }
        if (node.part === 'row') {
          this.row(node);
          return null;
        }
        return node;
      },
    };
  }

  row(row) {
    const r = attr(row, 'r');
    let number = (this.rowNumber + 1n) & U64;
    if (r !== undefined) {
      number = readUnsigned(r);
      if (number === null) throw damagedXlsx(`row number "${r}"`);
    }
    if (number <= this.rowNumber) throw damagedXlsx(`row ${number} out of order`);
    this.rowNumber = number;
    const cells = [];
    let column = 0;  // the next column, 0-based
    for (const c of row.children) {
      if (!c.cell) continue;
      const { ref } = c;
      let at = column;
      if (ref !== undefined) {
        at = columnOfReference(ref);
        if (at === null) throw damagedXlsx(`cell reference "${ref}"`);
      }
      if (cells.length > 0 && at <= cells[cells.length - 1].column) {
        throw damagedXlsx(`cell ${ref ?? ''} out of order`);
      }
      column = at + 1;
      let text;
      let isNumber = false;
      if (c.type === 's') {
        const index = readUnsigned(c.v);
        if (index === null || index >= BigInt(this.shared.length)) {
          throw damagedXlsx(`shared string "${c.v}" does not exist`);
        }
        text = this.shared[Number(index)];
      } else if (c.type === 'inlineStr') {
        text = stringItem(c.is, 0);
      } else {
        text = c.v;
        isNumber = c.type === '' || c.type === 'n';
      }
      if (text === '') continue;
      if (at >= MAX_COLUMNS || number > MAX_ROWS_BIG) throw beyondLimits();
      this.budget.take(1);
      cells.push({ column: at, number: isNumber, text });
    }
    if (cells.length > 0) this.rows.push({ number: Number(number), cells });
  }
}

// --- .ods --------------------------------------------------------------------

function damagedOds(cause) {
  return unreadable(`damaged .ods spreadsheet: ${cause}`);
}

// A count attribute such as table:number-rows-repeated: 1 when it is
// missing, at most MAX_REPEAT.
function count(node, local) {
  const text = attrLocal(node, local);
  if (text === undefined) return 1;
  let n = 0;
  for (const ch of text) {
    if (ch < '0' || ch > '9') throw damagedOds(`${local} "${text}"`);
    n = Math.min(n * 10 + (ch.charCodeAt(0) - 48), MAX_REPEAT);
  }
  return n === 0 ? 1 : n;
}

// The text of a paragraph: its characters, spans and links, the spaces of
// <text:s>, tabs and line breaks; notes and annotations are left out.
function paragraph(node, depth) {
  if (depth > MAX_DEPTH) throw damagedOds('elements nested too deeply');
  let out = '';
  for (const c of node.children) {
    if (c.text !== undefined) {
      out += c.text;
    } else if (c.local === 's') {
      out += ' '.repeat(Math.min(count(c, 'c'), MAX_SPACES));
    } else if (c.local === 'tab') {
      out += '\t';
    } else if (c.local === 'line-break') {
      out += '\n';
    } else if (c.local !== 'note' && c.local !== 'annotation') {
      out += paragraph(c, depth + 1);
    }
  }
  return out;
}

// The value of a cell: numbers by office:value, dates, times and booleans by
// their value attributes, text by its paragraphs.
function cellValue(cell) {
  const type = attrLocal(cell, 'value-type') ?? '';
  if (type === 'float' || type === 'percentage' || type === 'currency') {
    const v = attrLocal(cell, 'value');
    if (v !== undefined) return { number: true, text: v };
  } else if (type === 'date' || type === 'time' || type === 'boolean') {
    const v = attrLocal(cell, `${type}-value`);
    if (v !== undefined) return { number: false, text: v };
  } else if (type === 'string') {
    const v = attrLocal(cell, 'string-value');
    if (v !== undefined) return { number: false, text: v };
  }
  const texts = [];
  for (const p of cell.children) {
    if (is(p, 'p') || is(p, 'h')) texts.push(paragraph(p, 0));
  }
  return { number: false, text: texts.join('\n') };
}

// What stands for a cell of a table's row once it has been parsed: its span
// and value, or the error that reading them meets (thrown only when the
// sheet is read, as the desktop meets it).
function cellSummary(node) {
  try {
    const span = count(node, 'number-columns-repeated');
    const value = cellValue(node);
    return { cell: true, span, number: value.number, text: value.text };
  } catch (e) {
    if (!(e instanceof WorkbookError)) throw e;
    return { cell: true, error: e };
  }
}

function rowSummary(node) {
  const summary = { row: true, cells: node.children.filter((c) => c.cell) };
  try {
    summary.repeat = count(node, 'number-rows-repeated');
  } catch (e) {
    if (!(e instanceof WorkbookError)) throw e;
    summary.error = e;
  }
  return summary;
}

const ROW_SETS = new Set(['table-row-group', 'table-header-rows', 'table-rows']);

// The hooks of content.xml: the rows of the tables of the first
// <office:spreadsheet> (in row groups, header rows and row sets too) and
// their cells as summaries.
const contentHooks = {
  open(node, parent) {
    const first = (ctx) => {
      if (parent.seen) return;
      parent.seen = true;
      node.ctx = ctx;
    };
    if (parent.local === '' && node.local === 'document-content') first('content');
    else if (parent.ctx === 'content' && node.local === 'body') first('body');
    else if (parent.ctx === 'body' && node.local === 'spreadsheet') first('spreadsheet');
    else if (parent.ctx === 'spreadsheet' && node.local === 'table') node.ctx = 'rows';
    else if (parent.ctx === 'rows' && ROW_SETS.has(node.local)) node.ctx = 'rows';
    else if (parent.ctx === 'rows' && node.local === 'table-row') node.ctx = 'row';
    else if (parent.ctx === 'row' && (node.local === 'table-cell' || node.local === 'covered-table-cell')) node.ctx = 'cell';
  },
  close(node) {
    if (node.ctx === 'cell') return cellSummary(node);
    if (node.ctx === 'row') return rowSummary(node);
    return node;
  },
};

function odsRows(table, budget) {
  const rows = [];
  let next = 1;  // the number of the next row
  const row = (summary) => {
    if (summary.error) throw summary.error;
    const { repeat } = summary;
    const cells = [];
    let column = 0;
    for (const c of summary.cells) {
      if (c.error) throw c.error;
      const { span } = c;
      if (c.text !== '') {
        if (column + span > MAX_COLUMNS) throw beyondLimits();
        budget.take(span > MAX_CELLS ? MAX_CELLS + 1 : span);
        for (let k = 0; k < span; k++) cells.push({ column: column + k, number: c.number, text: c.text });
      }
      column = Math.min(column + span, MAX_REPEAT);
    }
    if (cells.length > 0) {
      if (next + repeat - 1 > MAX_ROWS) throw beyondLimits();
      // The first copy is counted above; every further copy counts again.
      const more = repeat - 1;
      if (more > 0) {
        budget.take(more > Math.floor(MAX_CELLS / cells.length) ? MAX_CELLS + 1 : more * cells.length);
      }
      for (let k = 0; k < repeat; k++) rows.push({ number: next + k, cells });
    }
    next = Math.min(next + repeat, MAX_REPEAT);
  };
  const walk = (parent, depth) => {
    if (depth > MAX_DEPTH) throw damagedOds('elements nested too deeply');
    for (const n of parent.children) {
      if (n.row) {
        row(n);
      } else if (ROW_SETS.has(n.local)) {
        walk(n, depth + 1);
      }
    }
  };
  walk(table, 0);
  return rows;
}

const ODS_TYPE = 'application/vnd.oasis.opendocument.spreadsheet';

class OdsBook {
  constructor(bytes, state) {
    this.state = state;
    const zip = new ZipParts(bytes, 'an .ods spreadsheet', () => state.loose);
    const mimetype = zip.read('mimetype');
    if (mimetype && binaryString(mimetype) !== ODS_TYPE) {
      throw new WorkbookError(NOT_THIS_TYPE, `not an .ods spreadsheet (it is ${binaryString(mimetype)})`, mimetype);
    }
    const content = zip.read('content.xml');
    if (!content) throw unreadable('not an .ods spreadsheet (it has no content.xml)');
    const doc = parseXml(content, 'content.xml', this.state, contentHooks);
    const spreadsheet = child(child(child(doc, 'document-content'), 'body'), 'spreadsheet');
    this.sheets = children(spreadsheet).filter((t) => is(t, 'table'));
    this.names = this.sheets.map((t) => attrLocal(t, 'name') ?? '');
    this.budget = new CellBudget();
  }

  sheet(index) {
    return { name: this.names[index], rows: odsRows(this.sheets[index], this.budget) };
  }
}

// Opens a workbook: kind 'xlsx' or 'ods'. The result has `names` (the
// sheets in the workbook's order), `sheet(index)` ({name, rows: [{number,
// cells: [{column, number, text}]}]}, the cells of a sheet read in the
// workbook's order, sharing the workbook's cell budget). `state.loose` tells
// whether texts must be encoded with encodeText's stray bytes. Throws
// WorkbookError.
export function openWorkbook(kind, bytes, state = { loose: false }) {
  return kind === 'ods' ? new OdsBook(bytes, state) : new XlsxBook(bytes, state);
}

// --- The module's side -----------------------------------------------------
// workbookBridge() returns the function that the calculation module calls
// (as Module.ormicWorkbook(op, index, bytes)); each call answers with bytes,
// little-endian:
//   op 0 (.xlsx) / 1 (.ods), the file's bytes: opens the workbook;
//        u8 0, u32 sheet count, per sheet u32 length + name
//   op 2, index: reads that sheet of the open workbook;
//        u8 0, u32 row count, per row f64 number + u32 cell count, per cell
//        u32 column, u8 1 for a number, u32 length + text
//   op 3: closes the workbook; u8 0
// An error answers u8 1 (unreadable) or 2 (too large) and the message, or
// u8 3 and the mimetype of an .ods archive that is something else.

class Writer {
  constructor() {
    this.buffer = new Uint8Array(1024);
    this.view = new DataView(this.buffer.buffer);
    this.length = 0;
  }
  room(n) {
    if (this.length + n <= this.buffer.length) return;
    let size = this.buffer.length * 2;
    while (size < this.length + n) size *= 2;
    const bigger = new Uint8Array(size);
    bigger.set(this.buffer.subarray(0, this.length));
    this.buffer = bigger;
    this.view = new DataView(bigger.buffer);
  }
  u8(v) { this.room(1); this.buffer[this.length++] = v; }
  u32(v) { this.room(4); this.view.setUint32(this.length, v, true); this.length += 4; }
  f64(v) { this.room(8); this.view.setFloat64(this.length, v, true); this.length += 8; }
  bytes(b) { this.u32(b.length); this.room(b.length); this.buffer.set(b, this.length); this.length += b.length; }
  done() { return this.buffer.subarray(0, this.length); }
}

export function workbookBridge() {
  let book = null;
  let state = { loose: false };
  return (op, index, bytes) => {
    const out = new Writer();
    try {
      if (op === 0 || op === 1) {
        book = null;
        state = { loose: false };
        book = openWorkbook(op === 1 ? 'ods' : 'xlsx', bytes, state);
        out.u8(0);
        out.u32(book.names.length);
        for (const name of book.names) out.bytes(encodeText(name, state.loose));
      } else if (op === 2) {
        const sheet = book.sheet(index);
        out.u8(0);
        out.u32(sheet.rows.length);
        // The texts of repeated cells and rows are encoded once.
        const encoded = new Map();
        for (const row of sheet.rows) {
          out.f64(row.number);
          out.u32(row.cells.length);
          for (const cell of row.cells) {
            let bytes = encoded.get(cell.text);
            if (!bytes) {
              bytes = encodeText(cell.text, state.loose);
              if (encoded.size < 65536) encoded.set(cell.text, bytes);
            }
            out.u32(cell.column);
            out.u8(cell.number ? 1 : 0);
            out.bytes(bytes);
          }
        }
      } else {
        book = null;
        out.u8(0);
      }
    } catch (e) {
      // Anything else (the browser out of memory) is an unreadable table too.
      const error = e instanceof WorkbookError ? e
        : unreadable(`the workbook could not be read: ${(e && e.message) || e}`);
      const failed = new Writer();
      failed.u8(error.kind);
      failed.bytes(error.kind === NOT_THIS_TYPE ? error.detail : encodeText(error.message, state.loose));
      return failed.done();
    }
    return out.done();
  };
}
