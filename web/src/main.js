// SPDX-License-Identifier: GPL-3.0-or-later
// The page: program and method switches, the file chooser and drop zone, the
// run in the worker with progress and cancel, the report in its view, the
// downloads, the error box and the ΔFMQ plot. One page is one window session:
// the worker keeps the calculation module, and with it the stored analyses,
// from run to run.
import { PlotData, attachTooltip, drawPlot, mainMarkerOnScreen, svgText, svgToPng } from './plot.js';
import { ReportStore, ReportView } from './report_view.js';
import { RUN_FOLDER, sessionLockName } from './run_files.js';

const $ = (id) => document.getElementById(id);

// What the module offers and how it words things (see ormic_describe in
// src/web/web_session.cpp): the programs with their methods, reactions,
// columns and plot words, and the error box's first line for each failure.
let described = null;

const report = new ReportStore();
const view = new ReportView($('report'), report);
// The results table: a file the worker writes beside the report's, or,
// without such files, the bytes it sends gathered into Blobs of about 1 MiB
// (making a Blob has a cost of its own, whatever its size).
const table = {
  handle: null,
  blobs: [],
  pending: [],
  pendingSize: 0,
  clear() {
    this.handle = null;
    this.blobs = [];
    this.pending = [];
    this.pendingSize = 0;
  },
  add(bytes) {
    this.pending.push(bytes);
    this.pendingSize += bytes.length;
    if (this.pendingSize >= 1 << 20) this.seal();
  },
  seal() {
    if (this.pending.length) this.blobs.push(new Blob(this.pending));
    this.pending = [];
    this.pendingSize = 0;
  },
  async blob() {
    if (this.handle) return (await this.handle).getFile();
    this.seal();
    return new Blob(this.blobs, { type: 'text/csv' });
  },
};

// The run files in the origin private file system (see worker.js): the page
// takes a session name and holds its lock while it is open. Without that
// file system or without locks (older browsers, some private modes), no
// session: the worker then sends the bytes of reports and tables.
const runFiles = (async () => {
  if (!self.isSecureContext || !navigator.storage || typeof navigator.storage.getDirectory !== 'function' ||
      !navigator.locks) return null;
  try {
    const folder = (await navigator.storage.getDirectory()).getDirectoryHandle(RUN_FOLDER, { create: true });
    const session = Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');
    await new Promise((granted) => {
      navigator.locks.request(sessionLockName(session), () => {
        granted();
        return new Promise(() => {});  // held until the page closes
      });
    });
    return { session, folder: await folder };
  } catch (e) {
    return null;
  }
})();
let runFileNames = null;  // { report, table } of the run shown, when in files
let plotData = null;
let plotSvg = null;
let shownPlot = null;  // { node, markers } of the plot on the page
let reportName = '';
let tableName = '';
let running = false;
let runStarted = 0;
let worker = null;
let workerReady = null;
let cancelFlag = null;   // Int32Array over shared memory when the page is isolated
let lastRun = null;      // { status, samples, seconds } of the run that ended last

// The chosen program as the module describes it.
function program() {
  const checked = document.querySelector('input[name="program"]:checked');
  return described.programs.find((p) => p.name === checked.value);
}

// The program switches, one per program of the module.
function offerPrograms() {
  const fieldset = $('programs');
  const chosen = fieldset.querySelector('input:checked');
  const keep = chosen ? chosen.value : described.programs[0].name;
  fieldset.querySelectorAll('label').forEach((l) => l.remove());
  for (const p of described.programs) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'program';
    input.value = p.name;
    input.checked = p.name === keep;
    input.addEventListener('change', updateMethod);
    label.append(input, ` ${p.name} (${p.description})`);
    fieldset.append(label);
  }
  updateMethod();
}

// Answers of the worker to the plot's questions (the text of a point).
const pending = new Map();
let asked = 0;
function pointText(data, sample, equilibrium) {
  const id = ++asked;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ type: 'point-text', id, program: data.program.name, oldMethod: data.oldMethod,
                         values: data.sample(sample), equilibrium });
  });
}

function startWorker() {
  worker = new Worker('worker.js');
  const started = new Promise((resolve) => {
    worker.onmessage = (event) => {
      if (event.data.type === 'ready') {
        described = event.data.described;
        offerPrograms();
        resolve();
      } else {
        onWorkerMessage(event.data);
      }
    };
  });
  const w = worker;
  const init = runFiles.then((files) => w.postMessage({ type: 'init', session: files && files.session }));
  workerReady = Promise.all([started, init]).then(() => {});
  worker.onerror = (event) => {
    setStatus(`The calculation could not be started: ${event.message || 'unknown error'}`);
  };
  cancelFlag = null;
  if (self.crossOriginIsolated && typeof SharedArrayBuffer === 'function') {
    const buffer = new SharedArrayBuffer(4);
    cancelFlag = new Int32Array(buffer);
    worker.postMessage({ type: 'cancel-flag', buffer });
  }
}

function setStatus(text) {
  $('progress').textContent = text;
}

function setRunning(on) {
  running = on;
  $('cancel').disabled = !on;
  $('busy').hidden = !on;
  $('file').disabled = on;
  for (const input of document.querySelectorAll('#controls fieldset input')) input.disabled = on;
}

function setLink(id, blob, name) {
  const a = $(id);
  if (a.href.startsWith('blob:')) URL.revokeObjectURL(a.href);
  a.dataset.pending = '';
  if (!blob) {
    a.removeAttribute('href');
    a.classList.add('disabled');
    return;
  }
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.textContent = `${a.dataset.label} · ${name}`;
  a.classList.remove('disabled');
}

function updateMethod() {
  if (!described) return;
  const p = program();
  const hasOld = p.methods.length > 1;
  $('old-method').closest('label').hidden = !hasOld;
  const old = hasOld && $('old-method').checked;
  if (hasOld) $('old-method-name').textContent = p.methods[1].name;
  $('method-name').textContent = p.methods[old ? 1 : 0].name;
}

async function run(file) {
  if (running || !file) return;
  hideError();
  showWarnings('', []);
  lastRun = null;
  setRunning(true);
  await workerReady;
  const p = program();
  const oldMethod = p.methods.length > 1 && $('old-method').checked;
  reportName = '';
  tableName = '';
  report.clear();
  table.clear();
  runFileNames = null;
  plotData = new PlotData(p, oldMethod ? 1 : 0, '');
  for (const id of ['download-report', 'download-table', 'download-svg', 'download-png']) setLink(id, null);
  $('plot').replaceChildren();
  shownPlot = null;
  $('report-title').textContent = 'Report';
  setStatus(`Running ${file.name}…`);
  $('report').scrollTop = 0;
  view.schedule();
  runStarted = performance.now();
  worker.postMessage({ type: 'run', file, program: p.name, oldMethod, sheet: $('sheet').value });
}

// 1234567 -> "1,234,567" (without Intl, whose first use stalls the page).
const grouped = (n) => String(Math.round(n)).replace(/\B(?=(\d{3})+$)/g, ',');

function rate(samples, seconds) {
  return seconds > 0 ? `, ${grouped(samples / seconds)} samples/s` : '';
}

function onWorkerMessage(msg) {
  switch (msg.type) {
    case 'names':
      reportName = msg.report;
      tableName = msg.table;
      plotData.reportName = reportName;
      $('report-title').textContent = `Report ${reportName}`;
      break;
    case 'point-text': {
      const resolve = pending.get(msg.id);
      pending.delete(msg.id);
      if (resolve) resolve(msg.text);
      break;
    }
    case 'files':
      // The worker writes this run's report and table into these files (no
      // names: it sends their bytes).
      runFileNames = msg.names;
      if (msg.names) {
        const folder = runFiles.then((f) => f.folder);
        report.useFile(folder.then((d) => d.getFileHandle(msg.names.report)));
        table.handle = folder.then((d) => d.getFileHandle(msg.names.table));
      }
      break;
    case 'report':
      report.add(msg.size, msg.newlines, msg.open, msg.bytes);
      view.schedule();
      break;
    case 'table':
      table.add(msg.bytes);
      break;
    case 'points':
      plotData.add(msg.names, msg.values);
      break;
    case 'progress': {
      const seconds = (performance.now() - runStarted) / 1000;
      setStatus(`${grouped(msg.samples)} samples${rate(msg.samples, seconds)}`);
      break;
    }
    case 'done':
      finishRun(msg);
      break;
    case 'fatal':
      setStatus(`The calculation could not be started: ${msg.message}`);
      break;
    default:
      break;
  }
}

// The whole report and table of the run that ended (its files are closed by
// now), or null when the file cannot be read.
async function finalBlob(store) {
  try {
    return await store.blob();
  } catch (e) {
    setStatus(`The report file could not be read: ${e.message}`);
    return null;
  }
}

async function finishRun(msg) {
  const reportBlob = report.size > 0 ? await finalBlob(report) : null;
  const tableBlob = msg.status === 0 ? await finalBlob(table) : null;
  setRunning(false);
  lastRun = { status: msg.status, samples: msg.samples, seconds: msg.seconds };
  view.schedule();
  const samples = `${grouped(msg.samples)} samples`;
  showWarnings(msg.warningsHeadline, msg.warnings);
  if (msg.status === 0) {
    // A sample without results (see the results table's withheld column)
    // is said so, and has no point in the plot.
    const withheld = msg.withheldNote ? ` ${msg.withheldNote}.` : '';
    setStatus(`Done: ${samples} in ${msg.seconds.toFixed(2)} s${rate(msg.samples, msg.seconds)}.${withheld}`);
  } else if (msg.status === 2) {
    setStatus(`Cancelled after ${samples}; the report is as far as it was written.`);
  } else if (msg.status === 1) {
    setStatus('The run failed.');
    showError(errorText(msg.error));
  } else {
    // The module failed in a way it cannot recover from: a new worker starts
    // a new session.
    showError(`The run was abandoned.\n\nFile: ${msg.file}\nCause: ${msg.failure}`);
    worker.terminate();
    startWorker();
    setStatus('The run failed; the calculation was restarted, so the analyses stored by earlier runs were reset.');
  }
  if (reportBlob) setLink('download-report', reportBlob, reportName);
  if (msg.status !== 0) return;
  if (tableBlob) setLink('download-table', tableBlob, tableName);
  // The plot after the page has shown that the run ended.
  const data = plotData;
  setTimeout(() => showPlot(data), 0);
}

async function showPlot(data) {
  if (data !== plotData) return;  // a new run has begun
  const drawStart = performance.now();
  const { node, markers } = await drawPlot(data);
  if (data !== plotData) return;
  attachTooltip(node, data, markers, $('plot-tip'), (sample, equilibrium) => pointText(data, sample, equilibrium));
  shownPlot = { node, markers };
  $('plot').replaceChildren(node);
  plotSvg = null;
  if (lastRun) lastRun.plotMs = performance.now() - drawStart;
  // The SVG and PNG files are made when they are asked for: writing out and
  // rasterising a plot of many thousands of markers takes the page a moment.
  const stem = reportName.replace(/\.txt$/, '');
  offerOnDemand('download-svg', `${stem}_plot.svg`);
  offerOnDemand('download-png', `${stem}_plot.png`);
}

function offerOnDemand(id, name) {
  const a = $(id);
  a.download = name;
  a.textContent = `${a.dataset.label} · ${name}`;
  a.href = '#';
  a.dataset.pending = '1';
  a.classList.remove('disabled');
}

function plotSvgText() {
  if (plotSvg === null) plotSvg = svgText(shownPlot.node);
  return plotSvg;
}

// The first click on the SVG link writes the SVG file, then downloads it.
$('download-svg').addEventListener('click', (e) => {
  const a = $('download-svg');
  if (a.dataset.pending !== '1') return;
  e.preventDefault();
  setLink('download-svg', new Blob([plotSvgText()], { type: 'image/svg+xml' }), a.download);
  a.click();
});

// The first click on the PNG link draws the PNG, then downloads it.
$('download-png').addEventListener('click', (e) => {
  const a = $('download-png');
  if (a.dataset.pending !== '1') return;
  e.preventDefault();
  a.dataset.pending = '2';
  const plot = shownPlot;
  const started = performance.now();
  svgToPng(plotSvgText()).then((png) => {
    if (plot !== shownPlot) return;
    if (lastRun) lastRun.pngMs = performance.now() - started;
    setLink('download-png', png, a.download);
    a.dataset.pending = '';
    a.click();
  }, (err) => {
    a.dataset.pending = '1';
    setStatus(`The PNG could not be made: ${err.message}.`);
  });
});

// The text of the desktop's error dialog for a failed run.
function errorText(e) {
  const kind = described.errors[e.kind] || described.errors[0];
  let text = `${kind.headline}\n\nFile: ${e.file}`;
  if (e.line > 0) text += `\nLine: ${e.line}`;
  text += `\nCause: ${e.cause}`;
  if (kind.leavesReport) {
    text += `\n\nThe run was abandoned; the incomplete report is left in\n${reportName}`;
  }
  return text;
}

function showError(text) {
  $('error-text').textContent = text;
  $('error').hidden = false;
  $('error-ok').focus();
}

function hideError() {
  $('error').hidden = true;
}

// The warnings of the run that ended (rows of a table not read, a file that
// seems to be another program's), under the module's headline; none hides
// the box.
function showWarnings(headline, texts) {
  const list = $('warning-list');
  list.replaceChildren(...(texts || []).map((t) => {
    const item = document.createElement('li');
    item.textContent = t;
    return item;
  }));
  $('warnings-title').textContent = headline || '';
  $('warnings').hidden = list.children.length === 0;
}

// Cancel. When the page is cross-origin isolated (serve-web.sh sends the
// headers for it), the worker reads a flag in shared memory between samples
// and the run ends as a failed run: the session and its stored analyses go
// on. A static host that does not send those headers gives the page no shared
// memory; the only way to stop the module then is to end the worker, and
// with it the module instance: a new worker starts with a fresh session, so
// the stored analyses of earlier runs are reset, and the page says so.
async function cancel() {
  if (!running) return;
  if (cancelFlag) {
    Atomics.store(cancelFlag, 0, 1);
    setStatus('Cancelling…');
    return;
  }
  worker.terminate();
  startWorker();
  const reportBlob = report.size > 0 ? await finalBlob(report) : null;
  setRunning(false);
  lastRun = { status: 2, samples: plotData.count, seconds: 0 };
  view.schedule();
  if (reportBlob) setLink('download-report', reportBlob, reportName);
  setStatus('Cancelled. The calculation was restarted, so the analyses stored by earlier runs ' +
            'were reset (this page is served without cross-origin isolation).');
}

// The file chooser and drag-and-drop (anywhere on the page).
$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  $('file').value = '';
  run(file);
});
const drop = $('drop');
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  e.dataTransfer.dropEffect = running ? 'none' : 'copy';
  drop.classList.add('over');
});
document.addEventListener('dragleave', (e) => {
  if (e.relatedTarget === null) drop.classList.remove('over');
});
document.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  if (e.dataTransfer && e.dataTransfer.files.length) run(e.dataTransfer.files[0]);
});
$('cancel').addEventListener('click', cancel);
$('error-ok').addEventListener('click', hideError);
$('old-method').addEventListener('change', updateMethod);
startWorker();

// What the page's tests read: the lines the report view shows from a given
// line on, the state of the run, and the decoded report.
window.ormicPage = {
  ready: () => workerReady,
  isRunning: () => running,
  lastRun: () => lastRun,
  lineCount: () => report.lineCount,
  // Where the run shown keeps its report and table: the names of its files
  // in the origin private file system, or null (Blobs in memory).
  runFiles: () => runFileNames,
  mainMarkerOnScreen(n) {
    const p = mainMarkerOnScreen(shownPlot.node, shownPlot.markers, n);
    return { x: p.x, y: p.y };
  },
  async shownLines(line) {
    await view.scrollToLine(line);
    const pre = view.pre;
    return { first: Number(pre.dataset.first), text: pre.textContent, count: view.visibleLines() };
  },
};
