// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the examples to try, the program and method switches, the
// choice of P and T and of the uncertainties (checked by the module as they
// are typed; a run waits until they are usable), the file chooser and drop
// zone, the run in the worker with progress and cancel, the results on
// screen with the summary of their warnings, the report in its view (with
// its own find when it is too large to be shown whole), the downloads, the
// error box, the ΔFMQ plot with its kinds of error bar, and the session's
// stored analyses with their reset. One page is one window session: the
// worker keeps the calculation module, and with it the stored analyses, from
// run to run until Reset. A service worker keeps the site for use offline.
import { PlotData, WIDTH, attachKeyboard, attachTooltip, drawPlot, mainMarkerOnScreen, markSample, svgText,
  svgToPng } from './plot.js';
import { ReportStore, ReportView, WHOLE_BELOW } from './report_view.js';
import { ResultsTable, grouped } from './results_table.js';
import { RUN_FOLDER, sessionLockName } from './run_files.js';

const $ = (id) => document.getElementById(id);

// What the module offers and how it words things (see ormic_describe in
// src/web/web_session.cpp): the programs with their phases, examples,
// methods, reactions, columns and plot words, and the error box's first
// line for each failure.
let described = null;
let notes = {};  // by program: the line on the analyses stored by earlier runs

const report = new ReportStore();
const view = new ReportView($('report'), report);
let wholeBelow = WHOLE_BELOW;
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
const results = new ResultsTable($('table-box'), (row) => showSample(row));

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
let shownPlot = null;  // { node, markers, pointOf, width, follow } of the plot on the page
let filePlot = null;   // the plot drawn for the files (800 x 560), when asked for
let reportName = '';
let tableName = '';
let running = false;
let runStarted = 0;
let runProgram = null;  // the program and method of the run shown
let runMethod = 0;
let starter = null;     // the control that started the run
let lastAnnounced = 0;  // when the progress was last put in the status
let worker = null;
let workerReady = null;
let cancelFlag = null;   // Int32Array over shared memory when the page is isolated
let lastRun = null;      // { status, samples, seconds } of the run that ended last (status -1:
                         // refused for its settings, nothing ran)

// Progress is put into the status (which screen readers read out) at most
// this often (ms); the bar follows every step.
const ANNOUNCE_EVERY = 2000;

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

// A button per bundled example (its program chosen, its file run), and the
// phases each program reads.
function offerExamples() {
  const box = $('examples');
  box.replaceChildren();
  for (const p of described.programs) {
    if (!p.example) continue;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'example';
    button.dataset.program = p.name;
    button.textContent = `Try the ${p.example.label} example (${p.name})`;
    button.addEventListener('click', () => runExample(p, button));
    box.append(button);
  }
  const phases = $('phases');
  const list = document.createElement('ul');
  for (const p of described.programs) {
    const item = document.createElement('li');
    item.textContent = `${p.name} (${p.description}): ` +
      p.phases.map((ph) => `${ph.name} (${ph.mineral})`).join(', ');
    list.append(item);
  }
  phases.replaceChildren('The phases of each program, as the phase column names them:', list);
}

async function runExample(p, button) {
  if (running) return;
  lastRun = null;
  document.querySelector(`input[name="program"][value="${p.name}"]`).checked = true;
  updateMethod();
  try {
    const response = await fetch(`examples/${p.example.file}`);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const file = new File([await response.blob()], p.example.file, { type: 'text/plain' });
    run(file, button);
  } catch (e) {
    setStatus(`The example could not be loaded: ${e.message}`);
  }
}

// Answers of the worker to the page's questions (the text of a point, a find).
const pending = new Map();
let asked = 0;
function ask(message, transfer) {
  const id = ++asked;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ ...message, id }, transfer || []);
  });
}
// What is wrong with the uncertainty fields (see checkUncertainty).
function uncertaintyErrors(fields) {
  return ask({ type: 'check-uncertainty', fields }).then((msg) => msg.errors);
}
function pointText(data, sample, equilibrium) {
  return ask({ type: 'point-text', program: data.program.name, oldMethod: data.oldMethod,
               values: data.sample(sample), equilibrium, axis: data.axis }).then((msg) => msg.text);
}

function startWorker() {
  worker = new Worker('worker.js');
  const started = new Promise((resolve) => {
    worker.onmessage = (event) => {
      if (event.data.type === 'ready') {
        described = event.data.described;
        notes = event.data.notes;
        offerPrograms();
        offerExamples();
        offerUncertainty();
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
  return workerReady;
}

function setStatus(text) {
  $('progress').textContent = text;
}

function setRunning(on) {
  running = on;
  $('cancel').disabled = !on;
  $('busy').hidden = !on;
  if (on) $('busy').removeAttribute('value');
  $('file').disabled = on;
  $('reset').disabled = on;
  for (const input of document.querySelectorAll('#controls fieldset input, #controls fieldset select, #examples button')) input.disabled = on;
}

// The line on the analyses earlier runs stored for the chosen program.
function updateSession() {
  if (!described) return;
  const note = notes[program().name] || '';
  $('session-note').textContent = note;
  $('session').hidden = note === '';
}

function setLink(id, blob, name) {
  const a = $(id);
  if (a.href.startsWith('blob:')) URL.revokeObjectURL(a.href);
  a.dataset.pending = '';
  if (!blob) {
    a.removeAttribute('href');
    a.classList.add('disabled');
    a.textContent = a.dataset.label;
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
  updatePt();
  updateSession();
}

// The P and T choice: as the file gives them, or from the analyses with the
// thermometers and barometers the program offers (from the module).
function updatePt() {
  const p = program();
  const fieldset = $('pt');
  fieldset.hidden = !p.pt;
  if (!p.pt) return;
  const fill = (select, list) => {
    const keep = select.dataset.program === p.name ? select.value : null;
    select.dataset.program = p.name;
    select.replaceChildren();
    for (const c of list) {
      const option = document.createElement('option');
      option.value = c.key;
      option.textContent = `${c.key}: ${c.name}${c.isDefault ? ' (default)' : ''}`;
      option.title = c.reference + (c.caveat ? `\n${c.caveat}` : '');
      option.selected = keep ? c.key === keep : c.isDefault;
      select.append(option);
    }
  };
  fill($('thermometer'), p.pt.thermometers);
  fill($('barometer'), p.pt.barometers);
  const fromAnalyses = document.querySelector('input[name="pt"]:checked').value === 'analyses';
  $('pt-choice').hidden = !fromAnalyses;
  $('barometer-label').hidden = p.pt.barometers.length === 0;
  $('pt-pressure-label').hidden = p.pt.barometers.length > 0;
  $('pt-advice').textContent = p.pt.advice;
}

// The uncertainty fields: their ids in the order the module numbers them
// (σT, σP, draws, seed); each has a message beside it (id-error).
const UNCERTAINTY_FIELDS = ['sigma-t', 'sigma-p', 'draws', 'seed'];

// The limits and defaults of the uncertainty settings come from the module.
function offerUncertainty() {
  const u = described.uncertainty;
  $('draws').placeholder = `none (at most ${grouped(u.maxDraws)})`;
  $('seed').placeholder = u.seed;
  if ($('seed').value === '') $('seed').value = u.seed;
}

// The uncertainties of the next run, each as typed (the module reads them as
// the batch program reads its options).
function uncertaintyChoice() {
  const [sigmaT, sigmaP, draws, seed] = UNCERTAINTY_FIELDS.map((id) => $(id).value.trim());
  return { withPt: $('with-pt').checked, sigmaT, sigmaP, draws, seed };
}

// Puts the module's message beside each uncertainty field that is not usable
// (and clears it beside those that are); resolves with the first bad field,
// or null.
let uncertaintyAsked = 0;
async function checkUncertainty() {
  const ask = ++uncertaintyAsked;
  const errors = await uncertaintyErrors(UNCERTAINTY_FIELDS.map((id) => $(id).value.trim()));
  let first = null;
  UNCERTAINTY_FIELDS.forEach((id, n) => {
    if (ask !== uncertaintyAsked) return;  // a later check shows its own
    $(`${id}-error`).textContent = errors[n];
    if (errors[n]) $(id).setAttribute('aria-invalid', 'true');
    else $(id).removeAttribute('aria-invalid');
  });
  UNCERTAINTY_FIELDS.forEach((id, n) => { if (errors[n] && !first) first = $(id); });
  return first;
}
for (const id of UNCERTAINTY_FIELDS) {
  $(id).addEventListener('change', () => { if (described) checkUncertainty(); });
  // A message goes as soon as the field is fixed.
  $(id).addEventListener('input', () => { if (described && $(`${id}-error`).textContent) checkUncertainty(); });
}

// The error bar choices the module offers; those no sample of the run has
// are disabled. The kind the reader chose stays chosen where the run has it,
// else the first-order bars are drawn. Returns the index of the kind drawn.
let wantedBars = 0;
function offerErrorBars(data) {
  const select = $('error-bars');
  const choices = described.uncertainty.errorBars;
  if (select.options.length !== choices.length) {
    select.replaceChildren(...choices.map((c, n) => {
      const option = document.createElement('option');
      option.value = c.key;
      option.dataset.index = String(n);
      option.textContent = c.label;
      return option;
    }));
  }
  const has = choices.map((_, n) => data.hasBars(n));
  choices.forEach((c, n) => {
    const option = select.options[n];
    option.disabled = !has[n] && n !== 0;
    option.textContent = option.disabled ? `${c.label} (none in this run)` : c.label;
  });
  const drawn = has[wantedBars] ? wantedBars : 0;
  select.selectedIndex = drawn;
  return drawn;
}

// The pairing of the next run ("NG09:NG85", "BA91"), or '' for P and T as
// given; and the spinel assemblage's pressure where a table has none.
function ptChoice() {
  const p = program();
  const fromAnalyses = p.pt && document.querySelector('input[name="pt"]:checked').value === 'analyses';
  if (!fromAnalyses) return { pt: '', pressure: NaN };
  const pairing = p.pt.barometers.length > 0
    ? `${$('thermometer').value}:${$('barometer').value}` : $('thermometer').value;
  const pressure = parseFloat($('pt-pressure').value);
  return { pt: pairing, pressure: p.pt.barometers.length === 0 && pressure > 0 ? pressure : NaN };
}

async function run(file, from = null) {
  if (running || !file) return;
  lastRun = null;
  await workerReady;
  // Uncertainty settings the module refuses: the run waits until they are fixed.
  const firstBad = await checkUncertainty();
  if (firstBad) {
    setStatus('Not run: an uncertainty setting is not usable (see the message beside it).');
    firstBad.focus();
    lastRun = { status: -1, samples: 0, seconds: 0 };
    return;
  }
  if (running) return;
  starter = from || document.activeElement;
  hideError(false);
  showWarnings('', []);
  lastRun = null;
  setRunning(true);
  await workerReady;
  const p = program();
  const oldMethod = p.methods.length > 1 && $('old-method').checked;
  runProgram = p;
  runMethod = oldMethod ? 1 : 0;
  reportName = '';
  tableName = '';
  report.clear();
  table.clear();
  view.showLines();
  results.start(p, runMethod, '');
  runFileNames = null;
  plotData = new PlotData(p, runMethod, '', described.uncertainty.errorBars.length);
  for (const id of ['download-report', 'download-table', 'download-svg', 'download-png']) setLink(id, null);
  $('plot').replaceChildren();
  $('plot-figure').hidden = true;
  $('warnings').hidden = true;
  $('mean-note').hidden = true;
  $('find').hidden = true;
  $('results').hidden = false;
  $('find-status').textContent = '';
  shownPlot = null;
  filePlot = null;
  $('report-title').textContent = 'Report';
  lastAnnounced = 0;
  setStatus(`Running ${file.name}…`);
  $('report').scrollTop = 0;
  view.schedule();
  runStarted = performance.now();
  const { pt, pressure } = ptChoice();
  worker.postMessage({ type: 'run', file, program: p.name, oldMethod, sheet: $('sheet').value,
                       pt, pressure, uncertainty: uncertaintyChoice() });
}

function rate(samples, seconds) {
  return seconds > 0 ? `, ${grouped(samples / seconds)} samples/s` : '';
}

// "about 12 s left", "about 3 min left", or nothing while it cannot be told.
function timeLeft(share, seconds) {
  if (!(share > 0.01) || seconds < 1 || share >= 1) return '';
  const left = (seconds * (1 - share)) / share;
  return left < 90 ? `, about ${Math.max(1, Math.round(left))} s left` : `, about ${Math.round(left / 60)} min left`;
}

function onProgress(msg) {
  const seconds = (performance.now() - runStarted) / 1000;
  const share = msg.fileBytes > 0 ? Math.min(1, msg.bytesRead / msg.fileBytes) : 0;
  if (msg.fileBytes > 0) $('busy').value = share;
  const now = performance.now();
  if (now - lastAnnounced < ANNOUNCE_EVERY) return;
  lastAnnounced = now;
  const read = msg.fileBytes > 0 ? `, ${Math.floor(share * 100)} % of the file read` : '';
  setStatus(`${grouped(msg.samples)} samples${rate(msg.samples, seconds)}${read}${timeLeft(share, seconds)}`);
}

function onWorkerMessage(msg) {
  switch (msg.type) {
    case 'names':
      reportName = msg.report;
      tableName = msg.table;
      plotData.reportName = reportName;
      $('report-title').textContent = `Report ${reportName}`;
      break;
    case 'refused':
      // Settings the module refuses: nothing ran.
      setRunning(false);
      $('results').hidden = true;
      setStatus(`Not run: ${msg.message}.`);
      lastRun = { status: -1, samples: 0, seconds: 0 };
      break;
    case 'point-text':
    case 'checked-uncertainty':
    case 'found': {
      const resolve = pending.get(msg.id);
      pending.delete(msg.id);
      if (resolve) resolve(msg);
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
    case 'screen':
      results.useColumns(msg.columns);
      break;
    case 'results':
      results.add(msg.rows);
      break;
    case 'points':
      plotData.add(msg.names, msg.values);
      break;
    case 'progress':
      onProgress(msg);
      break;
    case 'session':
      notes = msg.notes;
      updateSession();
      break;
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

// A report small enough is shown whole (find, copy and screen readers then
// have all of it); a larger one keeps its view by lines, with the find here.
async function showFinalReport() {
  if (report.size > 0 && report.size < wholeBelow) {
    try {
      view.showWhole(await report.text());
      $('find').hidden = true;
      return;
    } catch (e) {
      // Shown by lines, as during the run.
    }
  }
  view.schedule();
  $('find').hidden = report.size === 0;
}

function showResults(msg) {
  const count = grouped(plotData.count);
  results.caption = `${reportName}: ${count} ${plotData.count === 1 ? 'sample' : 'samples'} in the report. ` +
    'Choose a sample to see it in the report and on the plot.';
  results.finish(plotData.count);
  $('warnings').textContent = msg.warnings;
  $('warnings').hidden = !msg.warnings;
  // Where the method forms a weighted mean: what it is, and its f.
  const limit = runProgram.methods[runMethod].fitLimit;
  $('mean-limit').textContent = limit || '';
  $('mean-note').hidden = !limit || plotData.count === 0;
}

async function finishRun(msg) {
  const reportBlob = report.size > 0 ? await finalBlob(report) : null;
  const tableBlob = msg.status === 0 ? await finalBlob(table) : null;
  await showFinalReport();
  // From here on in one go: the page's tests take lastRun as the sign that
  // everything of the run is shown.
  setRunning(false);
  if (msg.notes) notes = msg.notes;
  updateSession();
  const samples = `${grouped(msg.samples)} samples`;
  showWarnings(msg.runWarningsHeadline, msg.runWarnings);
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
    notes = {};
    updateSession();
    setStatus('The run failed; the calculation was restarted, so the analyses stored by earlier runs were reset.');
  }
  if (reportBlob) setLink('download-report', reportBlob, reportName);
  if (msg.status === 0 || msg.status === 2) {
    showResults(msg);
    $('results-title').focus();
  }
  if (msg.status === 0 && tableBlob) setLink('download-table', tableBlob, tableName);
  lastRun = { status: msg.status, samples: msg.samples, seconds: msg.seconds };
  if (msg.status !== 0) return;
  // The plot after the page has shown that the run ended.
  const data = plotData;
  setTimeout(() => showPlot(data), 0);
}

// The width the plot has on the page.
function plotWidth() {
  return Math.min(WIDTH, Math.max(300, $('plot-figure').clientWidth || $('results').clientWidth));
}

async function showPlot(data) {
  if (data !== plotData) return;  // a new run has begun
  $('plot-figure').hidden = false;
  const width = plotWidth();
  const drawStart = performance.now();
  data.axis = $('plot-axis').value;
  data.bars = offerErrorBars(data);
  $('plot-against').textContent = `ΔFMQ against ${data.axis}`;
  const { node, markers, pointOf } = await drawPlot(data, { width });
  if (data !== plotData) return;
  attachTooltip(node, data, markers, $('plot-tip'), (sample, equilibrium) => pointText(data, sample, equilibrium));
  node.setAttribute('role', 'group');
  node.setAttribute('aria-label', `${data.program.name}: ΔFMQ against ${data.axis} (the arrow keys go from sample to sample)`);
  node.setAttribute('aria-describedby', 'plot-caption');
  const chosen = shownPlot ? shownPlot.chosen : -1;
  const follow = attachKeyboard(node, data, pointOf, (sample, at) => {
    shownPlot.chosen = sample;
    results.choose(sample);
    pointText(data, sample, 0).then((lines) => {
      const text = `${data.names[sample]}\n${lines}`;
      $('plot-point').textContent = text.replace(/\n/g, ', ');
      const tip = $('plot-tip');
      tip.textContent = text;
      tip.style.left = `${at.x + 12}px`;
      tip.style.top = `${at.y + 12}px`;
      tip.hidden = false;
    });
  });
  node.addEventListener('blur', () => { $('plot-tip').hidden = true; });
  shownPlot = { node, markers, pointOf, width, follow, chosen };
  if (chosen >= 0) {
    markSample(node, pointOf, chosen);
    follow(chosen);
  }
  $('plot').replaceChildren(node);
  if (lastRun) lastRun.plotMs = performance.now() - drawStart;
  // The SVG and PNG files are made when they are asked for: writing out and
  // rasterising a plot of many thousands of markers takes the page a moment.
  const stem = reportName.replace(/\.txt$/, '');
  offerOnDemand('download-svg', `${stem}_plot.svg`);
  offerOnDemand('download-png', `${stem}_plot.png`);
}

// The plot follows the width of the page (a phone turned, a window resized).
let resizeTimer = null;
new ResizeObserver(() => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => {
    if (shownPlot && !running && Math.abs(plotWidth() - shownPlot.width) > 16) showPlot(plotData);
  }, 200);
}).observe($('results'));

// A sample chosen in the results: its part of the report, its point.
function showSample(row) {
  view.mark(row.line);
  view.scrollToLine(row.line);
  if (shownPlot) {
    shownPlot.chosen = row.index;
    markSample(shownPlot.node, shownPlot.pointOf, row.index);
    shownPlot.follow(row.index);
  }
  $('report').scrollIntoView({ block: 'nearest' });
}

function offerOnDemand(id, name) {
  const a = $(id);
  a.download = name;
  a.textContent = `${a.dataset.label} · ${name}`;
  a.href = '#';
  a.dataset.pending = '1';
  a.classList.remove('disabled');
}

// The plot as the files have it: 800 x 560 whatever its width on the page,
// without the page's marks.
async function plotSvgText() {
  if (filePlot === null || filePlot.data !== plotData) {
    const data = plotData;
    filePlot = { data, text: svgText((await drawPlot(data)).node) };
  }
  return filePlot.text;
}

// The first click on the SVG link writes the SVG file, then downloads it.
$('download-svg').addEventListener('click', (e) => {
  const a = $('download-svg');
  if (a.dataset.pending !== '1') return;
  e.preventDefault();
  a.dataset.pending = '2';
  plotSvgText().then((text) => {
    setLink('download-svg', new Blob([text], { type: 'image/svg+xml' }), a.download);
    a.click();
  });
});

// The first click on the PNG link draws the PNG, then downloads it.
$('download-png').addEventListener('click', (e) => {
  const a = $('download-png');
  if (a.dataset.pending !== '1') return;
  e.preventDefault();
  a.dataset.pending = '2';
  const data = plotData;
  const started = performance.now();
  plotSvgText().then(svgToPng).then((png) => {
    if (data !== plotData) return;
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

// Closes the error box; with `refocus`, focus goes back to the control that
// started the run.
function hideError(refocus = true) {
  const shown = !$('error').hidden;
  $('error').hidden = true;
  if (refocus && shown && starter && starter.isConnected && !starter.disabled) starter.focus();
}

// The warnings of the run that ended (rows of a table not read, a file that
// seems to be another program's), under the module's headline; none hides
// the box.
function showWarnings(headline, texts) {
  const list = $('run-warning-list');
  list.replaceChildren(...(texts || []).map((t) => {
    const item = document.createElement('li');
    item.textContent = t;
    return item;
  }));
  $('run-warnings-title').textContent = headline || '';
  $('run-warnings').hidden = list.children.length === 0;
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
  const restarted = startWorker();
  const samples = plotData.count;
  // The report file is free once the ended worker's handle on it is gone,
  // which the browser sees to shortly after; the new worker's start is a
  // good moment to read it.
  let reportBlob = null;
  if (report.handle) {
    await restarted;
    for (let attempt = 0; attempt < 50 && !reportBlob; attempt++) {
      try {
        const file = await (await report.handle).getFile();
        await file.slice(0, 1).arrayBuffer();
        // What the worker wrote after it last told the page, to its last
        // whole line, is the report's too.
        const tail = new Uint8Array(await file.slice(report.size).arrayBuffer());
        const end = tail.lastIndexOf(10) + 1;
        if (end > 0) report.add(end, tail.subarray(0, end).reduce((n, b) => n + (b === 10 ? 1 : 0), 0), false);
        reportBlob = report.size > 0 ? await report.blob() : null;
        break;
      } catch (e) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  } else if (report.size > 0) {
    reportBlob = await finalBlob(report);
  }
  await showFinalReport();
  setRunning(false);
  notes = {};
  updateSession();
  if (reportBlob) setLink('download-report', reportBlob, reportName);
  showResults({ warnings: '' });
  setStatus(`Cancelled after ${grouped(samples)} samples; the report is as far as it was written. ` +
            'The calculation was restarted, so the analyses stored by earlier runs were reset ' +
            '(this page is served without cross-origin isolation).' +
            (report.handle && !reportBlob ? ' The partial report could not be read.' : ''));
  $('results-title').focus();
  lastRun = { status: 2, samples, seconds: 0 };
}

// Reset: the stored analyses of every program forgotten, as in a page just
// opened.
$('reset').addEventListener('click', async () => {
  if (running) return;
  await workerReady;
  worker.postMessage({ type: 'reset' });
  setStatus('The analyses stored by earlier runs were reset.');
  $('file').focus();
});

// Find in a report shown by lines: the worker searches the report's file
// from the line after the last match (from the top at first, and again once
// the end is reached).
let findFrom = 0;
let findQuery = '';
$('find').addEventListener('submit', async (e) => {
  e.preventDefault();
  const query = $('find-text').value;
  if (!query || running) return;
  if (query !== findQuery) {
    findQuery = query;
    findFrom = 0;
  }
  const blob = await finalBlob(report);
  if (!blob) return;
  let found = await ask({ type: 'find', blob, query, from: findFrom });
  if (found.line < 0 && findFrom > 0) found = await ask({ type: 'find', blob, query, from: 0 });
  if (found.error) {
    $('find-status').textContent = `The report could not be searched: ${found.error}`;
  } else if (found.line < 0) {
    $('find-status').textContent = `"${query}" is not in the report.`;
  } else {
    view.mark(found.line);
    await view.scrollToLine(found.line);
    findFrom = found.line + 1;
    $('find-status').textContent = `Line ${grouped(found.line + 1)} of ${grouped(report.lineCount)}.`;
  }
});

// The file chooser and drag-and-drop (anywhere on the page).
$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  $('file').value = '';
  run(file, $('file'));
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
  if (e.dataTransfer && e.dataTransfer.files.length) run(e.dataTransfer.files[0], $('file'));
});
$('cancel').addEventListener('click', cancel);
$('error-ok').addEventListener('click', () => hideError());
$('old-method').addEventListener('change', updateMethod);
// The plot against the other axis; the image files follow it.
$('plot-axis').addEventListener('change', () => {
  if (!plotData || $('plot-figure').hidden) return;
  filePlot = null;
  showPlot(plotData);
});
// The plot with another kind of error bar; the image files follow it.
$('error-bars').addEventListener('change', () => {
  wantedBars = $('error-bars').selectedIndex;
  if (!plotData || $('plot-figure').hidden) return;
  filePlot = null;
  showPlot(plotData);
});
for (const input of document.querySelectorAll('input[name="pt"]')) {
  input.addEventListener('change', updatePt);
}
startWorker().then(() => {
  if (!running) setStatus('Ready.');
});

// The site kept for use offline (see sw.js), where the page is served.
// Resolves with the service worker once it is active (null where there is none).
const offline = location.protocol.startsWith('http') && 'serviceWorker' in navigator
  ? navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then((r) => {
    const active = r.active;
    if (active.state === 'activated') return active;
    return new Promise((resolve) => active.addEventListener('statechange', () => {
      if (active.state === 'activated') resolve(active);
    }));
  }).catch(() => null)
  : Promise.resolve(null);

// What the page's tests read: the lines the report view shows from a given
// line on, the state of the run, and the decoded report.
window.ormicPage = {
  ready: () => workerReady,
  described: () => described,
  // Resolves once the site is kept for use offline (null where it cannot be).
  offlineReady: () => offline.then((w) => (w ? w.state : null)),
  isRunning: () => running,
  lastRun: () => lastRun,
  lineCount: () => report.lineCount,
  // 'whole' when the report is the view's text, 'lines' when it is shown by
  // lines; reports from `bytes` on are shown by lines.
  reportShown: () => (view.whole ? 'whole' : 'lines'),
  showWholeBelow(bytes) { wholeBelow = bytes; },
  // Where the run shown keeps its report and table: the names of its files
  // in the origin private file system, or null (Blobs in memory).
  runFiles: () => runFileNames,
  mainMarkerOnScreen(n) {
    const p = mainMarkerOnScreen(shownPlot.node, shownPlot.markers, n);
    return { x: p.x, y: p.y };
  },
  // The report's line at the top of its view, and the line marked (-1: none).
  topLine: () => (view.whole ? Math.round($('report').scrollTop / 16) : view.first),
  markedLine: () => view.marked,
  // The sample marked on the plot (-1: none).
  markedSample() {
    const ring = shownPlot && shownPlot.node.querySelector('circle.focus-ring');
    return ring ? Number(ring.dataset.sample) : -1;
  },
  async shownLines(line) {
    await view.scrollToLine(line);
    const pre = view.pre;
    if (view.whole) {
      const count = view.visibleLines();
      return { first: line, text: pre.textContent.split('\n').slice(line, line + count).join('\n'), count };
    }
    return { first: Number(pre.dataset.first), text: pre.textContent, count: view.visibleLines() };
  },
};
