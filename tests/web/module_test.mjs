// SPDX-License-Identifier: GPL-3.0-or-later
// The page's module under Node.js through bench/wasm_batch.mjs, which takes
// the report and the results table from the module's callbacks as the page's
// worker does: the bundled examples and their tables (.csv, .xlsx, .ods) give
// the golden reports under both methods, one session carries its state from
// run to run, failed runs give the desktop's messages and statuses, and the
// functions the page's worker calls: cancel, the report's name, errors of a
// table, the uncertainty settings with their columns and error bars.
// Usage: node module_test.mjs SOURCE_DIR MODULE_JS
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [source, moduleJs] = process.argv.slice(2);
const runner = path.join(source, 'bench', 'wasm_batch.mjs');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ormic-web-module-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function batch(program, ...args) {
  const r = spawnSync(process.execPath, [runner, program, '--batch', ...args],
                      { env: { ...process.env, ORMIC_WEB_JS: moduleJs }, encoding: 'latin1' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

function copy(from, name) {
  const to = path.join(work, name);
  fs.copyFileSync(from, to);
  return to;
}

const read = (p) => fs.readFileSync(p, 'latin1');
const golden = (name) => read(path.join(source, 'tests', 'golden', name));

const cases = [
  { program: 'vantor', example: 'garnet_peridotite', golden: ['2016', '1995'] },
  { program: 'brenmar', example: 'spinel_peridotite', golden: ['2016', '1990'] },
];

test('examples and their tables (.csv, .xlsx, .ods) give the golden reports', () => {
  for (const c of cases) {
    for (const [i, year] of c.golden.entries()) {
      const method = i === 0 ? [] : ['--old-method'];
      const sample = copy(path.join(source, 'examples', `${c.example}.txt`), `${c.example}.txt`);
      const table = copy(path.join(source, 'tests', 'tables', 'data', `${c.example}_semicolon.csv`),
                         `${c.example}_semicolon.csv`);
      // The workbooks, read by the module's .xlsx and .ods readers.
      const books = ['xlsx', 'ods'].map((ext) => copy(path.join(source, 'examples', `${c.example}.${ext}`),
                                                      `${c.example}_${ext}.${ext}`));
      const r = batch(c.program, ...method, '--csv', sample, table, ...books);
      assert.equal(r.stderr, '');
      assert.equal(r.status, 0);
      const reports = [path.join(work, `${c.example}_o.txt`),
                       path.join(work, `${c.example}_semicolon_o.txt`),
                       path.join(work, `${c.example}_xlsx_o.txt`),
                       path.join(work, `${c.example}_ods_o.txt`)];
      assert.equal(r.stdout, reports.map((p) => `${p}\n`).join(''));
      const expected = golden(`${c.example}_${year}.txt`);
      for (const report of reports) assert.equal(read(report), expected, `${report} (${year})`);
      // The results table: CRLF lines, a header and one row per sample (every
      // sample of the examples is reported), the same from the table.
      const csv = read(path.join(work, `${c.example}_o.csv`));
      const rows = csv.split('\r\n');
      assert.equal(rows.pop(), '');
      assert.match(rows[0], /^program,method,method_key,sample,pressure_kbar,temperature_C,/);
      const samples = (read(sample).trimEnd().split('\n').length - 2) / 5;
      assert.equal(rows.length - 1, samples);
      for (const name of ['semicolon', 'xlsx', 'ods']) {
        assert.equal(read(path.join(work, `${c.example}_${name}_o.csv`)), csv);
      }
    }
  }
});

test('a sample name that is not UTF-8 reaches the results table byte for byte', () => {
  // "KV-01" becomes "KV-\xE9" (Latin-1), as a sample file from an old system may name it.
  const text = read(path.join(source, 'examples', 'garnet_peridotite.txt')).replace('KV-01', 'KV-\xE9');
  const sample = path.join(work, 'latin1_name.txt');
  fs.writeFileSync(sample, text, 'latin1');
  const r = batch('vantor', '--csv', sample);
  assert.equal(r.status, 0);
  const csv = fs.readFileSync(path.join(work, 'latin1_name_o.csv'));
  const row = csv.subarray(csv.indexOf('\r\n') + 2);
  assert.ok(row.includes(Buffer.from(',KV-\xE9 coarse garnet lherzolite,', 'latin1')), row.toString('latin1'));
  assert.ok(!csv.includes(Buffer.from('\uFFFD')));
});

test('one session carries the stored analyses from run to run', () => {
  // A sample with a clinopyroxene line instead of olivine uses the olivine
  // stored by the run before it, as in one window session.
  const first = copy(path.join(source, 'examples', 'garnet_peridotite.txt'), 'first.txt');
  const lines = read(first).split('\n');
  const second = path.join(work, 'second.txt');
  fs.writeFileSync(second, `${lines.slice(0, 5).join('\n')}\n` +
                   '54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n*\n', 'latin1');
  assert.equal(batch('vantor', second).status, 0);
  const alone = read(path.join(work, 'second_o.txt'));
  assert.equal(batch('vantor', first, second).status, 0);
  const carried = read(path.join(work, 'second_o.txt'));
  assert.notEqual(carried, alone);
  assert.ok(carried.includes('no ol line in this sample; the stored ol analysis was used'));
});

test('failed runs: messages, statuses, partial reports', () => {
  const good = copy(path.join(source, 'examples', 'garnet_peridotite.txt'), 'good.txt');
  const bad = path.join(work, 'bad.txt');
  fs.writeFileSync(bad, read(good).replace('6.71', '6,71'), 'latin1');
  const book = path.join(work, 'book.xlsx');
  fs.writeFileSync(book, 'PK\x03\x04');
  const r = batch('vantor', bad, path.join(work, 'none.txt'), book, good);
  assert.equal(r.status, 1);
  assert.equal(r.stderr,
               `vantor: ${bad}:4: invalid number "6,71"\n` +
               `vantor: ${path.join(work, 'none.txt')}: No such file or directory\n` +
               `vantor: ${book}: not an .xlsx workbook (not a zip archive)\n`);
  assert.equal(r.stdout, `${path.join(work, 'good_o.txt')}\n`);
  assert.ok(fs.existsSync(path.join(work, 'bad_o.txt')));  // as far as it was written
  assert.ok(!fs.existsSync(path.join(work, 'none_o.txt')));
  assert.ok(!fs.existsSync(path.join(work, 'book_o.txt')));

  // A workbook's sheet by name, as with the desktop's --sheet.
  const spinel = copy(path.join(source, 'examples', 'spinel_peridotite.xlsx'), 'spinel.xlsx');
  const sheets = batch('brenmar', '--sheet', 'Run 2', spinel);
  assert.equal(sheets.status, 1);
  assert.equal(sheets.stderr, `brenmar: ${spinel}: no sheet named "Run 2" (the sheets are "Analyses")\n`);
  assert.equal(batch('brenmar', '--sheet=Analyses', spinel).status, 0);
  assert.equal(read(path.join(work, 'spinel_o.txt')), golden('spinel_peridotite_2016.txt'));

  const usage = batch('brenmar');
  assert.equal(usage.status, 2);
  assert.match(usage.stderr, /^brenmar: --batch needs at least one sample file\n/);
});

test('the worker\'s calls: cancel between samples, report names, table errors', async () => {
  const createOrmic = createRequire(import.meta.url)(path.resolve(moduleJs));
  let rows = 0;
  let progress = [];
  let cancelAt = Infinity;
  const ormic = await createOrmic({
    wasmBinary: fs.readFileSync(path.resolve(moduleJs).replace(/\.js$/, '.wasm')),
    onReportPiece() {},
    onTableRow(bytes) { rows += bytes.filter((b) => b === 10).length; },
    onPlotPoint() {},
    onProgress(samples, bytesRead, fileBytes) {
      progress.push({ samples, bytesRead, fileBytes, canCancel: ormic._ormic_can_cancel() });
      return samples >= cancelAt;
    },
  });
  const dir = fs.mkdtempSync(path.join(work, 'worker-'));
  ormic.FS.mkdir('/w');
  ormic.FS.mount(ormic.FS.filesystems.NODEFS, { root: dir }, '/w');
  const run = (program, file) => ormic.ccall('ormic_run', 'number', ['string', 'number', 'string'],
                                             [program, 0, `/w/${file}`]);
  const error = () => ({
    kind: ormic._ormic_error_kind(),
    file: ormic.UTF8ToString(ormic._ormic_error_file()),
    line: ormic._ormic_error_line(),
    cause: ormic.UTF8ToString(ormic._ormic_error_cause()),
  });

  // 200 samples: the page is asked after 64, 128 and 192; true stops the run.
  const lines = read(path.join(source, 'examples', 'garnet_peridotite.txt')).trimEnd().split('\n');
  const block = lines.slice(1, 6).join('\n');
  const big = `${lines[0]}\n${Array(200).fill(block).join('\n')}\n*\n`;
  fs.writeFileSync(path.join(dir, 'big.txt'), big, 'latin1');
  assert.equal(run('vantor', 'big.txt'), 0);
  assert.deepEqual(progress.map((p) => p.samples), [64, 128, 192]);
  assert.ok(progress.every((p) => p.canCancel === 1 && p.fileBytes === big.length));
  assert.ok(progress[0].bytesRead < progress[1].bytesRead);
  assert.equal(rows, 201);
  progress = [];
  rows = 0;
  cancelAt = 128;
  assert.equal(run('vantor', 'big.txt'), 2);
  assert.equal(error().kind, 8);  // Cancelled
  assert.equal(rows, 129);  // the header and the samples before the cancel
  assert.equal(ormic._ormic_can_cancel(), 0);
  assert.equal(ormic.UTF8ToString(ormic._ormic_report_path()), '/w/big_o.txt');

  // A table's report drops its extension; a bad cell is named as on the desktop.
  const table = read(path.join(source, 'tests', 'tables', 'data', 'spinel_peridotite_semicolon.csv'));
  fs.writeFileSync(path.join(dir, 'run.v2.csv'), table, 'latin1');
  assert.equal(run('brenmar', 'run.v2.csv'), 0);
  assert.equal(ormic.UTF8ToString(ormic._ormic_report_path()), '/w/run.v2_o.txt');
  const summary = () => JSON.parse(ormic.UTF8ToString(ormic._ormic_run_summary()));
  assert.deepEqual(summary(), { samples: 5, withheld: 0, withheldNote: '', headline: '',
                                warnings: [] });
  // A garnet file run by brenmar: its table has every sample, and the run a
  // warning that names the likely program (the spinel is the stored one).
  rows = 0;
  cancelAt = Infinity;
  assert.equal(run('brenmar', 'big.txt'), 0);
  assert.equal(rows, 201);
  assert.deepEqual(summary(), {
    samples: 200, withheld: 0, withheldNote: '', headline: 'The run ended with a warning.',
    warnings: ['no sample has a spinel (sp) line; the spinel stored by an earlier run was used: is this a vantor file?'],
  });
  const bad = table.split('\n');
  bad[3] = bad[3].replace(/;[0-9]+,[0-9]+;/, ';12,5,3;');
  fs.writeFileSync(path.join(dir, 'bad.csv'), bad.join('\n'), 'latin1');
  assert.equal(run('brenmar', 'bad.csv'), 1);
  const e = error();
  // TableContent: the table is rejected before its run.
  assert.deepEqual(e, { kind: 11, file: 'bad.csv', line: 4, cause: 'SiO2: invalid number "12,5,3"' });
  assert.equal(ormic.UTF8ToString(ormic._ormic_report_path()), '');  // no report for it
  assert.equal(run('garnet', 'big.txt'), 3);  // no such program

  // What the page shows comes from the module: programs, methods, columns,
  // the plot's words, the error box's first lines and the names of files.
  const described = JSON.parse(ormic.UTF8ToString(ormic._ormic_describe()));
  assert.deepEqual(described.programs.map((p) => p.name), ['vantor', 'brenmar']);
  const [vantor, brenmar] = described.programs;
  assert.deepEqual(vantor.methods.map((m) => m.key), ['2016', '1995']);
  assert.equal(brenmar.methods[1].name, 'Bryndzia & Wood 1990');
  assert.deepEqual(brenmar.reactions.map((r) => r.label), ['R1', 'R2', 'R3']);
  assert.equal(vantor.columns.length, 6 + 3 * 4 + 9);
  assert.deepEqual(vantor.columns.slice(-4), ["fit_limit", "fit_ok", "warnings", "withheld"]);
  assert.equal(vantor.methods[0].plot.main, 'Weighted mean ± 1σ');
  assert.equal(vantor.methods[1].plot.main, 'R1 ± 1σ');
  assert.equal(described.errors[1].headline, 'The sample file cannot be opened.');
  assert.deepEqual(described.errors.map((x) => x.leavesReport),
                   [false, false, true, false, true, true, true, true, true, false, false, false]);
  const name = (fn, text) => ormic.UTF8ToString(ormic.ccall(fn, 'number', ['string'], [text]));
  for (const [input, report] of [
    ['xeno.txt', 'xeno_o.txt'],
    ['xeno', 'xeno_o.txt'],
    ['a.b.txt', 'axt_o.txt'],          // a sample file loses four characters from its first "."
    ['xeno.v2.CSV', 'xeno.v2_o.txt'],  // a table loses its extension from the last "."
    ['xeno.v2.xlsx', 'xeno.v2_o.txt'],
  ]) assert.equal(name('ormic_report_name', input), report, input);
  assert.equal(name('ormic_table_name', 'xeno_o.txt'), 'xeno_o.csv');
  const values = ormic._malloc(8 * 8);
  ormic.HEAPF64.set([30, 0.123, 0.3, -0.5, NaN, NaN, NaN, 1045.4], values / 8);
  const point = (equilibrium, axis = 0) => ormic.UTF8ToString(
    ormic.ccall('ormic_point_text', 'number', ['string', 'number', 'number', 'number', 'number'],
                ['vantor', 0, values, equilibrium, axis]));
  assert.equal(point(0), 'P = 30.0 kbar\nΔFMQ = +0.12 ± 0.30 (weighted mean)');
  assert.equal(point(1), 'P = 30.0 kbar\nR1: ΔFMQ = -0.50');
  assert.equal(point(0, 1), 'T = 1045 °C\nΔFMQ = +0.12 ± 0.30 (weighted mean)');
  ormic._free(values);
});

test('what the page shows beside the report: where each row\'s sample begins, f against its limit, the ' +
     'warnings in one line, the stored analyses and their reset', async () => {
  const createOrmic = createRequire(import.meta.url)(path.resolve(moduleJs));
  let report = '';
  let facts = [];
  const ormic = await createOrmic({
    wasmBinary: fs.readFileSync(path.resolve(moduleJs).replace(/\.js$/, '.wasm')),
    onReportPiece(bytes) { report += Buffer.from(bytes).toString('latin1'); },
    onTableRow(bytes, rowFacts) { if (rowFacts) facts.push(...rowFacts); },
    onPlotPoint() {},
    onProgress() { return false; },
  });
  const dir = fs.mkdtempSync(path.join(work, 'screen-'));
  ormic.FS.mkdir('/s');
  ormic.FS.mount(ormic.FS.filesystems.NODEFS, { root: dir }, '/s');
  const say = (fn, ...args) => ormic.UTF8ToString(ormic.ccall(fn, 'number', args.map(() => 'string'), args));
  const run = (program, file, text, oldMethod = 0) => {
    fs.writeFileSync(path.join(dir, file), text, 'latin1');
    report = '';
    facts = [];
    // Small pieces of the report, so that the rows' lines are counted across them.
    return ormic.ccall('ormic_run', 'number', ['string', 'number', 'string', 'string', 'number'],
                       [program, oldMethod, `/s/${file}`, '', 4096]);
  };
  const garnet = read(path.join(source, 'examples', 'garnet_peridotite.txt'));
  assert.equal(say('ormic_session_note', 'vantor'), '');
  assert.equal(run('vantor', 'garnet.txt', garnet), 0);

  // Each row's sample: its part of the report begins at the line given (the
  // first with the report), after the part of the sample before; the first
  // sample header from there on is its own. And f within its limit.
  const lines = report.split('\n');
  const names = [...garnet.matchAll(/^(KV-\d+.*)$/gm)].map((m) => m[1]);
  assert.equal(facts.length, 2 * names.length);
  assert.equal(facts[0], 0);
  const headers = lines.flatMap((l, n) => (l.startsWith('Sample: ') ? [n] : []));
  names.forEach((name, i) => {
    const from = facts[2 * i];
    const header = headers.find((n) => n >= from);
    assert.ok(lines[header].startsWith(`Sample: ${name} `), `${name}: begins at ${from}, then ${lines[header]}`);
    if (i > 0) assert.ok(from > headers[i - 1], `${name} begins at ${from}, before the header of the sample before`);
  });
  const fits = [...report.matchAll(/with {2}f = +([\d.]+) +\(limit ([\d.]+)\)/g)].map((m) => Number(m[1]) <= Number(m[2]) ? 1 : 0);
  assert.deepEqual(facts.filter((_, k) => k % 2 === 1), fits);
  assert.equal(say('ormic_warning_summary'),
               '1 warning in 1 sample: garnet Fe3 estimated from temperature (1 sample)');
  assert.match(say('ormic_session_note', 'vantor'), /^Stored analyses from earlier runs are in use \(6 samples so far\)/);
  assert.equal(say('ormic_session_note', 'brenmar'), '');

  // A garnet file run as brenmar: its warnings ask whether it is vantor's.
  assert.equal(run('brenmar', 'garnet.txt', garnet), 0);
  assert.match(say('ormic_warning_summary'), /^\d+ warnings in 6 samples: .* — is this a vantor file\? \("g" is a phase of vantor\)$/);

  // The old method forms no mean: no f to hold against a limit.
  assert.equal(run('vantor', 'garnet.txt', garnet, 1), 0);
  assert.ok(facts.filter((_, k) => k % 2 === 1).every(Number.isNaN));

  // Reset: every program starts again from nothing stored.
  ormic._ormic_reset();
  assert.equal(say('ormic_session_note', 'vantor'), '');

  // What the page builds on: the version, each program's phases, example and
  // columns on screen.
  const described = JSON.parse(ormic.UTF8ToString(ormic._ormic_describe()));
  assert.equal(described.version, read(path.join(source, 'CMakeLists.txt')).match(/project\(ormic VERSION ([\d.]+)/)[1]);
  for (const p of described.programs) {
    assert.ok(fs.existsSync(path.join(source, 'examples', p.example.file)), p.example.file);
    const shown = p.screen.map((c) => p.columns[c.value]);
    assert.deepEqual(shown.slice(0, 3), ['sample', 'pressure_kbar', 'temperature_C']);
    assert.ok(shown.includes('mean_dFMQ') && shown.includes('warnings'));
  }
  assert.deepEqual(described.programs[1].phases.map((ph) => ph.name), ['sp', 'opx', 'ol']);
  assert.deepEqual(described.programs.map((p) => p.methods.map((m) => m.fitLimit)), [['1.61', null], ['1.73', null]]);
});

test('the uncertainty settings: read as the batch program reads them; the table\'s columns and the plot\'s ' +
     'error bars follow them, and a reset keeps them', async () => {
  const createOrmic = createRequire(import.meta.url)(path.resolve(moduleJs));
  let header = null;
  let rows = [];
  let points = [];
  let screen = null;  // the run's columns on screen, asked for as the worker does: with the header row
  const screenColumns = (program) => JSON.parse(ormic.UTF8ToString(
    ormic.ccall('ormic_screen_columns', 'number', ['string'], [program])));
  const ormic = await createOrmic({
    wasmBinary: fs.readFileSync(path.resolve(moduleJs).replace(/\.js$/, '.wasm')),
    onReportPiece() {},
    onTableRow(bytes, facts) {
      const text = Buffer.from(bytes).toString('utf8');
      if (facts && facts.length > 0) {
        rows.push(...text.split('\r\n').slice(0, -1));
      } else {
        header = text.replace(/\r\n$/, '');
        screen = screenColumns('vantor');
      }
    },
    onPlotPoint(name, pressure, deltaFmq, sigma, equilibria, temperature, bars) {
      points.push({ deltaFmq, sigma, bars });
    },
    onProgress() { return false; },
  });
  const dir = fs.mkdtempSync(path.join(work, 'sigma-'));
  ormic.FS.mkdir('/u');
  ormic.FS.mount(ormic.FS.filesystems.NODEFS, { root: dir }, '/u');
  fs.copyFileSync(path.join(source, 'examples', 'garnet_peridotite.txt'), path.join(dir, 'garnet.txt'));
  const run = (file = 'garnet.txt') => {
    header = null;
    rows = [];
    points = [];
    screen = null;
    return ormic.ccall('ormic_run', 'number', ['string', 'number', 'string', 'string', 'number'],
                       ['vantor', 0, `/u/${file}`, '', 0]);
  };
  const fieldError = (field, text) => ormic.UTF8ToString(
    ormic.ccall('ormic_uncertainty_error', 'number', ['number', 'string'], [field, text]));
  const set = (program, sigmaT, sigmaP, withPt, draws, seed) => ormic.UTF8ToString(
    ormic.ccall('ormic_set_uncertainty', 'number', ['string', 'string', 'string', 'number', 'string', 'string'],
                [program, sigmaT, sigmaP, withPt, draws, seed]));
  const described = JSON.parse(ormic.UTF8ToString(ormic._ormic_describe()));
  const { maxDraws, seed, errorBars } = described.uncertainty;
  assert.deepEqual(errorBars.map((b) => b.key), ['first-order', 'with-pt', 'monte-carlo']);
  assert.equal(seed, '1');
  // The legend of the main points names the kind of bar.
  assert.deepEqual(described.programs[0].methods[0].plot.mainWithBars,
                   ['Weighted mean ± 1σ', 'Weighted mean ± 1σ with P and T', 'Weighted mean, Monte-Carlo 16–84 %']);
  assert.equal(described.programs[0].methods[1].plot.mainWithBars[2], 'R1, Monte-Carlo 16–84 %');

  // Fields: 0 sigma T, 1 sigma P, 2 draws, 3 seed; empty is "not given".
  const sigmaError = (text) => `a standard deviation must be a number of 0 or more, not '${text}'`;
  const drawsError = (text) => `the number of Monte-Carlo draws must be a whole number from 1 to ${maxDraws}, not '${text}'`;
  const seedError = (text) => `the seed must be a whole number from 0 to 18446744073709551615, not '${text}'`;
  for (const [field, text, error] of [
    [0, '', ''], [0, '50', ''], [0, ' 2.5 ', ''], [0, '0', ''], [0, '-1', sigmaError('-1')],
    [0, 'abc', sigmaError('abc')], [0, 'inf', sigmaError('inf')], [1, '2', ''], [1, '1e400', sigmaError('1e400')],
    [2, '', ''], [2, '1', ''], [2, String(maxDraws), ''], [2, '0', drawsError('0')],
    [2, String(maxDraws + 1), drawsError(String(maxDraws + 1))], [2, '2.5', drawsError('2.5')],
    [3, '0', ''], [3, '18446744073709551615', ''], [3, '18446744073709551616', seedError('18446744073709551616')],
    [3, '-7', seedError('-7')],
  ]) assert.equal(fieldError(field, text), error, `field ${field}: '${text}'`);

  // A refused setting names the first bad field and leaves the settings as
  // they were; an unknown program is refused.
  assert.equal(set('vantor', '50', '-2', 0, '0', ''), sigmaError('-2'));
  assert.match(set('garnet', '', '', 0, '', ''), /garnet/);
  assert.equal(run(), 0);
  assert.ok(!header.includes('_sigma_pt') && !header.includes('mc_'), header);
  // Without uncertainties the run shows the columns describe gives.
  const plainScreen = described.programs[0].screen;
  assert.deepEqual(screen, plainScreen);
  assert.deepEqual(screenColumns('vantor'), plainScreen);
  assert.deepEqual(screenColumns('garnet'), []);
  assert.ok(points.length > 0 && points.every((p) => p.bars.length === 2 * errorBars.length));
  for (const p of points) {
    assert.deepEqual(p.bars.slice(0, 2), [p.deltaFmq - p.sigma, p.deltaFmq + p.sigma]);
    assert.ok(p.bars.slice(2).every(Number.isNaN));
  }

  // With them: the groups of columns after the others, and the bars of each
  // kind as the row gives them.
  assert.equal(set('vantor', '50', '2', 0, '200', '7'), '');
  assert.equal(run(), 0);
  const plain = described.programs[0].columns;
  const columns = header.split(',');
  assert.deepEqual(columns.slice(0, plain.length), plain);
  assert.equal(columns.at(-1), 'mc_note');
  const at = (name) => columns.indexOf(name);
  assert.equal(rows.length, points.length);
  rows.forEach((row, i) => {
    const fields = [...row.matchAll(/("(?:[^"]|"")*"|[^,]*)(?:,|$)/g)].map((m) => m[1]);
    const value = (name) => Number(fields[at(name)]);
    const { deltaFmq, bars } = points[i];
    assert.equal(deltaFmq, value('mean_dFMQ'));
    assert.equal(value('temperature_sigma_C'), 50);
    assert.equal(value('mc_n'), 200);
    const sigmaPt = value('mean_dFMQ_sigma_pt');
    assert.deepEqual(bars.slice(2, 4), [deltaFmq - sigmaPt, deltaFmq + sigmaPt]);
    assert.deepEqual(bars.slice(4), [value('mc_mean_dFMQ_p16'), value('mc_mean_dFMQ_p84')]);
  });
  // On screen: describe's columns, and after the fit those of the
  // uncertainties and of the check, as indices into the run's own columns.
  const fit = plainScreen.findIndex((c) => c.fit);
  const named = (list, names = columns) => list.map((c) => [c.heading, names[c.value],
                                                           c.sigma < 0 ? null : names[c.sigma]]);
  assert.ok(fit > 0);
  assert.equal(screen.length, plainScreen.length + 6);
  assert.deepEqual(screen.slice(0, fit + 1), plainScreen.slice(0, fit + 1));
  assert.deepEqual(screen.slice(fit + 7), plainScreen.slice(fit + 1));
  assert.deepEqual(named(screen.slice(fit + 1, fit + 7)), [
    ['σT (K)', 'temperature_sigma_C', null],
    ['σP (kbar)', 'pressure_sigma_kbar', null],
    ['ΔFMQ mean ± 1σ with P, T', 'mean_dFMQ', 'mean_dFMQ_sigma_pt'],
    ['ΔFMQ Monte-Carlo 16 %', 'mc_mean_dFMQ_p16', null],
    ['ΔFMQ Monte-Carlo 84 %', 'mc_mean_dFMQ_p84', null],
    ['Monte-Carlo note', 'mc_note', null],
  ]);
  assert.deepEqual(screenColumns('vantor'), screen);
  const drawn = rows.slice();
  // The same seed gives the same draws; a reset keeps the settings.
  ormic._ormic_reset();
  assert.equal(run(), 0);
  assert.deepEqual(rows, drawn);
  assert.equal(set('vantor', '50', '2', 0, '200', '8'), '');
  assert.equal(run(), 0);
  assert.notDeepEqual(rows, drawn);
  // --sigma-pt alone: the columns of the uncertainties, no draws.
  assert.equal(set('vantor', '', '', 1, '', ''), '');
  assert.equal(run(), 0);
  assert.ok(header.includes('mean_dFMQ_sigma_pt') && !header.includes('mc_'), header);
  assert.ok(points.every((p) => Number.isNaN(p.bars[4])));
  // With P and T alone: their columns, none of the check's.
  const withPtScreen = [
    ['σT (K)', 'temperature_sigma_C', null],
    ['σP (kbar)', 'pressure_sigma_kbar', null],
    ['ΔFMQ mean ± 1σ with P, T', 'mean_dFMQ', 'mean_dFMQ_sigma_pt'],
  ];
  assert.equal(screen.length, plainScreen.length + 3);
  assert.deepEqual(screen.slice(0, fit + 1), plainScreen.slice(0, fit + 1));
  assert.deepEqual(named(screen.slice(fit + 1, fit + 4), header.split(',')), withPtScreen);
  assert.deepEqual(screen.slice(fit + 4), plainScreen.slice(fit + 1));

  // A table whose sigma columns bring the uncertainties, the settings giving
  // none: before the run the screen has describe's columns, from its header
  // row on those of the uncertainties; the next plain run has describe's.
  assert.equal(set('vantor', '', '', 0, '', ''), '');
  assert.deepEqual(screenColumns('vantor'), plainScreen);
  const [title, head, ...analyses] = fs.readFileSync(path.join(source, 'examples', 'garnet_peridotite.csv'), 'utf8')
    .split(/\r?\n/);
  fs.writeFileSync(path.join(dir, 'sigma.csv'), [title, `${head},sigma T (K)`,
    ...analyses.map((line) => (line === '' ? line : `${line},30`))].join('\n'));
  assert.equal(run('sigma.csv'), 0);
  const fromTable = header.split(',');
  assert.ok(!fromTable.includes('mc_n'), header);
  assert.deepEqual(named(screen.slice(fit + 1, fit + 4), fromTable), withPtScreen);
  assert.deepEqual(screen.slice(fit + 4), plainScreen.slice(fit + 1));
  // Its σT is the table's, in the column the screen shows.
  assert.ok(rows.length > 0);
  for (const row of rows) {
    const fields = [...row.matchAll(/("(?:[^"]|"")*"|[^,]*)(?:,|$)/g)].map((m) => m[1]);
    assert.equal(fields[screen[fit + 1].value], '30', row);
  }
  assert.equal(run(), 0);
  assert.deepEqual(screen, plainScreen);
});
