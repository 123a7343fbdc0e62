// SPDX-License-Identifier: GPL-3.0-or-later
// Report bytes as they come from the module (in pieces that may end inside a
// line), gathered into pieces of whole lines for the page: the page never
// sees a line cut in two, except the last line of a report without a line end.

function countNewlines(bytes) {
  let n = 0;
  for (let i = 0; i < bytes.length; i++) if (bytes[i] === 10) n++;
  return n;
}

export class LinePieces {
  constructor(capacity = 1 << 21) {
    this.buffer = new Uint8Array(capacity);
    this.size = 0;
  }

  add(bytes) {
    if (this.size + bytes.length > this.buffer.length) {
      const bigger = new Uint8Array(Math.max(this.buffer.length * 2, this.size + bytes.length));
      bigger.set(this.buffer.subarray(0, this.size));
      this.buffer = bigger;
    }
    this.buffer.set(bytes, this.size);
    this.size += bytes.length;
  }

  // The bytes gathered up to their last line end (all of them when `final`),
  // with the number of line ends in them; null when there are none.
  take(final) {
    let end = this.size;
    // Nothing gathered (and lastIndexOf from -1 would search the whole buffer).
    if (end === 0) return null;
    if (!final) {
      end = this.buffer.lastIndexOf(10, this.size - 1) + 1;
      if (end === 0) return null;
    }
    const bytes = this.buffer.slice(0, end);
    this.buffer.copyWithin(0, end, this.size);
    this.size -= end;
    return { bytes, newlines: countNewlines(bytes) };
  }
}
