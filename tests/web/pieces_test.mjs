// SPDX-License-Identifier: GPL-3.0-or-later
// The page's byte handling under Node.js: report bytes regrouped into pieces
// of whole lines (web/src/line_pieces.js); the results table's rows parsed
// into the rows on screen and the find in a report (web/src/text.js).
// Usage: node tests/web/pieces_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LinePieces } from '../../web/src/line_pieces.js';
import { ScreenRows, findInBlob, parseCsv } from '../../web/src/text.js';

const bytes = (s) => new TextEncoder().encode(s);
const text = (b) => new TextDecoder().decode(b);

test('pieces end at line ends and together are the bytes given', () => {
  // Inputs cut anywhere, taken after every input and once more at the end;
  // a take right after everything was taken finds nothing, not stale bytes.
  const cases = [
    { inputs: ['ab\ncd', 'e\nf', 'g\n'], pieces: ['ab\n', 'cde\n', 'fg\n'] },
    { inputs: ['abc', 'def', '\n'], pieces: ['abcdef\n'] },
    { inputs: ['a\n', '', 'b\nc'], pieces: ['a\n', 'b\n', 'c'] },
    { inputs: ['x'.repeat(70) + '\n', 'y'.repeat(50)], pieces: ['x'.repeat(70) + '\n', 'y'.repeat(50)] },
  ];
  for (const c of cases) {
    const p = new LinePieces(16);  // small, so that it grows
    const got = [];
    for (const input of c.inputs) {
      p.add(bytes(input));
      for (const final of [false, false]) {
        const piece = p.take(final);
        if (piece) got.push(piece);
      }
    }
    const last = p.take(true);
    if (last) got.push(last);
    assert.equal(p.take(true), null);
    assert.deepEqual(got.map((g) => text(g.bytes)), c.pieces, JSON.stringify(c.inputs));
    for (const g of got) assert.equal(g.newlines, text(g.bytes).split('\n').length - 1);
  }
});

test('results rows: RFC 4180 fields, the rows on screen with their facts', () => {
  const cases = [
    { text: 'a,b\r\n1,2\r\n', rows: [['a', 'b'], ['1', '2']] },
    { text: '"x, y","say ""hi""",\r\n', rows: [['x, y', 'say "hi"', '']] },
    { text: '"two\r\nlines",3\r\nlast', rows: [['two\r\nlines', '3'], ['last']] },
    { text: ',\r\n', rows: [['', '']] },
  ];
  for (const c of cases) assert.deepEqual(parseCsv(c.text), c.rows, JSON.stringify(c.text));

  // Columns 0 and 2 shown (2 with its sigma in 3); a Latin-1 name in one row;
  // at most three rows kept.
  const screen = new ScreenRows([{ value: 0 }, { value: 2, sigma: 3 }], 3);
  const latin1 = Uint8Array.from('K\xe9,1,2,3\r\n', (ch) => ch.charCodeAt(0));
  screen.add(Uint8Array.from([...bytes('A,x,0.5,0.1\r\n'), ...latin1]), Float64Array.from([0, 1, 40, NaN]));
  screen.add(bytes('B,y,nan,\r\nC,z,1,1\r\n'), Float64Array.from([80, 0, 120, 1]));
  assert.deepEqual(screen.take(), [
    { fields: ['A', '', '0.5', '0.1'], line: 0, fit: true },
    { fields: ['Ké', '', '2', '3'], line: 40, fit: null },
    { fields: ['B', '', 'nan', ''], line: 80, fit: false },
  ]);
  assert.deepEqual(screen.take(), []);
});

test('find in a report read in slices: first line at or after a line, any case, across slices', () => {
  // Lines of 100 bytes, about 3 MiB: the slices of 1 MiB cut lines.
  const lines = Array.from({ length: 32000 }, (_, i) => `${String(i).padStart(6, '0')} ${'.'.repeat(92)}`);
  lines[5] += 'Needle';
  lines[15000] = lines[15000].slice(0, 50) + 'nEEdle' + lines[15000].slice(56);
  lines[31999] += 'needle';
  lines[20] += 'café';
  lines[31000] += 'été';
  const content = Buffer.from(`${lines.join('\n')}\n`);
  const blob = { size: content.length };
  const read = (b, start, end) => content.subarray(start, end);
  const cases = [
    { query: 'needle', from: 0, line: 5 },
    { query: 'NEEDLE', from: 6, line: 15000 },
    { query: 'needle', from: 15001, line: 31999 },
    { query: 'needle', from: 32000, line: -1 },
    { query: '010486 ', from: 0, line: 10486 },  // the line the first slice ends in
    { query: 'haystack', from: 0, line: -1 },
    { query: '', from: 0, line: -1 },
    { query: 'é', from: 0, line: 20 },          // not ASCII: on the text
    { query: 'ÉTÉ', from: 21, line: 31000 },
  ];
  for (const c of cases) assert.equal(findInBlob(blob, c.query, c.from, read), c.line, JSON.stringify(c));
});
