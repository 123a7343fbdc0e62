// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a run and its monospaced view.
//
// A report under 4 MiB is shown whole, as the text of the view once its run
// has ended, so that the browser's find, select-all and copy and screen
// readers have all of it. A larger one, and any report while its run goes,
// is shown by lines:
// The report is written by the worker into a file of the origin private file
// system; the page keeps only where each piece the worker wrote begins (its
// byte offset and its first line; pieces are about 1 MiB, each ending at a
// line end except possibly the last), and reads from the file the pieces that
// hold the lines on screen. A report of any size never becomes one string or
// one DOM tree, nor is it held in the browser's memory. The download is the
// file itself: the report's exact bytes. Where the browser has no such files,
// the worker sends the bytes and the pieces are kept as Blobs instead.

import { decodeText as decode } from './text.js';

// Reports below this size are shown whole once their run has ended.
export const WHOLE_BELOW = 4 << 20;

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
  // the pieces; only the bytes told so far (a cancelled run's worker may have
  // written more before it was stopped).
  async blob() {
    if (this.handle) {
      const file = await (await this.handle).getFile();
      return file.size > this.size ? file.slice(0, this.size, 'text/plain') : file;
    }
    return new Blob(this.pieces.map((p) => p.blob), { type: 'text/plain' });
  }

  // The whole report as text.
  async text() {
    return decode(await (await this.blob()).arrayBuffer());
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
    // The line last gone to (a sample, a match), marked behind the text.
    this.marker = document.createElement('div');
    this.marker.className = 'report-mark';
    this.marker.hidden = true;
    box.replaceChildren(this.spacer, this.marker, this.pre);
    this.first = 0;
    this.whole = false;  // the whole report is the text of `pre`
    this.marked = -1;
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

  // Shows `text`, the whole report, as the view's text.
  showWhole(text) {
    ++this.generation;  // a render under way is stale
    this.whole = true;
    this.spacer.style.height = '0px';
    this.pre.style.top = '0px';
    this.pre.dataset.first = '0';
    this.pre.textContent = text.endsWith('\n') ? text.slice(0, -1) : text;
    this.first = 0;
    this.placeMark();
  }

  // Back to lines read as they are scrolled to (a new run).
  showLines() {
    this.whole = false;
    this.mark(-1);
    this.schedule();
  }

  // Marks line `line` (-1: none).
  mark(line) {
    this.marked = line;
    this.placeMark();
  }

  placeMark() {
    const total = this.store.lineCount;
    if (this.marked < 0 || this.marked >= total) {
      this.marker.hidden = true;
      return;
    }
    let top;
    if (this.whole || total * LINE_HEIGHT <= MAX_HEIGHT) {
      top = this.marked * LINE_HEIGHT;
    } else {
      const offset = this.marked - this.first;
      if (offset < 0 || offset > this.visibleLines()) {
        this.marker.hidden = true;
        return;
      }
      top = parseFloat(this.pre.style.top || '0') + offset * LINE_HEIGHT;
    }
    this.marker.style.top = `${top}px`;
    this.marker.hidden = false;
  }

  async render() {
    if (this.whole) return;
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
    this.placeMark();
  }

  // Scrolls so that `line` is the first line shown.
  async scrollToLine(line) {
    const total = this.store.lineCount;
    if (this.whole || total * LINE_HEIGHT <= MAX_HEIGHT) {
      this.box.scrollTop = line * LINE_HEIGHT;
    } else {
      const room = Math.max(1, Math.min(total * LINE_HEIGHT, MAX_HEIGHT) - this.box.clientHeight);
      this.box.scrollTop = (line / Math.max(1, total - this.visibleLines() + 1)) * room;
    }
    await this.schedule();
  }
}
