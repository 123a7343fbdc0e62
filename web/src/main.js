// The page: program and method switches, the file chooser and drop zone, the
// run in the worker with progress and cancel, the report in a virtual
// monospaced view, the downloads and the ΔFMQ plot.
import { drawPlot, plotToPng } from './plot.js';

const $ = (id) => document.getElementById(id);
const LINE_HEIGHT = 16;
const METHOD_LABELS = ['Gudmundsson & Wood 1995', 'Bryndzia & Wood 1990'];
const ERROR_TEXTS = [
  '', 'The sample file cannot be opened.', 'The sample file cannot be read.',
  'The report file cannot be created.', 'The report file cannot be written.',
  'Invalid numeric input in the sample file.', 'Invalid numeric input in the sample file.',
  'The sample file ends before its end marker "*".',
];

// The report of the current run, kept as Blobs of about 1 MiB each with the
// number of lines that start in each, so that a report of any size stays out
// of the page's JavaScript memory; only the pieces on screen are decoded.
class ReportStore {
  constructor() { this.clear(); }
  clear() {
    this.pieces = [];  // { blob, firstLine }: firstLine = the line the piece starts in
    this.newlines = 0;
    this.lineCount = 0;
    this.openLine = false;  // the report so far ends inside a line
    this.cache = new Map();
  }
  add(bytes) {
    let newlines = 0;
    for (let i = 0; i < bytes.length; i++) if (bytes[i] === 10) newlines++;
    this.pieces.push({ blob: new Blob([bytes]), firstLine: this.newlines });
    this.newlines += newlines;
    if (bytes.length > 0) this.openLine = bytes[bytes.length - 1] !== 10;
    this.lineCount = this.newlines + (this.openLine ? 1 : 0);
  }
  blob() { return new Blob(this.pieces.map((p) => p.blob), { type: 'text/plain' }); }
  // Lines [from, to) as text (the text of all pieces that hold them).
  async lines(from, to) {
    // The pieces that hold the lines, and the one before them (a piece may
    // start inside a line).
    const wanted = [];
    for (let i = 0; i < this.pieces.length; i++) {
      const next = i + 1 < this.pieces.length ? this.pieces[i + 1].firstLine : this.lineCount;
      if (next >= from && this.pieces[i].firstLine < to) wanted.push(i);
    }
    if (wanted.length === 0) return [];
    if (wanted[0] > 0) wanted.unshift(wanted[0] - 1);
    let text = '';
    for (const i of wanted) {
      if (!this.cache.has(i)) {
        if (this.cache.size > 8) this.cache.delete(this.cache.keys().next().value);
        this.cache.set(i, await this.pieces[i].blob.text());
      }
      text += this.cache.get(i);
    }
    const all = text.split('\n');
    const base = this.pieces[wanted[0]].firstLine;
    return all.slice(Math.max(0, from - base), Math.max(0, to - base));
  }
}

const report = new ReportStore();
let table = [];
let plot = { program: 0, oldMethod: false, points: [] };
let running = false;
let reportName = 'report_o.txt';
let worker = null;
let cancelFlag = null;
// Runs that ended (for rebuilding the session after a cancel without shared
// memory, see cancel()).
const finishedRuns = [];

function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = onWorkerMessage;
  if (self.crossOriginIsolated && typeof SharedArrayBuffer === 'function') {
    const buffer = new SharedArrayBuffer(4);
    cancelFlag = new Int32Array(buffer);
    worker.postMessage({ type: 'cancel-flag', buffer });
  }
}

function reportNameFor(fileName) {
  // As the desktop: the four characters from the first "." are removed.
  const dot = fileName.indexOf('.');
  const stem = dot < 0 ? fileName : fileName.slice(0, dot) + fileName.slice(dot + 4);
  return `${stem}_o.txt`;
}

let currentRun = null;
let replaying = 0;

function run(file) {
  if (running) return;
  const program = Number($('program').value);
  const oldMethod = $('old-method').checked;
  currentRun = { file, program, oldMethod };
  running = true;
  $('cancel').disabled = false;
  $('error').hidden = true;
  $('downloads').hidden = true;
  report.clear();
  table = [];
  plot = { program, oldMethod, points: [] };
  reportName = reportNameFor(file.name);
  $('progress').textContent = 'running…';
  renderReport();
  worker.postMessage({ type: 'run', file, program, oldMethod });
}

function onWorkerMessage(event) {
  const msg = event.data;
  if (replaying > 0) {
    if (msg.type === 'done' && --replaying === 0) $('progress').textContent = 'cancelled';
    return;
  }
  if (msg.type === 'report') {
    report.add(msg.bytes);
    scheduleRender();
  } else if (msg.type === 'progress') {
    table.push(...msg.rows);
    plot.points.push(...msg.points);
    $('progress').textContent = `${msg.samples} samples`;
  } else if (msg.type === 'done') {
    table.push(...msg.rows);
    plot.points.push(...msg.points);
    running = false;
    $('cancel').disabled = true;
    if (msg.status === 2) {
      $('progress').textContent = 'cancelled';
    } else {
      $('progress').textContent = `${plot.points.length} samples in ${msg.seconds.toFixed(2)} s`;
      finishedRuns.push(currentRun);
    }
    if (msg.status === 1) showError(msg.error);
    finishRun();
  }
}

function showError(e) {
  let text = `${ERROR_TEXTS[e.kind] || 'The run failed.'}\n\nFile: ${e.file}`;
  if (e.line > 0) text += `\nLine: ${e.line}`;
  text += `\nCause: ${e.cause}`;
  if (e.kind > 3) text += `\n\nThe run was abandoned; the report shows how far it got.`;
  $('error').textContent = text;
  $('error').hidden = false;
}

function setLink(id, blob, name) {
  const a = $(id);
  if (a.href) URL.revokeObjectURL(a.href);
  a.href = URL.createObjectURL(blob);
  a.download = name;
}

function finishRun() {
  renderReport();
  setLink('download-report', report.blob(), reportName);
  const csvName = reportName.replace(/\.txt$/, '.csv');
  setLink('download-table', new Blob(table.map((r) => `${r}\r\n`), { type: 'text/csv' }), csvName);
  const svg = drawPlot($('plot'), plot);
  const stem = reportName.replace(/\.txt$/, '');
  setLink('download-svg', new Blob([svg], { type: 'image/svg+xml' }), `${stem}_plot.svg`);
  plotToPng(svg).then((png) => setLink('download-png', png, `${stem}_plot.png`));
  $('downloads').hidden = false;
}

// Cancel: with shared memory the worker stops at its next check and the
// session goes on as after an input error. Without it (a host that does not
// isolate the page) the worker is replaced and the runs that ended are run
// again, silently, so that the next run starts from the same stored state.
function cancel() {
  if (!running) return;
  if (cancelFlag) {
    Atomics.store(cancelFlag, 0, 1);
    return;
  }
  worker.terminate();
  running = false;
  $('cancel').disabled = true;
  startWorker();
  replaying = finishedRuns.length;
  $('progress').textContent = replaying ? 'cancelled; restoring the session…' : 'cancelled';
  for (const r of finishedRuns) worker.postMessage({ type: 'run', ...r });
  finishRun();
}

// The virtual view: only the lines on screen are in the page.
let renderQueued = false;
function scheduleRender() {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => { renderQueued = false; renderReport(); });
}
async function renderReport() {
  const view = $('report');
  $('report-spacer').style.height = `${report.lineCount * LINE_HEIGHT}px`;
  const first = Math.floor(view.scrollTop / LINE_HEIGHT);
  const count = Math.ceil(view.clientHeight / LINE_HEIGHT) + 2;
  const lines = await report.lines(first, first + count);
  const pre = $('report-lines');
  pre.style.top = `${first * LINE_HEIGHT}px`;
  pre.textContent = lines.join('\n');
}

function updateMethodLabel() {
  $('old-method-label').textContent = METHOD_LABELS[Number($('program').value)];
}

$('program').addEventListener('change', updateMethodLabel);
$('file').addEventListener('change', () => {
  if ($('file').files.length) run($('file').files[0]);
  $('file').value = '';
});
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  if (e.dataTransfer.files.length) run(e.dataTransfer.files[0]);
});
$('cancel').addEventListener('click', cancel);
$('report').addEventListener('scroll', scheduleRender);
updateMethodLabel();
startWorker();
// For the page's tests: the report text as shown (all lines).
window.ormicPage = {
  reportText: () => report.blob().text(),
  tableText: () => new Blob(table.map((r) => `${r}\r\n`)).text(),
  isRunning: () => running,
};
