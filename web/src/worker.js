// SPDX-License-Identifier: GPL-3.0-or-later
// The page's worker: runs the calculation module (ormic_web.js/.wasm) on the
// chosen file and streams the report, the results table, the rows of the
// results shown on screen and the plot points back to the page. A run ends
// with status 0 (done), 1 (input or file error), 2 (cancelled) or 3 (the
// module itself failed). One worker is one window session of both programs:
// the module instance lives as long as the worker, and with it each
// program's calculation state, so stored analyses carry over from run to run
// until the page resets them. Between runs it also searches a report for the
// page's find.
//
// The report and the results table of a run are written into files of the
// origin private file system (one pair per run, through synchronous access
// handles), from which the page reads the lines it shows and which it offers
// as the downloads: the browser then holds none of a report in memory, however
// large. Where that file system or its synchronous handles are missing (older
// browsers, some private modes), the bytes go to the page in pieces instead,
// which it keeps as Blobs.
/* global createOrmic */
import { LinePieces } from './line_pieces.js';
import { RUN_FOLDER, sessionOfRunFile, sessionLockName } from './run_files.js';
import { ScreenRows, findInBlob, joinRows } from './text.js';

importScripts('ormic_web.js');

// Report bytes are sent in pieces of whole lines of about this size.
const PIECE = 1 << 20;
// The module's pieces of a report when the run can only be stopped with the
// worker.
const SMALL_PIECE = 1 << 16;
// Progress, table rows and plot points go to the page at most this often (ms).
const POST_EVERY = 100;

let cancelFlag = null;  // Int32Array over a SharedArrayBuffer, when the page is isolated
let run = null;         // what the run in progress has not sent yet
let session = null;     // the page's session: names its run files
let folder = null;      // Promise of the folder of run files, or of null (no such files)
let runCount = 0;
let described = null;   // what the module describes (see ormic_describe)
let initDone;
const initialized = new Promise((resolve) => { initDone = resolve; });

// The folder of run files, with the files of sessions that have ended
// removed (a page holds its session's lock as long as it is open), or null
// where the browser has no synchronous file access.
async function openRunFolder() {
  if (typeof FileSystemFileHandle === 'undefined' ||
      typeof FileSystemFileHandle.prototype.createSyncAccessHandle !== 'function') return null;
  const root = await navigator.storage.getDirectory();
  const dir = await root.getDirectoryHandle(RUN_FOLDER, { create: true });
  const held = new Set((await navigator.locks.query()).held.map((l) => l.name));
  for await (const name of dir.keys()) {
    if (held.has(sessionLockName(sessionOfRunFile(name)))) continue;
    try { await dir.removeEntry(name); } catch (e) { /* in use, or gone already */ }
  }
  return dir;
}

// Removes this session's earlier run files and opens a new pair for writing;
// null when they cannot be made (the run then sends its bytes).
async function openRunFiles() {
  const dir = await folder;
  if (!dir) return null;
  const handles = [];
  try {
    const stale = [];
    for await (const name of dir.keys()) if (sessionOfRunFile(name) === session) stale.push(name);
    for (const name of stale) {
      try { await dir.removeEntry(name); } catch (e) { /* still open in an ended worker */ }
    }
    runCount++;
    const names = { report: `${session}-${runCount}.txt`, table: `${session}-${runCount}.csv` };
    for (const name of [names.report, names.table]) {
      const file = await dir.getFileHandle(name, { create: true });
      const handle = await file.createSyncAccessHandle();
      await handle.truncate(0);
      handles.push(handle);
    }
    return { names, report: handles[0], table: handles[1], reportSize: 0, tableSize: 0 };
  } catch (e) {
    for (const h of handles) h.close();
    return null;
  }
}

// (Early versions of these handles, in Chromium before 108 and in early
// Safari, had flush, close and truncate return Promises: they are awaited.)
async function closeRunFiles(files) {
  for (const h of [files.report, files.table]) {
    await h.flush();
    await h.close();
  }
}

function newRun(files) {
  return {
    files,
    // Without run files: the report's bytes gathered into pieces of whole
    // lines for the page.
    report: files ? null : new LinePieces(PIECE * 2),
    // With run files: the report is written as it comes; the page is told
    // how far it holds whole lines.
    written: 0,       // bytes written into the report file
    wholeLines: 0,    // end of its last line end
    told: 0,          // bytes the page has been told of
    newlines: 0,      // line ends not told yet
    lastByte: -1,
    rows: [],
    // The rows of the results on screen, parsed from the table's rows.
    screen: null,
    module: null,     // the calculation module, and the program run
    program: '',
    names: [],
    // Per point: pressure, deltaFmq, sigma, four equilibrium ΔFMQ,
    // temperature, then low and high of each kind of error bar.
    values: [],
    samples: 0,
    bytesRead: 0,
    fileBytes: 0,
    lastPost: performance.now(),
  };
}

// Writes the next report bytes (a view of the module's memory, with
// `newlines` line ends in them) into the report file.
function writeReport(bytes, newlines) {
  const r = run;
  r.files.report.write(bytes, { at: r.written });
  if (newlines > 0) {
    r.newlines += newlines;
    r.wholeLines = r.written + bytes.lastIndexOf(10) + 1;
  }
  r.written += bytes.length;
  if (bytes.length > 0) r.lastByte = bytes[bytes.length - 1];
}

// Tells the page of the report bytes up to their last line end (all of them
// at the end of a run), or sends them where there are no run files.
function sendReport(final) {
  const r = run;
  if (r.files) {
    const end = final ? r.written : r.wholeLines;
    if (end <= r.told) return;
    postMessage({ type: 'report', size: end - r.told, newlines: r.newlines, open: final && r.lastByte !== 10 });
    r.told = end;
    r.newlines = 0;
    return;
  }
  const piece = r.report.take(final);
  if (!piece) return;
  const { bytes, newlines } = piece;
  const open = bytes[bytes.length - 1] !== 10;
  postMessage({ type: 'report', size: bytes.length, newlines, open, bytes }, [bytes.buffer]);
}

function sendResults() {
  const r = run;
  const shown = r.screen.take();
  if (shown.length > 0) postMessage({ type: 'results', rows: shown });
  if (r.rows.length > 0) {
    const bytes = joinRows(r.rows);
    r.rows = [];
    postMessage({ type: 'table', bytes }, [bytes.buffer]);
  }
  if (r.names.length > 0) {
    const values = Float64Array.from(r.values);
    postMessage({ type: 'points', names: r.names, values }, [values.buffer]);
    r.names = [];
    r.values = [];
  }
}

const ready = createOrmic({
  // The bytes of both are a view of the module's memory: written or copied
  // at once.
  onReportPiece(bytes, newlines) {
    if (run.files) {
      writeReport(bytes, newlines);
      return;
    }
    run.report.add(bytes);
    if (run.report.size >= PIECE) sendReport(false);
  },
  onTableRow(rows, facts) {
    if (facts && facts.length > 0) {
      run.screen.add(rows, facts);
    } else {
      // The header row (no facts): the run's own columns on screen, which
      // follow its groups of columns (the uncertainties, the Monte-Carlo
      // check), known now that the input is open.
      const columns = JSON.parse(run.module.ccall('ormic_screen_columns', 'string', ['string'], [run.program]));
      run.screen = new ScreenRows(columns, described.screenRows);
      postMessage({ type: 'screen', columns });
    }
    const files = run.files;
    if (files) {
      files.table.write(rows, { at: files.tableSize });
      files.tableSize += rows.length;
    } else {
      run.rows.push(rows.slice());
    }
  },
  onPlotPoint(name, pressure, deltaFmq, sigma, equilibria, temperature, bars) {
    run.names.push(name);
    run.values.push(pressure, deltaFmq, sigma, ...equilibria, temperature, ...bars);
  },
  // Called every few samples: true stops the run.
  onProgress(samples, bytesRead, fileBytes) {
    const r = run;
    r.samples = samples;
    r.bytesRead = bytesRead;
    r.fileBytes = fileBytes;
    const now = performance.now();
    if (now - r.lastPost >= POST_EVERY) {
      r.lastPost = now;
      sendReport(false);
      sendResults();
      postMessage({ type: 'progress', samples: r.samples, bytesRead, fileBytes });
    }
    return cancelFlag !== null && Atomics.load(cancelFlag, 0) !== 0;
  },
});
// Ready once the module is loaded and the folder of run files tidied; the
// page learns from the module what it offers and how it words things.
ready.then(() => initialized).then(() => folder).then(async () => {
  const ormic = await ready;
  described = JSON.parse(ormic.UTF8ToString(ormic._ormic_describe()));
  postMessage({ type: 'ready', described, notes: sessionNotes(ormic) });
}, (e) => postMessage({ type: 'fatal', message: String(e && e.message || e) }));

// A string the module hands back.
function text(ormic, fn, types, args) {
  return ormic.UTF8ToString(ormic.ccall(fn, 'number', types, args));
}

// For each program, the line that tells that its next run uses what earlier
// runs stored (empty: nothing stored yet).
function sessionNotes(ormic) {
  const notes = {};
  for (const p of described.programs) notes[p.name] = text(ormic, 'ormic_session_note', ['string'], [p.name]);
  return notes;
}

onmessage = async (event) => {
  const msg = event.data;
  if (msg.type === 'cancel-flag') {
    cancelFlag = new Int32Array(msg.buffer);
    return;
  }
  if (msg.type === 'init') {
    session = msg.session;
    folder = session ? openRunFolder().catch(() => null) : Promise.resolve(null);
    initDone();
    return;
  }
  if (msg.type === 'point-text') {
    const ormic = await ready;
    const values = ormic._malloc(8 * msg.values.length);
    ormic.HEAPF64.set(msg.values, values / 8);
    const lines = text(ormic, 'ormic_point_text', ['string', 'number', 'number', 'number', 'number'],
                       [msg.program, msg.oldMethod ? 1 : 0, values, msg.equilibrium,
                        msg.axis === 'temperature' ? 1 : 0]);
    ormic._free(values);
    postMessage({ type: 'point-text', id: msg.id, text: lines });
    return;
  }
  if (msg.type === 'check-uncertainty') {
    // What is wrong with each field of the uncertainty settings ('' where
    // nothing is), in the core's words.
    const ormic = await ready;
    const errors = msg.fields.map((t, field) => text(ormic, 'ormic_uncertainty_error', ['number', 'string'],
                                                     [field, t]));
    postMessage({ type: 'checked-uncertainty', id: msg.id, errors });
    return;
  }
  if (msg.type === 'reset') {
    const ormic = await ready;
    ormic._ormic_reset();
    postMessage({ type: 'session', notes: sessionNotes(ormic) });
    return;
  }
  if (msg.type === 'find') {
    // The report is read piece by piece from its file or Blob: however
    // large, it is never held whole.
    let line = -1;
    let error = null;
    try {
      line = findInBlob(msg.blob, msg.query, msg.from);
    } catch (e) {
      error = String((e && e.message) || e);
    }
    postMessage({ type: 'found', id: msg.id, line, error });
    return;
  }
  if (msg.type !== 'run') return;
  const ormic = await ready;
  // The uncertainties, as the batch program's options give them; settings
  // the core refuses refuse the run (the page checks them before).
  const u = msg.uncertainty || {};
  const refused = ormic.ccall('ormic_set_uncertainty', 'string',
                              ['string', 'string', 'string', 'number', 'string', 'string'],
                              [msg.program, u.sigmaT || '', u.sigmaP || '', u.withPt ? 1 : 0, u.draws || '',
                               u.seed || '']);
  if (refused) {
    postMessage({ type: 'refused', message: refused });
    return;
  }
  // The names of this run's report and table, as the desktop names them.
  const reportName = text(ormic, 'ormic_report_name', ['string'], [msg.file.name]);
  postMessage({ type: 'names', report: reportName,
                table: text(ormic, 'ormic_table_name', ['string'], [reportName]) });
  await initialized;
  const files = await openRunFiles();
  postMessage({ type: 'files', names: files && files.names });
  if (cancelFlag) Atomics.store(cancelFlag, 0, 0);
  const FS = ormic.FS;
  // The file is mounted read-only and read in slices as the run goes; it is
  // never copied whole into the module's memory.
  const dir = '/input';
  try { FS.mkdir(dir); } catch (e) { /* made by an earlier run */ }
  FS.mount(FS.filesystems.WORKERFS, { files: [msg.file] }, dir);
  run = newRun(files);
  run.module = ormic;
  run.program = msg.program;
  // The columns on screen as described, until the header row brings the
  // run's own.
  const shown = described.programs.find((p) => p.name === msg.program);
  run.screen = new ScreenRows(shown ? shown.screen : [], described.screenRows);
  const started = performance.now();
  let status;
  let failure = null;
  try {
    // Without the shared flag the page can only stop this worker: the report
    // then goes to it in smaller pieces, so that little of it is lost.
    // P and T as the file gives them, or from the analyses with a pairing.
    const ptStatus = ormic.ccall('ormic_set_pt', 'number', ['string', 'string', 'number'],
                                 [msg.program, msg.pt || '', msg.pressure ?? NaN]);
    if (ptStatus !== 0) throw new Error(ormic.ccall('ormic_error_cause', 'string', [], []));
    status = ormic.ccall('ormic_run', 'number', ['string', 'number', 'string', 'string', 'number'],
                         [msg.program, msg.oldMethod ? 1 : 0, `${dir}/${msg.file.name}`, msg.sheet || '',
                          cancelFlag ? 0 : SMALL_PIECE]);
  } catch (e) {
    // The module stopped (out of memory, or a fault): it cannot go on.
    status = 3;
    failure = String((e && e.message) || e);
  } finally {
    try { FS.unmount(dir); } catch (e) { /* the module is gone */ }
  }
  const seconds = (performance.now() - started) / 1000;
  sendReport(true);
  sendResults();
  if (files) await closeRunFiles(files);
  const done = {
    type: 'done', status, seconds, samples: run.samples, failure, file: msg.file.name,
    warnings: status === 3 ? '' : ormic.UTF8ToString(ormic._ormic_warning_summary()),
    notes: status === 3 ? null : sessionNotes(ormic),
  };
  if (status !== 3) {
    // The samples computed, those withheld and the run's own warnings (rows
    // of a table not read, a file that seems to be another program's).
    const summary = JSON.parse(ormic.UTF8ToString(ormic._ormic_run_summary()));
    Object.assign(done, { samples: summary.samples, withheldNote: summary.withheldNote,
                          runWarningsHeadline: summary.headline, runWarnings: summary.warnings });
  }
  if (status === 1) {
    done.error = {
      kind: ormic._ormic_error_kind(),
      file: ormic.UTF8ToString(ormic._ormic_error_file()),
      line: ormic._ormic_error_line(),
      cause: ormic.UTF8ToString(ormic._ormic_error_cause()),
    };
  }
  run = null;
  postMessage(done);
};
