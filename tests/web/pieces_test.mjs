// SPDX-License-Identifier: GPL-3.0-or-later
// The page's byte handling under Node.js: report bytes regrouped into pieces
// of whole lines (web/src/line_pieces.js).
// Usage: node tests/web/pieces_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LinePieces } from '../../web/src/line_pieces.js';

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
