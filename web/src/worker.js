// SPDX-License-Identifier: GPL-3.0-or-later
// The page's worker: runs the calculation module (ormic_web.js/.wasm) on the
// chosen file and streams the report, the results table and the plot points
// back to the page. A run ends with status 0 (done), 1 (input or file
// error), 2 (cancelled) or 3 (the module itself failed). One worker is one
// window session of both programs: the module instance lives as long as the
// worker, and with it each program's calculation state, so stored analyses
// carry over from run to run.
/* global createOrmic */
import { LinePieces } from './line_pieces.js';
import { encodeRows } from './text.js';

importScripts('ormic_web.js');

// Report bytes are sent in pieces of whole lines of about this size.
const PIECE = 1 << 20;
// Progress, table rows and plot points go to the page at most this often (ms).
const POST_EVERY = 100;

let cancelFlag = null;  // Int32Array over a SharedArrayBuffer, when the page is isolated
let run = null;         // what the run in progress has not sent yet

function newRun() {
  return {
    report: new LinePieces(PIECE * 2),
    rows: [],
    names: [],
    values: [],  // per point: pressure, deltaFmq, sigma, four equilibrium ΔFMQ
    samples: 0,
    lastPost: performance.now(),
  };
}

// Sends the report bytes up to their last line end (all of them at the end
// of a run).
function sendReport(final) {
  const piece = run.report.take(final);
  if (piece) postMessage({ type: 'report', ...piece }, [piece.bytes.buffer]);
}

function sendResults() {
  const r = run;
  if (r.rows.length > 0) {
    const bytes = encodeRows(r.rows);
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
  onReportPiece(bytes) {
    run.report.add(bytes);
    if (run.report.size >= PIECE) sendReport(false);
  },
  onTableRow(row) {
    run.rows.push(row);
  },
  onPlotPoint(name, pressure, deltaFmq, sigma, equilibria) {
    run.samples++;
    run.names.push(name);
    run.values.push(pressure, deltaFmq, sigma, ...equilibria);
  },
  // Called every few samples: true stops the run.
  onProgress() {
    const r = run;
    const now = performance.now();
    if (now - r.lastPost >= POST_EVERY) {
      r.lastPost = now;
      sendReport(false);
      sendResults();
      postMessage({ type: 'progress', samples: r.samples });
    }
    return cancelFlag !== null && Atomics.load(cancelFlag, 0) !== 0;
  },
});
ready.then(() => postMessage({ type: 'ready' }),
           (e) => postMessage({ type: 'fatal', message: String(e && e.message || e) }));

onmessage = async (event) => {
  const msg = event.data;
  if (msg.type === 'cancel-flag') {
    cancelFlag = new Int32Array(msg.buffer);
    return;
  }
  if (msg.type !== 'run') return;
  const ormic = await ready;
  if (cancelFlag) Atomics.store(cancelFlag, 0, 0);
  const FS = ormic.FS;
  // The file is mounted read-only and read in slices as the run goes; it is
  // never copied whole into the module's memory.
  const dir = '/input';
  try { FS.mkdir(dir); } catch (e) { /* made by an earlier run */ }
  FS.mount(FS.filesystems.WORKERFS, { files: [msg.file] }, dir);
  run = newRun();
  const started = performance.now();
  let status;
  let failure = null;
  try {
    status = ormic.ccall('ormic_run', 'number', ['number', 'number', 'string'],
                         [msg.program, msg.oldMethod ? 1 : 0, `${dir}/${msg.file.name}`]);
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
  const done = { type: 'done', status, seconds, samples: run.samples, failure, file: msg.file.name };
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
