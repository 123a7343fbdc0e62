// SPDX-License-Identifier: GPL-3.0-or-later
// The page module's workbook readers (the desktop's .xlsx and .ods readers
// compiled to WebAssembly with their own zip reader and pugixml's source)
// under Node.js, where the core's spreadsheet tests do not reach: zip bombs
// refused while they inflate, truncated and damaged archives, part names
// without regard to case, repeated .ods rows and columns, the order of
// errors, the text nodes the XML parser keeps, and texts handed on byte for
// byte. Each workbook is read by build-web/bin/workbook_cells.js and, where
// the desktop build has it (build/bin, or ORMIC_NATIVE_BIN), by the desktop's
// workbook_cells too: both must give the same cells, or the same error.
// Usage: node tests/web/workbook_test.mjs   (after scripts/build-web.sh)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import zlib from 'node:zlib';

import { zip } from './zip_files.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;
const MODULE_READER = join(ROOT, 'build-web/bin/workbook_cells.js');
const NATIVE_READER = join(process.env.ORMIC_NATIVE_BIN || join(ROOT, 'build/bin'), 'workbook_cells');
const scratch = mkdtempSync(join(tmpdir(), 'ormic-workbooks-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const bytes = (s) => (typeof s === 'string' ? Buffer.from(s, 'latin1') : s);
// A text as the readers hand it on: its bytes, one character each.
const utf8 = (s) => Buffer.from(s, 'utf8').toString('latin1');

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
  archive.writeUInt32LE(offset, archive.readUInt32LE(archive.length - 6) + 42);
  return archive;
}

// Deflated zeros: `mib` MiB of them (the stream left open), then bytes that
// are no deflate data.
function zerosThenGarbage(mib) {
  const zeros = zlib.deflateRawSync(Buffer.alloc(mib << 20), { level: 1, finishFlush: zlib.constants.Z_SYNC_FLUSH });
  return Buffer.concat([zeros, Buffer.alloc(64, 0xff)]);
}

let count = 0;
if (!existsSync(NATIVE_READER)) {
  console.log(`# no ${NATIVE_READER} (build the desktop first): the module is not compared with it`);
}

// What each workbook reads as: {names, sheets: [{name, rows: [[number,
// [[column, number?, text]]]]}], error?: {kind, message}}, all of them read
// with one run of the module's reader (and of the desktop's), only the sheet
// `sheet` when it is given. The desktop's must be the same.
function read(books, sheet = null) {
  const files = books.map(({ ext, data }) => {
    const file = join(scratch, `book${count++}.${ext}`);
    writeFileSync(file, data);
    return file;
  });
  const args = [...(sheet === null ? [] : ['--sheet', sheet]), ...files];
  const run = (command, commandArgs) => {
    const out = execFileSync(command, commandArgs, { encoding: 'utf8', maxBuffer: 1 << 26 });
    const results = out.trimEnd().split('\n').map((line) => JSON.parse(line));
    assert.deepEqual(results.map((r) => r.file), files);
    return results.map(({ file, ...result }) => result);
  };
  const module = run(process.execPath, [MODULE_READER, ...args]);
  if (existsSync(NATIVE_READER)) {
    assert.deepEqual(module, run(NATIVE_READER, args), 'the desktop reads them otherwise');
  }
  return module;
}

test('archives that are refused, and how', () => {
  const example = readFileSync(join(ROOT, 'examples/garnet_peridotite.xlsx'));
  const workbook = { name: 'xl/workbook.xml', data: '<workbook><sheets/></workbook>' };
  const space = ' '.repeat(30 << 20);
  const UNREADABLE = 'unreadable';
  const TOO_LARGE = 'too large';
  const cases = [
    { what: 'no zip archive', ext: 'xlsx', data: bytes('Sample,P,T\n'),
      error: [UNREADABLE, 'not an .xlsx workbook (not a zip archive)'] },
    { what: 'a truncated archive', ext: 'xlsx', data: example.subarray(0, example.length - 40),
      error: [UNREADABLE, 'not an .xlsx workbook (not a zip archive)'] },
    { what: 'damaged deflate data', ext: 'xlsx',
      data: zip([{ ...workbook, compressed: Buffer.from('not deflate data at all') }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a wrong checksum', ext: 'xlsx', data: zip([{ ...workbook, crc: 1234 }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a local header beyond the end', ext: 'xlsx', data: localHeaderAt(zip([workbook]), 0xfff0),
      error: [UNREADABLE, 'damaged or encrypted an .xlsx workbook: xl/workbook.xml'] },
    // Its signature is not checked; its lengths lead to no deflate data.
    { what: 'a local header elsewhere', ext: 'xlsx', data: localHeaderAt(zip([workbook]), 2),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    // The size claimed is checked for a stored part only, the checksum for
    // every part.
    { what: 'a wrong size of a deflated part', ext: 'xlsx', data: zip([{ ...workbook, size: 9999 }]), error: null },
    { what: 'a wrong size of a stored part', ext: 'xlsx', data: zip([{ ...workbook, stored: true, size: 9999 }]),
      error: [UNREADABLE, 'damaged an .xlsx workbook: xl/workbook.xml'] },
    { what: 'an encrypted part', ext: 'xlsx', data: zip([{ ...workbook, flags: 1 }]),
      error: [UNREADABLE, 'damaged or encrypted an .xlsx workbook: xl/workbook.xml'] },
    { what: 'a part whose directory entry claims more than 32 MiB', ext: 'ods',
      data: zip([{ name: 'content.xml', data: '<a/>', size: 40 << 20 }]),
      error: [TOO_LARGE, 'table too large: content.xml expands to more than 32 MiB'] },
    // The directory claims 100 bytes; the data inflates to 40 MiB of zeros
    // and then is damaged: the reader must stop at 32 MiB as it inflates,
    // before it could meet the damage.
    { what: 'a zip bomb', ext: 'ods',
      data: zip([{ name: 'content.xml', compressed: zerosThenGarbage(40), size: 100, crc: 0 }]),
      error: [TOO_LARGE, 'table too large: content.xml expands to more than 32 MiB'] },
    { what: 'parts that together expand to more than 64 MiB', ext: 'xlsx',
      data: xlsx({
        'xl/workbook.xml': `<workbook>${space}<sheets><sheet name="S" r:id="r1"/></sheets></workbook>`,
        'xl/_rels/workbook.xml.rels': '<Relationships>' +
          '<Relationship Id="r1" Type="x/worksheet" Target="s.xml"/>' +
          '<Relationship Id="r2" Type="x/sharedStrings" Target="strings.xml"/></Relationships>',
        'xl/strings.xml': `<sst>${space}</sst>`,
        'xl/s.xml': `<worksheet>${' '.repeat(5 << 20)}</worksheet>`,
      }),
      error: [TOO_LARGE, 'table too large: its parts expand to more than 64 MiB'] },
    { what: 'another kind of OpenDocument file', ext: 'ods',
      data: zip([{ name: 'mimetype', data: 'application/vnd.oasis.opendocument.text', stored: true }]),
      error: [UNREADABLE, 'not an .ods spreadsheet (it is "application/vnd.oasis.opendocument.text")'] },
  ];
  const results = read(cases);
  cases.forEach((c, i) => {
    assert.deepEqual(results[i].error, c.error ? { kind: c.error[0], message: c.error[1] } : undefined, c.what);
  });
});

test('parts are found without regard to the case of ASCII letters', () => {
  const [book] = read([{ ext: 'xlsx', data: xlsx({
    '_RELS/.rels': '<Relationships><Relationship Id="a" Type="x/officeDocument" Target="XL/Book.xml"/></Relationships>',
    'xl/BOOK.XML': '<x:workbook xmlns:x="s" xmlns:r="r"><x:sheets>' +
      '<x:sheet name="One" r:id="s1"/><x:sheet name="Two" r:id="s2"/></x:sheets></x:workbook>',
    'Xl/_Rels/book.xml.RELS': '<Relationships>' +
      '<Relationship Id="s1" Type="x/worksheet" Target="./sheets/../Sheets/A.xml"/>' +
      '<Relationship Id="s2" Type="x/worksheet" Target="/xl/sheets/b.xml"/></Relationships>',
    'XL/SHEETS/a.xml': '<worksheet><sheetData><row><c><v>1</v></c><c r="C1" t="str"><v>x</v></c></row></sheetData></worksheet>',
    'xl/sheets/B.XML': '<worksheet><sheetData><row r="4"><c t="inlineStr"><is><t>y</t></is></c></row></sheetData></worksheet>',
  }) }]);
  assert.deepEqual(book, { names: ['One', 'Two'], sheets: [
    { name: 'One', rows: [[1, [[0, true, '1'], [2, false, 'x']]]] },
    { name: 'Two', rows: [[4, [[0, false, 'y']]]] },
  ] });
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
    // The blank between the spans is dropped, as the XML parser drops it.
    '</office:annotation><text:span>e</text:span> <text:span>f</text:span></text:p><text:p> </text:p>' +
    '</table:table-cell><table:table-cell office:value-type="string" office:string-value="s"/>' +
    '<table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell>' +
    '</table:table-row></table:table-header-rows></table:table-row-group></table:table>';
  const rowA = [[0, true, '1.5'], [1, true, '1.5'], [8, false, '2024-01-02']];
  const near = table.replace('99999999999', '1000');
  const [far, book] = read([
    { ext: 'ods', data: zip([{ name: 'mimetype', data: ODS, stored: true },
                             { name: 'content.xml', data: odsContent(table) }]) },
    { ext: 'ods', data: zip([{ name: 'content.xml', data: odsContent(near) }]) },
  ]);
  // Beyond the last row a sheet may have: refused, not laid out.
  assert.ok(99999999999 + 1 > 2 ** 31);
  assert.deepEqual(far, { names: ['S'], sheets: [], error: {
    kind: 'too large', message: 'table too large: a filled cell beyond row 2147483648 or column 1048576' } });
  assert.deepEqual(book, { names: ['S'], sheets: [{ name: 'S', rows: [
    [1001, rowA],
    [1002, rowA],
    [1003, [[0, false, 'a   b\tc\ndef\n '], [1, false, 's'], [2, true, '0.25']]],
  ] }] });
});

test('errors come in order: the part\'s XML first, then the sheets read', () => {
  const book = (sheet) => ({ ext: 'xlsx', data: xlsx({
    'xl/workbook.xml': '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  }) });
  const outOfOrder = '<worksheet><sheetData><row r="5"><c><v>1</v></c></row><row r="2"/>';
  const [rows, xml] = read([book(`${outOfOrder}</sheetData></worksheet>`), book(`${outOfOrder}</sheetData></worksheet`)]);
  assert.deepEqual(rows.error, { kind: 'unreadable', message: 'damaged .xlsx workbook: row 2 out of order' });
  // (The XML parser's own words follow the part's name.)
  assert.deepEqual(xml.error, { kind: 'unreadable', message: 'damaged spreadsheet: xl/s.xml: Error parsing end element tag' });
  // A damaged row in a sheet that is not read is never met.
  const tables = '<table:table table:name="A"><table:table-row><table:table-cell office:value-type="float" ' +
    'office:value="2"/></table:table-row></table:table><table:table table:name="B">' +
    '<table:table-row table:number-rows-repeated="x"/></table:table>';
  const ods = { ext: 'ods', data: zip([{ name: 'content.xml', data: odsContent(tables) }]) };
  assert.deepEqual(read([ods], 'A'), [{ names: ['A', 'B'], sheets: [{ name: 'A', rows: [[1, [[0, true, '2']]]] }] }]);
  assert.deepEqual(read([ods], 'B'), [{ names: ['A', 'B'], sheets: [], error: {
    kind: 'unreadable', message: 'damaged .ods spreadsheet: number-rows-repeated "x"' } }]);
});

test('text nodes: whitespace alone in an element is kept, between elements dropped', () => {
  // The texts of <t> and <v> are their first text; a comment splits a text in
  // two. What the XML parser lets pass passes: an XML declaration and
  // processing instructions are not read, an unknown entity stays, a bare &
  // is a character as any other, of an attribute given twice the first
  // counts, text after the root is nothing.
  const sheet = '<?xml version=1 what?><worksheet><sheetData><row>' +
    '<c t="inlineStr"><is><t> </t><r><t>a</t></r> <r><t> b</t></r></is></c>' +
    '<c t="str"><v>x<!-- c -->y</v></c><c t="str"><v>&#233;&amp;&unknown;\x01</v></c><c><v> </v></c>' +
    '<c t="str"><v> <!-- c --></v></c><c t="str"><v><![CDATA[<z>]]></v></c>' +
    '<c t="str" t="n"><v>a & b<?pi &?>c</v></c></row></sheetData></worksheet>after';
  const [book] = read([{ ext: 'xlsx', data: xlsx({
    'xl/workbook.xml': '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  }) }]);
  assert.deepEqual(book.sheets[0].rows[0][1].map((c) => c[2]),
                   [' a b', 'x', utf8('é&&unknown;\x01'), ' ', '<z>', 'a & b']);
});

test('texts are handed on byte for byte, UTF-8 or not', () => {
  const sheetXml = (cells) => `<worksheet><sheetData><row>${cells}</row></sheetData></worksheet>`;
  const parts = (sheet, name = 'S\xE9') => ({
    'xl/workbook.xml': `<workbook><sheets><sheet name="${name}" r:id="r1"/></sheets></workbook>`,
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="r1" Type="t" Target="s.xml"/></Relationships>',
    'xl/s.xml': sheet,
  });
  const noSheet = Object.fromEntries(Object.entries(parts('')).filter(([n]) => n !== 'xl/s.xml'));
  const [loose, missing, valid] = read([
    // Latin-1 bytes (not UTF-8) beside UTF-8 text and a character reference.
    { ext: 'xlsx', data: xlsx(parts(sheetXml('<c t="str"><v>K\xE9\xFF</v></c><c t="str"><v>\xC3\xA9&#233;</v></c>'))) },
    // An error's message, with the name as written.
    { ext: 'xlsx', data: xlsx(noSheet) },
    // In a workbook that is valid UTF-8 throughout, every text is as written
    // (the last private-use block included).
    { ext: 'xlsx', data: xlsx(parts(sheetXml('<c t="str"><v>\xC3\xA9\xF4\x8F\xBC\x80</v></c>'), 'S')) },
  ]);
  assert.deepEqual(loose, { names: ['S\xE9'], sheets: [
    { name: 'S\xE9', rows: [[1, [[0, false, 'K\xE9\xFF'], [1, false, '\xC3\xA9\xC3\xA9']]]] }] });
  assert.deepEqual(missing.error, { kind: 'unreadable', message: 'damaged .xlsx workbook: sheet "S\xE9" is missing (xl/s.xml)' });
  assert.deepEqual(valid.sheets[0].rows, [[1, [[0, false, '\xC3\xA9\xF4\x8F\xBC\x80']]]]);
});
