// SPDX-License-Identifier: GPL-3.0-or-later
// The page's module (build-web/bin/ormic_web.js) in the desktop's batch mode,
// under Node.js, for measuring it against the desktop build:
//
//   node bench/wasm_batch.mjs PROGRAM --batch [--old-method] [--csv] [--quiet] [--sheet NAME]
//        [--sigma-pt] [--sigma-t K] [--sigma-p KBAR] [--monte-carlo N] [--seed S] FILE...
//
// PROGRAM is vantor or brenmar. Each FILE (a sample file or a table: .xlsx,
// .ods, .csv, .tsv; --sheet names the sheet of a workbook) is
// one run in one module instance, as in the desktop's batch mode: the report
// NAME_o.txt and with --csv the results table NAME_o.csv are written beside
// it with the same bytes, each report's path goes to standard output, a
// failed run prints "PROGRAM: FILE:LINE: CAUSE" on standard error (a run's
// warnings "PROGRAM: FILE: warning: TEXT" before it, as the desktop) and the
// batch goes on; exit status 0, 1 when a run failed, 2 for a usage error.
// The report and the table come from the module's callbacks as in the page
// (onReportPiece, onTableRow); the input is read through NODEFS.
// ORMIC_WEB_JS names another build of the module.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const moduleJs = path.resolve(process.env.ORMIC_WEB_JS ||
                              path.join(here, '..', 'build-web', 'bin', 'ormic_web.js'));

const [programName, ...args] = process.argv.slice(2);

function usageError(message) {
  process.stderr.write(`${programName}: ${message}\n` +
                       `Try '${programName} --help' for more information.\n`);
  process.exit(2);
}

if (!programName || programName.startsWith('-')) {
  process.stderr.write('usage: wasm_batch.mjs PROGRAM --batch [--old-method] [--csv] FILE...\n');
  process.exit(2);
}

let batch = false;
let oldMethod = false;
let csv = false;
let sheet = '';
// The uncertainty settings as typed ('' where not given), for ormic_set_uncertainty.
const uncertainty = { sigmaT: '', sigmaP: '', withPt: 0, draws: '', seed: '' };
const uncertaintyOptions = { '--sigma-t': 'sigmaT', '--sigma-p': 'sigmaP', '--monte-carlo': 'draws',
                             '--seed': 'seed' };
const files = [];
let onlyFiles = false;
for (let i = 0; i < args.length; ++i) {
  const arg = args[i];
  if (onlyFiles) files.push(arg);
  else if (arg === '--batch') batch = true;
  else if (arg === '--old-method') oldMethod = true;
  else if (arg === '--csv') csv = true;
  else if (arg === '--quiet') { /* no progress line here */ }
  else if (arg === '--sigma-pt') uncertainty.withPt = 1;
  else if (arg in uncertaintyOptions) {
    if (i + 1 >= args.length) usageError(`${arg} needs a value`);
    uncertainty[uncertaintyOptions[arg]] = args[++i];
  }
  else if (arg === '--sheet') {
    if (i + 1 >= args.length || args[i + 1] === '') usageError('--sheet needs a sheet name');
    sheet = args[++i];
  } else if (arg.startsWith('--sheet=')) {
    if (arg === '--sheet=') usageError('--sheet needs a sheet name');
    sheet = arg.slice('--sheet='.length);
  } else if (arg === '--plot' || arg.startsWith('--plot=')) {
    usageError('--plot is not available: this build has no window library to draw charts with');
  } else if (arg === '--') onlyFiles = true;
  else if (arg.length > 1 && arg[0] === '-') usageError(`unknown option '${arg}'`);
  else files.push(arg);
}
if (!batch) usageError('sample files are run with --batch');
if (files.length === 0) usageError('--batch needs at least one sample file');

// The current run's output files (opened when the module has created the
// report, i.e. with the results table's header row).
let run = null;

function flushTable() {
  if (run && run.csvFd !== null && run.table.length > 0) {
    fs.writeSync(run.csvFd, Buffer.concat(run.table));
    run.table = [];
    run.tableSize = 0;
  }
}

const require = createRequire(import.meta.url);
const createOrmic = require(moduleJs);
// The binary handed over: the loader would fetch() it, which Node's fetch
// cannot do from a path.
const ormic = await createOrmic({
  wasmBinary: fs.readFileSync(moduleJs.replace(/\.js$/, '.wasm')),
  print: (text) => process.stdout.write(`${text}\n`),
  printErr: (text) => process.stderr.write(`${text}\n`),
  onReportPiece(bytes) {
    fs.writeSync(run.reportFd, bytes);
  },
  onTableRow(row) {
    if (!run.started) {
      run.started = true;
      const report = ormic.UTF8ToString(ormic._ormic_report_path());
      run.reportPath = run.shown(path.posix.basename(report));
      run.reportFd = fs.openSync(run.reportPath, 'w');
      if (!csv) return;
      const table = ormic.ccall('ormic_table_name', 'number', ['string'], [run.reportPath]);
      run.csvFd = fs.openSync(ormic.UTF8ToString(table), 'w');
    }
    if (run.csvFd === null) return;
    run.table.push(row.slice());  // a view of the module's memory
    run.tableSize += row.length;
    if (run.tableSize >= 1 << 20) flushTable();
  },
  onPlotPoint() {},
  onProgress() { return false; },
});

{
  const message = ormic.ccall('ormic_set_uncertainty', 'string',
                              ['string', 'string', 'string', 'number', 'string', 'string'],
                              [programName, uncertainty.sigmaT, uncertainty.sigmaP,
                               uncertainty.withPt, uncertainty.draws, uncertainty.seed]);
  if (message !== '') usageError(message);
}

const FS = ormic.FS;
const mount = '/host';
FS.mkdir(mount);
let status = 0;
for (const file of files) {
  const dir = path.dirname(file);
  const name = path.basename(file);
  // Paths in messages as the desktop prints them: the folder as given.
  const shown = (n) => (file.includes('/') ? `${file.slice(0, file.lastIndexOf('/') + 1)}${n}` : n);
  run = { started: false, reportFd: null, csvFd: null, table: [], tableSize: 0, reportPath: '',
          shown };
  FS.mount(FS.filesystems.NODEFS, { root: path.resolve(dir) }, mount);
  const result = ormic.ccall('ormic_run', 'number', ['string', 'number', 'string', 'string'],
                             [programName, oldMethod ? 1 : 0, `${mount}/${name}`, sheet]);
  FS.unmount(mount);
  if (result === 3) usageError(`no program "${programName}" in this module`);
  flushTable();
  if (run.csvFd !== null) fs.closeSync(run.csvFd);
  if (run.reportFd !== null) fs.closeSync(run.reportFd);
  // The run's warnings, as the desktop's batch mode prints them.
  for (const w of JSON.parse(ormic.UTF8ToString(ormic._ormic_run_summary())).warnings) {
    process.stderr.write(`${programName}: ${file}: warning: ${w}\n`);
  }
  if (result === 0) {
    process.stdout.write(`${run.reportPath}\n`);
  } else {
    const errorFile = ormic.UTF8ToString(ormic._ormic_error_file());
    const line = ormic._ormic_error_line();
    const cause = ormic.UTF8ToString(ormic._ormic_error_cause());
    const where = errorFile === name ? file : shown(errorFile);
    process.stderr.write(`${programName}: ${where}${line > 0 ? `:${line}` : ''}: ${cause}\n`);
    status = 1;
  }
}
process.exit(status);
