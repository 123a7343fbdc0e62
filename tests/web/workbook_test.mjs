// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition's workbook reader (web/src/workbook.js) under Node.js, where
// the core's spreadsheet tests (run against it in the WebAssembly build) do
// not reach: zip bombs refused while they inflate, truncated and damaged
// archives, part names without regard to case, repeated .ods rows and
// columns, the order of errors, the text nodes the desktop's XML parser
// keeps, and texts handed to the module byte for byte.
// Usage: node tests/web/workbook_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import {
  TOO_LARGE, UNREADABLE, openWorkbook, workbookBridge,
} from '../../web/src/workbook.js';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { Deflate, deflateSync } = require('fflate');

const ROOT = new URL('../..', import.meta.url);
const bytes = (s) => (typeof s === 'string' ? Buffer.from(s, 'latin1') : s);

function crc32(data) {
  let c = ~0;
  for (const b of data) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

// A zip archive of entries {name, data (bytes or latin1 string), stored,
// compressed (the compressed bytes as given), size/crc/flags (what the
// directory claims instead of the truth)}.
function zip(entries) {
  const locals = [];
  const directory = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, 'latin1');
    const data = e.data === undefined ? null : bytes(e.data);
    const packed = e.compressed ?? (e.stored ? data : deflateSync(data));
    const fields = {
      method: e.stored ? 0 : 8,
      flags: e.flags ?? 0,
      crc: e.crc ?? crc32(data),
      size: e.size ?? data.length,
      packed: packed.length,
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(fields.flags, 6);
    local.writeUInt16LE(fields.method, 8);
    local.writeUInt32LE(fields.crc, 14);
    local.writeUInt32LE(fields.packed, 18);
    local.writeUInt32LE(fields.size, 22);
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(fields.flags, 8);
    central.writeUInt16LE(fields.method, 10);
    central.writeUInt32LE(fields.crc, 16);
    central.writeUInt32LE(fields.packed, 20);
    central.writeUInt32LE(fields.size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, packed);
    directory.push(central, name);
    offset += 30 + name.length + packed.length;
  }
  const dir = Buffer.concat(directory);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  return new Uint8Array(Buffer.concat([...locals, dir, end]));
}

const ODS = 'application/vnd.oasis.opendocument.spreadsheet';
const odsContent = (tables) =>
  '<office:document-content xmlns:office="o" xmlns:table="t" xmlns:text="x"><office:body>' +
  `<office:spreadsheet>${tables}</office:spreadsheet></office:body></office:document-content>`;

// An .xlsx workbook: its parts by name (the relationships that tie
// workbook, sheets and shared strings are given by the caller).
const xlsx = (parts) => zip(Object.entries(parts).map(([name, data]) => ({ name, data })));

// The archive of one part with its directory entry pointing to another
// local header.
function localHeaderAt(archive, offset) {
  const view = new DataView(archive.buffer);
  view.setUint32(view.getUint32(archive.length - 6, true) + 42, offset, true);
  return archive;
}

// Deflated zeros: `mib` MiB of them, then bytes that are no deflate data.
function zerosThenGarbage(mib) {
  const pieces = [];
  const deflater = new Deflate({ level: 1 }, (chunk) => pieces.push(chunk));
  const zeros = new Uint8Array(1 << 20);
  for (let i = 0; i < mib; i++) deflater.push(zeros);
  pieces.push(new Uint8Array(64).fill(0xff));
  return Buffer.concat(pieces);
}

// The message and kind of a workbook's error, opening it and reading every sheet.
function failure(kind, data) {
  try {
    const book = openWorkbook(kind, data);
    book.names.forEach((_, i) => book.sheet(i));
  } catch (e) {
    return { kind: e.kind, message: e.message };
  }
  return null;
}

test('archives that are refused, and how', () => {
  const example = new Uint8Array(readFileSync(new URL('examples/garnet_peridotite.xlsx', ROOT)));
  const workbook = { name: 'xl/workbook.xml', data: '<workbook><sheets/></workbook>' };
  const space = ' '.repeat(30 << 20);
  const cases = [
    { what: 'no zip archive', kind: 'xlsx', data: bytes('Sample,P,T\n'),
      error: [UNREADABLE, 'not an .xlsx workbook (not a zip archive)'] },
    { what: 'a truncated archive', kind: 'xlsx', data: example.subarray(0, example.length - 40),
      error: [UNREADABLE, 'not an .xlsx workbook (not a zip archive)'] },
    { what: 'damaged deflate data', kind: 'xlsx',
      data: zip([{ ...workbook, compressed: Buffer.from('not deflate data at all') }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a wrong checksum', kind: 'xlsx', data: zip([{ ...workbook, crc: 1234 }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a local header beyond the end', kind: 'xlsx', data: localHeaderAt(zip([workbook]), 0xfff0),
      error: [UNREADABLE, 'damaged or encrypted an .xlsx workbook: xl/workbook.xml'] },
    // Its signature is not checked; its lengths lead to no deflate data.
    { what: 'a local header elsewhere', kind: 'xlsx', data: localHeaderAt(zip([workbook]), 2),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    // The desktop's zip library checks the size claimed for a stored part
    // only, the checksum for every part.
    { what: 'a wrong size of a deflated part', kind: 'xlsx', data: zip([{ ...workbook, size: 9999 }]), error: null },
    { what: 'a wrong size of a stored part', kind: 'xlsx', data: zip([{ ...workbook, stored: true, size: 9999 }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'an encrypted part', kind: 'xlsx', data: zip([{ ...workbook, flags: 1 }]),
      error: [UNREADABLE, 'damaged or encrypted an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a part whose directory entry claims more than 32 MiB', kind: 'ods',
      data: zip([{ name: 'content.xml', data: '<a/>', size: 40 << 20 }]),
      error: [TOO_LARGE, 'table too large: content.xml expands to more than 32 MiB'] },
    // The directory claims 100 bytes; the data inflates to 40 MiB of zeros
    // and then is damaged: the reader must stop at 32 MiB as it inflates,
    // before it could meet the damage.
    { what: 'a zip bomb', kind: 'ods',
      data: zip([{ name: 'content.xml', compressed: zerosThenGarbage(40), size: 100, crc: 0 }]),
      error: [TOO_LARGE, 'table too large: content.xml expands to more than 32 MiB'] },
    { what: 'parts that together expand to more than 64 MiB', kind: 'xlsx',
      data: xlsx({
        'xl/workbook.xml': `<workbook>${space}<sheets><sheet name="S" r:id="r1"/></sheets></workbook>`,
        'xl/_rels/workbook.xml.rels': '<Relationships>' +
          '<Relationship Id="r1" Type="x/worksheet" Target="s.xml"/>' +
          '<Relationship Id="r2" Type="x/sharedStrings" Target="strings.xml"/></Relationships>',
        'xl/strings.xml': `<sst>${space}</sst>`,
        'xl/s.xml': `<worksheet>${' '.repeat(5 << 20)}</worksheet>`,
      }),
      error: [TOO_LARGE, 'table too large: its parts expand to more than 64 MiB'] },
    { what: 'another kind of OpenDocument file', kind: 'ods',
      data: zip([{ name: 'mimetype', data: 'application/vnd.oasis.opendocument.text', stored: true }]),
      error: [3, 'not an .ods spreadsheet (it is application/vnd.oasis.opendocument.text)'] },
  ];
  for (const c of cases) {
    assert.deepEqual(failure(c.kind, c.data), c.error && { kind: c.error[0], message: c.error[1] }, c.what);
  }
});

test('parts are found without regard to the case of ASCII letters', () => {
  const book = openWorkbook('xlsx', xlsx({
    '_RELS/.rels': '<Relationships><Relationship Id="a" Type="x/officeDocument" Target="XL/Book.xml"/></Relationships>',
    'xl/BOOK.XML': '<x:workbook xmlns:x="s" xmlns:r="r"><x:sheets>' +
      '<x:sheet name="One" r:id="s1"/><x:sheet name="Two" r:id="s2"/></x:sheets></x:workbook>',
    'Xl/_Rels/book.xml.RELS': '<Relationships>' +
      '<Relationship Id="s1" Type="x/worksheet" Target="./sheets/../Sheets/A.xml"/>' +
      '<Relationship Id="s2" Type="x/worksheet" Target="/xl/sheets/b.xml"/></Relationships>',
    'XL/SHEETS/a.xml': '<worksheet><sheetData><row><c><v>1</v></c><c r="C1" t="str"><v>x</v></c></row></sheetData></worksheet>',
    'xl/sheets/B.XML': '<worksheet><sheetData><row r="4"><c t="inlineStr"><is><t>y</t></is></c></row></sheetData></worksheet>',
  }));
  assert.deepEqual(book.names, ['One', 'Two']);
  assert.deepEqual(book.sheet(0).rows, [{ number: 1, cells: [
    { column: 0, number: true, text: '1' }, { column: 2, number: false, text: 'x' }] }]);
  assert.deepEqual(book.sheet(1).rows, [{ number: 4, cells: [{ column: 0, number: false, text: 'y' }] }]);
});

test('.ods rows and columns repeated, texts and values of cells', () => {
  const table =
    '<table:table table:name="S">' +
    '<table:table-row table:number-rows-repeated="99999999999"/>' +  // empty: counted only
    '<table:table-row table:number-rows-repeated="2">' +
    '<table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="1.5"/>' +
    '<table:covered-table-cell/><table:table-cell table:number-columns-repeated="5"/>' +
    '<table:table-cell office:value-type="date" office:date-value="2024-01-02"><text:p>2 Jan</text:p></table:table-cell>' +
    '</table:table-row>' +
    '<table:table-row-group><table:table-header-rows><table:table-row><table:table-cell>' +
    '<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d<office:annotation><text:p>n</text:p>' +
    // The blank between the spans is dropped, as the desktop's XML parser does.
    '</office:annotation><text:span>e</text:span> <text:span>f</text:span></text:p><text:p> </text:p>' +
    '</table:table-cell><table:table-cell office:value-type="string" office:string-value="s"/>' +
    '<table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell>' +
    '</table:table-row></table:table-header-rows></table:table-row-group></table:table>';
  const rowA = [{ column: 0, number: true, text: '1.5' }, { column: 1, number: true, text: '1.5' },
                { column: 8, number: false, text: '2024-01-02' }];
  const book = openWorkbook('ods', zip([{ name: 'mimetype', data: ODS, stored: true },
                                        { name: 'content.xml', data: odsContent(table) }]));
  assert.deepEqual(book.names, ['S']);
  const start = 99999999999 + 1;
  // Beyond the last row a sheet may have: refused, not laid out.
  assert.throws(() => book.sheet(0), {
    kind: TOO_LARGE, message: 'table too large: a filled cell beyond row 2147483648 or column 1048576' });

  const near = table.replace('99999999999', '1000');
  const rows = openWorkbook('ods', zip([{ name: 'content.xml', data: odsContent(near) }])).sheet(0).rows;
  assert.ok(start > 2 ** 31);
  assert.deepEqual(rows, [
    { number: 1001, cells: rowA },
    { number: 1002, cells: rowA },
    { number: 1003, cells: [{ column: 0, number: false, text: 'a   b\tc\ndef\n ' },
                            { column: 1, number: false, text: 's' },
                            { column: 2, number: true, text: '0.25' }] },
  ]);
});

test('errors come in the desktop\'s order: the part\'s XML first, then the sheets read', () => {
  const book = (sheet) => xlsx({
    'xl/workbook.xml': '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  });
  const outOfOrder = '<worksheet><sheetData><row r="5"><c><v>1</v></c></row><row r="2"/>';
  assert.deepEqual(failure('xlsx', book(`${outOfOrder}</sheetData></worksheet>`)),
                   { kind: UNREADABLE, message: 'damaged .xlsx workbook: row 2 out of order' });
  // (The XML parser's own words follow the part's name.)
  const damaged = failure('xlsx', book(`${outOfOrder}</sheetData></worksheet`));
  assert.equal(damaged.kind, UNREADABLE);
  assert.match(damaged.message, /^damaged spreadsheet: xl\/s\.xml: line 1, column \d+: ./);
  // A damaged row in a sheet that is not read is never met.
  const tables = '<table:table table:name="A"><table:table-row><table:table-cell office:value-type="float" ' +
    'office:value="2"/></table:table-row></table:table><table:table table:name="B">' +
    '<table:table-row table:number-rows-repeated="x"/></table:table>';
  const ods = openWorkbook('ods', zip([{ name: 'content.xml', data: odsContent(tables) }]));
  assert.deepEqual(ods.names, ['A', 'B']);
  assert.deepEqual(ods.sheet(0).rows, [{ number: 1, cells: [{ column: 0, number: true, text: '2' }] }]);
  assert.throws(() => ods.sheet(1), { kind: UNREADABLE, message: 'damaged .ods spreadsheet: number-rows-repeated "x"' });
});

test('text nodes: whitespace alone in an element is kept, between elements dropped', () => {
  // The texts of <t> and <v> are their first text; a comment splits a text in
  // two. What the desktop's parser lets pass passes: an XML declaration and
  // processing instructions are not read, an unknown entity stays, a bare &
  // is a character as any other, of an attribute given twice the first
  // counts, text after the root is nothing.
  const sheet = '<?xml version=1 what?><worksheet><sheetData><row>' +
    '<c t="inlineStr"><is><t> </t><r><t>a</t></r> <r><t> b</t></r></is></c>' +
    '<c t="str"><v>x<!-- c -->y</v></c><c t="str"><v>&#233;&amp;&unknown;\x01</v></c><c><v> </v></c>' +
    '<c t="str"><v> <!-- c --></v></c><c t="str"><v><![CDATA[<z>]]></v></c>' +
    '<c t="str" t="n"><v>a & b<?pi &?>c</v></c></row></sheetData></worksheet>after';
  const book = openWorkbook('xlsx', xlsx({
    'xl/workbook.xml': '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  }));
  assert.deepEqual(book.sheet(0).rows[0].cells.map((c) => c.text), [' a b', 'x', 'é&&unknown;\x01', ' ', '<z>', 'a & b']);
});

// The module's answer to reading a sheet: its cells' texts as bytes.
function answerTexts(answer) {
  const view = new DataView(answer.buffer, answer.byteOffset, answer.byteLength);
  assert.equal(answer[0], 0);
  let at = 1;
  const rows = view.getUint32(at, true);
  at += 4;
  const texts = [];
  for (let r = 0; r < rows; r++) {
    at += 8;
    const cells = view.getUint32(at, true);
    at += 4;
    for (let c = 0; c < cells; c++) {
      at += 5;
      const n = view.getUint32(at, true);
      texts.push(Buffer.from(answer.subarray(at + 4, at + 4 + n)).toString('latin1'));
      at += 4 + n;
    }
  }
  assert.equal(at, answer.length);
  return texts;
}

test('texts reach the module byte for byte, UTF-8 or not', () => {
  const bridge = workbookBridge();
  const sheetXml = (cells) => `<worksheet><sheetData><row>${cells}</row></sheetData></worksheet>`;
  const parts = (sheet, name = 'S\xE9') => ({
    'xl/workbook.xml': `<workbook><sheets><sheet name="${name}" r:id="r1"/></sheets></workbook>`,
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  });
  // Latin-1 bytes (not UTF-8) beside UTF-8 text and a character reference.
  const loose = xlsx(parts(sheetXml('<c t="str"><v>K\xE9\xFF</v></c><c t="str"><v>\xC3\xA9&#233;</v></c>')));
  const opened = bridge(0, 0, loose);
  assert.deepEqual([...opened], [0, 1, 0, 0, 0, 2, 0, 0, 0, 0x53, 0xe9]);  // one sheet, "S\xE9"
  assert.deepEqual(answerTexts(bridge(2, 0, null)), ['K\xE9\xFF', '\xC3\xA9\xC3\xA9']);
  // An error's message, with the name as written.
  assert.deepEqual([...bridge(3, 0, null)], [0]);
  const noSheet = xlsx(Object.fromEntries(Object.entries(parts('')).filter(([n]) => n !== 'xl/s.xml')));
  assert.equal(bridge(0, 0, noSheet)[0], 0);
  const failed = bridge(2, 0, null);
  assert.equal(failed[0], UNREADABLE);
  assert.equal(Buffer.from(failed.subarray(5)).toString('latin1'),
               'damaged .xlsx workbook: sheet "S\xE9" is missing (xl/s.xml)');
  // In a workbook that is valid UTF-8 throughout, every text is as written
  // (the last private-use block included).
  bridge(0, 0, xlsx(parts(sheetXml('<c t="str"><v>\xC3\xA9\xF4\x8F\xBC\x80</v></c>'), 'S')));
  assert.deepEqual(answerTexts(bridge(2, 0, null)), ['\xC3\xA9\xF4\x8F\xBC\x80']);
});
