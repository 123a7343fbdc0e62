// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a run and its monospaced view.
//
// The report is written by the worker into a file of the origin private file
// system; the page keeps only where each piece the worker wrote begins (its
// byte offset and its first line; pieces are about 1 MiB, each ending at a
// line end except possibly the last), and reads from the file the pieces that
// hold the lines on screen. A report of any size never becomes one string or
// one DOM tree, nor is it held in the browser's memory. The download is the
// file itself: the report's exact bytes. Where the browser has no such files,
// the worker sends the bytes and the pieces are kept as Blobs instead.

const utf8 = new TextDecoder('utf-8', { fatal: true });
const latin1 = new TextDecoder('iso-8859-1');

// Report bytes as text: UTF-8, or Latin-1 when they are not valid UTF-8
// (as the desktop window shows a report).
function decode(buffer) {
  try {
    return utf8.decode(buffer);
  } catch (e) {
    return latin1.decode(buffer);
  }
}

export class ReportStore {
  constructor() {
    this.clear();
  }

  clear() {
    this.pieces = [];  // { offset, size, firstLine, lines, blob }: lines = lines that start in the piece
    this.handle = null;    // Promise of the report file's handle, or null (Blob pieces)
    this.snapshot = null;  // the File last read from it (stale once the file grows)
    this.newlines = 0;
    this.openLine = false;  // the report so far ends inside a line
    this.size = 0;
    this.cache = new Map();  // piece index -> its lines (a few, least recently used first)
  }

  get lineCount() {
    return this.newlines + (this.openLine ? 1 : 0);
  }

  // The report from here on is in a file (a Promise of its handle).
  useFile(handle) {
    this.handle = handle;
    this.snapshot = null;
  }

  // A piece of `size` bytes holding `newlines` line ends, ending inside a line
  // when `open`; its bytes are given when there is no report file.
  add(size, newlines, open, bytes = null) {
    if (size === 0) return;
    this.pieces.push({
      offset: this.size,
      size,
      firstLine: this.newlines,
      lines: newlines + (open ? 1 : 0),
      blob: bytes ? new Blob([bytes]) : null,
    });
    this.newlines += newlines;
    this.openLine = open;
    this.size += size;
  }

  // The whole report: the file (once the worker has closed it), or a Blob of
  // the pieces.
  async blob() {
    if (this.handle) return (await this.handle).getFile();
    return new Blob(this.pieces.map((p) => p.blob), { type: 'text/plain' });
  }

  async pieceBytes(piece) {
    if (piece.blob) return piece.blob.arrayBuffer();
    const end = piece.offset + piece.size;
    // A File is a snapshot: once the worker has written more, reading it
    // fails, and a new one is taken.
    for (let attempt = 0; ; attempt++) {
      if (!this.snapshot || this.snapshot.size < end) this.snapshot = await (await this.handle).getFile();
      try {
        return await this.snapshot.slice(piece.offset, end).arrayBuffer();
      } catch (e) {
        if (attempt > 0 || e.name !== 'NotReadableError') throw e;
        this.snapshot = null;
      }
    }
  }

  async pieceLines(i) {
    let lines = this.cache.get(i);
    if (lines) {
      this.cache.delete(i);
    } else {
      const piece = this.pieces[i];
      lines = decode(await this.pieceBytes(piece)).split('\n');
      // A piece that ends with its line end leaves an empty string after it.
      if (lines.length > piece.lines) lines.length = piece.lines;
      if (this.cache.size >= 4) this.cache.delete(this.cache.keys().next().value);
    }
    this.cache.set(i, lines);
    return lines;
  }

  // The piece that holds line `line` (binary search over the first lines).
  pieceOf(line) {
    let lo = 0;
    let hi = this.pieces.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.pieces[mid].firstLine <= line) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // Lines [from, to) as strings without their line ends.
  async lines(from, to) {
    to = Math.min(to, this.lineCount);
    const out = [];
    if (from >= to || this.pieces.length === 0) return out;
    for (let i = this.pieceOf(from); i < this.pieces.length && this.pieces[i].firstLine < to; i++) {
      const piece = this.pieces[i];
      const lines = await this.pieceLines(i);
      const a = Math.max(from, piece.firstLine) - piece.firstLine;
      const b = Math.min(to, piece.firstLine + piece.lines) - piece.firstLine;
      for (let k = a; k < b; k++) out.push(lines[k]);
    }
    return out;
  }
}

const LINE_HEIGHT = 16;
// Browsers cannot lay out an element much taller than this; a longer report
// maps its lines onto this height (the scroll bar then moves by fractions of
// lines).
const MAX_HEIGHT = 8_000_000;

export class ReportView {
  constructor(box, store) {
    this.box = box;
    this.store = store;
    this.spacer = document.createElement('div');
    this.spacer.className = 'report-spacer';
    this.pre = document.createElement('pre');
    this.pre.className = 'report-lines';
    box.replaceChildren(this.spacer, this.pre);
    this.first = 0;
    this.generation = 0;
    this.queued = null;
    box.addEventListener('scroll', () => this.schedule());
    new ResizeObserver(() => this.schedule()).observe(box);
  }

  // Renders at the next frame (once however often it is asked for).
  schedule() {
    if (!this.queued) {
      this.queued = new Promise((resolve) => requestAnimationFrame(() => {
        this.queued = null;
        this.render().then(resolve);
      }));
    }
    return this.queued;
  }

  visibleLines() {
    return Math.ceil(this.box.clientHeight / LINE_HEIGHT) + 1;
  }

  async render() {
    const total = this.store.lineCount;
    const height = Math.min(total * LINE_HEIGHT, MAX_HEIGHT);
    this.spacer.style.height = `${height}px`;
    const count = this.visibleLines();
    const top = this.box.scrollTop;
    let first;
    let offset;
    if (total * LINE_HEIGHT <= MAX_HEIGHT) {
      first = Math.floor(top / LINE_HEIGHT);
      offset = first * LINE_HEIGHT;
    } else {
      const room = Math.max(1, height - this.box.clientHeight);
      first = Math.round((Math.min(top, room) / room) * Math.max(0, total - count + 1));
      offset = top;
    }
    first = Math.max(0, Math.min(first, Math.max(0, total - 1)));
    const generation = ++this.generation;
    const lines = await this.store.lines(first, first + count);
    if (generation !== this.generation) return;  // a later render has taken over
    this.first = first;
    this.pre.style.top = `${offset}px`;
    this.pre.dataset.first = String(first);
    this.pre.textContent = lines.join('\n');
  }

  // Scrolls so that `line` is the first line shown (for keyboard and tests).
  async scrollToLine(line) {
    const total = this.store.lineCount;
    if (total * LINE_HEIGHT <= MAX_HEIGHT) {
      this.box.scrollTop = line * LINE_HEIGHT;
    } else {
      const room = Math.max(1, Math.min(total * LINE_HEIGHT, MAX_HEIGHT) - this.box.clientHeight);
      this.box.scrollTop = (line / Math.max(1, total - this.visibleLines() + 1)) * room;
    }
    await this.schedule();
  }
}
