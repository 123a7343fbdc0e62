// The page's worker: runs the calculation module (ormic_web.js/.wasm) on the
// chosen file and streams the report, the results table and the plot points
// back to the page. One worker is one window session of both programs: the
// module keeps each program's calculation state from run to run.
/* global createOrmic, FileReaderSync */
importScripts('ormic_web.js');

let cancelFlag = null;  // Int32Array over a SharedArrayBuffer, when available
let pending = [];       // report bytes not yet sent
let pendingSize = 0;
let tableRows = [];
let plotPoints = [];

function flushReport() {
  if (pendingSize === 0) return;
  const piece = new Uint8Array(pendingSize);
  let at = 0;
  for (const p of pending) {
    piece.set(p, at);
    at += p.length;
  }
  pending = [];
  pendingSize = 0;
  postMessage({ type: 'report', bytes: piece }, [piece.buffer]);
}

const ready = createOrmic({
  onReportPiece(bytes) {
    pending.push(bytes);
    pendingSize += bytes.length;
    if (pendingSize >= 1 << 20) flushReport();
  },
  onTableRow(row) {
    tableRows.push(row);
  },
  onPlotPoint(name, pressure, deltaFmq, sigma, equilibria) {
    plotPoints.push({ name, pressure, deltaFmq, sigma, equilibria });
  },
  onProgress(samples) {
    flushReport();
    postMessage({ type: 'progress', samples, rows: tableRows.splice(0), points: plotPoints.splice(0) });
    return cancelFlag !== null && Atomics.load(cancelFlag, 0) !== 0;
  },
});

onmessage = async (event) => {
  const msg = event.data;
  const ormic = await ready;
  if (msg.type === 'cancel-flag') {
    cancelFlag = new Int32Array(msg.buffer);
    return;
  }
  if (msg.type !== 'run') return;
  if (cancelFlag) Atomics.store(cancelFlag, 0, 0);
  const FS = ormic.FS;
  // The file is read in pieces as the run goes (never copied whole).
  const dir = '/run';
  try { FS.unmount(dir); } catch (e) { /* not mounted */ }
  try { FS.mkdir(dir); } catch (e) { /* exists */ }
  FS.mount(FS.filesystems.WORKERFS, { files: [msg.file] }, dir);
  const started = performance.now();
  const status = ormic.ccall('ormic_run', 'number', ['number', 'number', 'string'],
                             [msg.program, msg.oldMethod ? 1 : 0, `${dir}/${msg.file.name}`]);
  flushReport();
  const result = {
    type: 'done', status, seconds: (performance.now() - started) / 1000,
    rows: tableRows.splice(0), points: plotPoints.splice(0),
  };
  if (status === 1) {
    result.error = {
      kind: ormic._ormic_error_kind(),
      file: ormic.UTF8ToString(ormic._ormic_error_file()),
      line: ormic._ormic_error_line(),
      cause: ormic.UTF8ToString(ormic._ormic_error_cause()),
    };
  }
  FS.unmount(dir);
  postMessage(result);
};

