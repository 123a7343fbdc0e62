// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a real headless Chromium: the bundled examples under both
// methods against the golden reports (the text the view shows and the
// downloaded file, byte for byte), the example buttons, the results table
// against the results CSV, tables of analyses (.csv, and the workbooks .xlsx
// and .ods), input errors in the error box, the calculation state carried
// over from run to run and its reset, cancel with and without cross-origin
// isolation, the uncertainties of P and T with the Monte-Carlo check against
// the batch program, and the plot's kinds of error bar, the find of a report
// shown by lines, a phone's width, a reload
// with the server gone, the page opened as a file, the accessibility checks
// of axe-core, the downloads, and no request to any other origin.
// Usage: node tests/web/page_test.mjs   (after scripts/build-web.sh)
// Set ORMIC_NATIVE_BIN to a folder with the desktop programs (default
// build/bin when it exists) to compare the results table with `--csv`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { ROOT, launchBrowser, startServer, watchedContext } from './browser.mjs';

const AXE = join(ROOT, 'web/node_modules/axe-core/axe.min.js');

const SITE = join(ROOT, 'build-web/site');
const EXAMPLES = join(ROOT, 'examples');
const GOLDEN = join(ROOT, 'tests/golden');
const NATIVE = process.env.ORMIC_NATIVE_BIN || join(ROOT, 'build/bin');
const scratch = mkdtempSync(join(tmpdir(), 'ormic-page-'));

// A garnet sample with every phase, and one without olivine: the second must
// use the olivine an earlier sample or run stored.
const GARNET_SAMPLE =
  'SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O\n' +
  'A1\n' +
  '40 1200\n' +
  '41.5 0.3 22.0 2.5 0.8 7.5 0.35 20.5 5.0 0.05 0 g\n' +
  '55.0 0.1 4.0 0.5 0.4 5.6 0.13 33.0 0.8 0.1 0 opx\n' +
  '40.8 0 0 0 0.001 8.9 0.13 49.5 0.1 0 0 ol\n' +
  '*\n';
const NO_OLIVINE_SAMPLE =
  'header\n' +
  'B1\n' +
  '35 1100\n' +
  '41.8 0.1 21.5 3.0 0.7 7.0 0.35 20.9 5.0 0.04 0 g\n' +
  '57.4 0.05 0.9 0.3 0.3 4.6 0.1 35.2 0.6 0.12 0 opx\n' +
  '54.5 0.2 3.5 1.0 0 2.5 0.1 17.5 19.5 1.2 0 cpx\n' +
  '*\n';

function scratchFile(name, content) {
  const path = join(scratch, name);
  writeFileSync(path, content);
  return path;
}

let browser;
const servers = [];
const contexts = [];

async function serve(isolated, { server = false } = {}) {
  const s = await startServer(SITE, 0, { isolated });
  servers.push(s.server);
  return server ? s : s.url;
}

// A new page (a new window session) on the site, in a new browser context
// (with `initScript` run before the page's scripts).
async function openPage(url, initScript = null) {
  const watched = await watchedContext(browser, new URL(url).origin);
  contexts.push(watched);
  if (initScript) await watched.context.addInitScript(initScript);
  return pageIn(watched.context, url);
}

// Another page in a context, as another tab of the same browser.
async function pageIn(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(url);
  await page.evaluate(() => window.ormicPage.ready());
  return page;
}

async function chooseProgram(page, program, oldMethod) {
  await page.check(`input[name="program"][value="${program}"]`);
  await page.setChecked('#old-method', oldMethod);
}

// Runs a file, given through the file chooser or dropped onto the page, and
// waits for the run to end; returns { status, samples }.
async function runFile(page, path, how = 'choose') {
  if (how === 'choose') {
    await page.setInputFiles('#file', path);
  } else {
    const name = path.slice(path.lastIndexOf('/') + 1);
    const data = readFileSync(path).toString('base64');
    const transfer = await page.evaluateHandle(({ name, data }) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], name));
      return dt;
    }, { name, data });
    await page.dispatchEvent('#drop', 'dragover', { dataTransfer: transfer });
    await page.dispatchEvent('#drop', 'drop', { dataTransfer: transfer });
  }
  await page.waitForFunction(() => window.ormicPage.lastRun() !== null, null, { timeout: 60_000 });
  return page.evaluate(() => window.ormicPage.lastRun());
}

// The report as the view shows it as text: its lines joined by LF (a view
// shows no line end after the last line). A report shown whole is the text
// of the view; one shown by lines is read screen by screen.
async function shownReport(page) {
  if (await page.evaluate(() => window.ormicPage.reportShown()) === 'whole') {
    return page.textContent('.report-lines');
  }
  const total = await page.evaluate(() => window.ormicPage.lineCount());
  const lines = [];
  while (lines.length < total) {
    const shown = await page.evaluate((line) => window.ormicPage.shownLines(line), lines.length);
    // At the end the view shows the last screenful: it may start before.
    const skip = lines.length - shown.first;
    assert.ok(skip >= 0 && (skip === 0 || shown.first + shown.count >= total), `view at ${shown.first}`);
    // What the view holds is also what it shows in the document.
    assert.equal(await page.textContent('.report-lines'), shown.text);
    const got = shown.text.split('\n').slice(skip);
    assert.ok(got.length > 0);
    lines.push(...got.slice(0, total - lines.length));
  }
  return lines.join('\n');
}

// The run files in the origin private file system, as the page sees them:
// name -> bytes.
async function runFilesIn(page) {
  const files = await page.evaluate(async () => {
    const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('ormic-runs');
    const out = {};
    for await (const [name, handle] of dir.entries()) {
      const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
      out[name] = Array.from(bytes, (b) => String.fromCharCode(b)).join('');
    }
    return out;
  });
  return Object.fromEntries(Object.entries(files).map(([name, text]) => [name, Buffer.from(text, 'latin1')]));
}

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

// The rows of an RFC 4180 table (CR LF line ends), each as its fields.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\r' && text[i + 1] === '\n') { row.push(field); rows.push(row); row = []; field = ''; i++; }
    else field += c;
  }
  return rows;
}

// The results table on the page: per row, the table's own text of each
// cell's value (data-value) and the text shown.
function shownTable(page) {
  return page.$$eval('#results-table tbody tr', (rows) => rows.map((tr) => Array.from(tr.cells, (td) => ({
    value: td.dataset.value, text: td.textContent }))));
}

// No serious or critical finding of axe-core on the page as it is.
async function checkAccessibility(page, what) {
  await page.evaluate(readFileSync(AXE, 'utf8'));
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join('; ')})`);
  });
  assert.deepEqual(found, [], `${what}: ${found.join('\n')}`);
}

async function clickExample(page, program) {
  await page.click(`#examples button[data-program="${program}"]`);
  await page.waitForFunction(() => window.ormicPage.lastRun() !== null, null, { timeout: 60_000 });
  return page.evaluate(() => window.ormicPage.lastRun());
}

function native(program, args, cwd) {
  return execFileSync(join(NATIVE, program), args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
}

before(async () => {
  assert.ok(existsSync(join(SITE, 'index.html')), 'build the site first: scripts/build-web.sh');
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  for (const s of servers) s.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe('the page', () => {
  test('loads isolated and without errors, says the analyses stay here, works offline', async () => {
    const url = await serve(true);
    const page = await openPage(url);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    assert.match(await page.textContent('.privacy'), /stay on your computer/);
    assert.equal(await page.textContent('#method-name'), 'Castrell, Quillan & Pennow 2016');
    // Nothing of results before the first run.
    assert.equal(await page.isVisible('#results'), false);
    await page.check('input[name="program"][value="brenmar"]');
    await page.check('#old-method');
    assert.equal(await page.textContent('#method-name'), 'Bryndzia & Wood 1990');
    // Once loaded, the page works without the network.
    await page.context().setOffline(true);
    assert.equal((await runFile(page, join(EXAMPLES, 'spinel_peridotite.txt'))).status, 0);
    assert.ok((await download(page, '#download-report')).bytes.equals(readFileSync(join(GOLDEN, 'spinel_peridotite_1990.txt'))));
    assert.deepEqual(page.errors, []);
  });

  test('a request to another origin is blocked by the page and never sent', async () => {
    const url = await serve(true);
    const { context, log } = await watchedContext(browser, new URL(url).origin);
    const page = await context.newPage();
    await page.goto(url);
    const result = await page.evaluate(() => fetch('http://example.org/x').then(() => 'sent', () => 'blocked'));
    assert.equal(result, 'blocked');
    assert.equal(log.all.filter((u) => !u.startsWith(url)).length, 0);
    assert.deepEqual(log.foreign, []);
    await context.close();
  });

  const goldenCases = [
    { program: 'vantor', example: 'garnet_peridotite.txt', oldMethod: false, golden: 'garnet_peridotite_2016.txt', how: 'drop' },
    { program: 'vantor', example: 'garnet_peridotite.txt', oldMethod: true, golden: 'garnet_peridotite_1995.txt', how: 'choose' },
    { program: 'brenmar', example: 'spinel_peridotite.txt', oldMethod: false, golden: 'spinel_peridotite_2016.txt', how: 'choose' },
    { program: 'brenmar', example: 'spinel_peridotite.txt', oldMethod: true, golden: 'spinel_peridotite_1990.txt', how: 'drop' },
  ];
  for (const c of goldenCases) {
    test(`${c.program} ${c.example} (${c.how}, ${c.oldMethod ? 'old method' : '2016'}) gives ${c.golden}`, async (t) => {
      const page = await openPage(await serve(true));
      await chooseProgram(page, c.program, c.oldMethod);
      const run = await runFile(page, join(EXAMPLES, c.example), c.how);
      assert.equal(run.status, 0);
      const golden = readFileSync(join(GOLDEN, c.golden));
      assert.equal(await shownReport(page), golden.toString('utf8').replace(/\n$/, ''));
      const report = await download(page, '#download-report');
      assert.equal(report.name, c.example.replace('.txt', '_o.txt'));
      assert.ok(report.bytes.equals(golden), 'downloaded report differs from the golden report');

      // The results table: CRLF rows, one per sample of the report.
      const table = await download(page, '#download-table');
      assert.equal(table.name, c.example.replace('.txt', '_o.csv'));
      const rows = table.bytes.toString('utf8').split('\r\n');
      assert.equal(rows.pop(), '');
      assert.match(rows[0], /^program,method,method_key,sample,pressure_kbar,temperature_C,R1_logfO2,/);
      assert.equal(rows.length - 1, run.samples);
      assert.equal(rows.length - 1, golden.toString('latin1').split('\nSample: ').length - 1);

      // The plot: one main point per sample, its downloads as SVG and PNG.
      assert.equal(await page.getAttribute('#plot svg path.main', 'data-count'), String(run.samples));
      const faint = await page.$$eval('#plot svg path.equilibrium', (list) => list.map((p) => p.dataset.count));
      assert.deepEqual(faint, Array(c.oldMethod ? 0 : (c.program === 'vantor' ? 4 : 3)).fill(String(run.samples)));
      // Pointing at the first sample's point shows its name and pressure.
      const [, name, pressure] = golden.toString('utf8').match(/Sample: (.*?)\s+for P =\s+([\d.]+) kbar/);
      await page.locator('#plot svg').scrollIntoViewIfNeeded();
      const first = await page.evaluate(() => window.ormicPage.mainMarkerOnScreen(0));
      await page.mouse.move(first.x + 1, first.y + 1);
      await page.waitForSelector('#plot-tip', { state: 'visible' });
      assert.ok((await page.textContent('#plot-tip')).startsWith(`${name}\nP = ${pressure} kbar\nΔFMQ = `));
      const svg = await download(page, '#download-svg');
      assert.equal(svg.name, c.example.replace('.txt', '_o_plot.svg'));
      assert.match(svg.bytes.toString('utf8'), /^<\?xml[^>]*>\n<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
      assert.match(svg.bytes.toString('utf8'), /ΔFMQ against pressure/);
      await page.waitForSelector('#download-png:not(.disabled)');
      const png = await download(page, '#download-png');
      assert.equal(png.name, c.example.replace('.txt', '_o_plot.png'));
      assert.ok(png.bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
      assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)], [1600, 1120]);

      if (!existsSync(join(NATIVE, c.program))) {
        t.diagnostic(`no desktop program in ${NATIVE}: the table was not compared with --csv`);
      } else {
        const dir = mkdtempSync(join(scratch, 'native-'));
        writeFileSync(join(dir, c.example), readFileSync(join(EXAMPLES, c.example)));
        native(c.program, ['--batch', '--csv', ...(c.oldMethod ? ['--old-method'] : []), c.example], dir);
        assert.ok(table.bytes.equals(readFileSync(join(dir, table.name))), 'table differs from --csv');
      }
      assert.deepEqual(page.errors, []);
    });
  }

  test('the example buttons run the examples; the results show the CSV\'s values, sort and lead to their sample', async () => {
    const page = await openPage(await serve(true));
    const described = await page.evaluate(() => window.ormicPage.described());
    const cases = [
      { program: 'vantor', golden: 'garnet_peridotite_2016.txt', first: ['-0.51 ± 0.99', '1.31 ≤ 1.61'],
        warnings: '1 warning in 1 sample: garnet Fe3 estimated from temperature (1 sample)' },
      { program: 'brenmar', golden: 'spinel_peridotite_2016.txt', first: ['-0.67 ± 0.39', '1.03 ≤ 1.73'], warnings: null },
    ];
    for (const c of cases) {
      const run = await clickExample(page, c.program);
      assert.equal(run.status, 0);
      // The run ends with the focus on the results.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'results-title');
      const golden = readFileSync(join(GOLDEN, c.golden));
      assert.ok((await download(page, '#download-report')).bytes.equals(golden), `${c.program}: report differs`);
      assert.equal(await page.evaluate(() => window.ormicPage.reportShown()), 'whole');
      assert.equal(await shownReport(page), golden.toString('utf8').replace(/\n$/, ''));

      // Every cell holds the table's value, in the columns the module shows.
      const csv = parseCsv((await download(page, '#download-table')).bytes.toString('utf8'));
      const screen = described.programs.find((p) => p.name === c.program).screen;
      const rows = await shownTable(page);
      assert.equal(rows.length, csv.length - 1);
      for (const [r, row] of rows.entries()) {
        assert.deepEqual(row.map((cell) => cell.value), screen.map((col) => csv[r + 1][col.value]), `row ${r + 1}`);
      }
      const column = (name) => screen.findIndex((col) => csv[0][col.value] === name);
      assert.deepEqual([rows[0][column('mean_dFMQ')].text, rows[0][column('mean_f')].text], c.first);
      assert.equal(await page.isVisible('#warnings'), c.warnings !== null);
      if (c.warnings) assert.equal(await page.textContent('#warnings'), c.warnings);
      // Why the mean can lie outside its equilibria, with the method's limit of f.
      assert.equal(await page.isVisible('#mean-note'), true);
      assert.equal(await page.textContent('#mean-limit'),
                   described.programs.find((p) => p.name === c.program).methods[0].fitLimit);
      // A report shown whole has no find of its own: the browser's does.
      assert.equal(await page.isVisible('#find'), false);
    }

    // A click on a heading sorts by its values, a second turns the order.
    const screen = described.programs.find((p) => p.name === 'brenmar').screen;
    const headings = await page.$$eval('#results-table thead button', (list) => list.map((b) => b.textContent));
    const mean = headings.indexOf('ΔFMQ mean ± 1σ');
    const values = async () => (await shownTable(page)).map((row) => Number(row[mean].value));
    const fileOrder = await values();
    await page.click(`#results-table thead th:nth-child(${mean + 1}) button`);
    assert.deepEqual(await values(), [...fileOrder].sort((a, b) => a - b));
    await page.click(`#results-table thead th:nth-child(${mean + 1}) button`);
    assert.deepEqual(await values(), [...fileOrder].sort((a, b) => b - a));
    assert.equal(screen.length, headings.length);

    // A row leads to its sample: the report from its part on, and its point.
    await page.waitForSelector('#plot svg path.main');
    const third = (await shownTable(page))[2];
    await page.click('#results-table tbody tr:nth-child(3) .row-link');
    const marked = await page.evaluate(() => window.ormicPage.markedLine());
    assert.equal(await page.evaluate(() => window.ormicPage.topLine()), marked);
    // The first sample header from there on is the row's.
    const lines = (await page.textContent('.report-lines')).split('\n');
    const header = lines.findIndex((l, n) => n >= marked && l.startsWith('Sample: '));
    assert.ok(lines[header].startsWith(`Sample: ${third[0].value} `), `${marked}: ${lines[header]}`);
    const sample = await page.evaluate(() => window.ormicPage.markedSample());
    assert.equal(fileOrder[sample], Number(third[mean].value));
    // The plot's points from the keyboard: the next sample, its values said.
    await page.focus('#plot svg');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => window.ormicPage.markedSample()), sample + 1);
    await page.waitForFunction(() => /P = [\d.]+ kbar, ΔFMQ = /.test(document.getElementById('plot-point').textContent));

    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      await checkAccessibility(page, `after a run (${scheme})`);
    }
    assert.deepEqual(page.errors, []);
  });

  test('reset: the stored analyses go, and a run then gives what it gives in a fresh page', async () => {
    const url = await serve(true);
    const alone = await reportAlone(url);
    const page = await openPage(url);
    assert.equal(await page.isVisible('#session'), false);
    assert.equal((await runFile(page, scratchFile('a.txt', GARNET_SAMPLE))).status, 0);
    assert.match(await page.textContent('#session-note'), /^Stored analyses from earlier runs are in use \(1 sample so far\)/);
    await page.click('#reset');
    await page.waitForSelector('#session', { state: 'hidden' });
    assert.equal((await runFile(page, scratchFile('b.txt', NO_OLIVINE_SAMPLE))).status, 0);
    assert.equal((await download(page, '#download-report')).bytes.toString('latin1'), alone);
  });

  test('on a phone the page is one column without a horizontal scroll, the plot as wide as the page', async () => {
    const page = await openPage(await serve(true));
    await page.setViewportSize({ width: 390, height: 844 });
    assert.equal((await clickExample(page, 'vantor')).status, 0);
    await page.waitForSelector('#plot svg');
    const sizes = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      window: window.innerWidth,
      columns: getComputedStyle(document.getElementById('controls')).gridTemplateColumns.split(' ').length,
      drawn: Number(document.querySelector('#plot svg').getAttribute('width')),
      shown: document.querySelector('#plot svg').getBoundingClientRect().width,
    }));
    assert.ok(sizes.page <= sizes.window, `${sizes.page} px wide at ${sizes.window}`);
    assert.equal(sizes.columns, 1);
    // Drawn at the width it is shown at: its words keep their size.
    assert.ok(sizes.drawn < 390 && Math.abs(sizes.drawn - sizes.shown) < 1, JSON.stringify(sizes));
    await checkAccessibility(page, 'on a phone');
    // The Methods page, and the section the results' note links to.
    await page.click('#mean-note summary');
    await page.click('#mean-note a[href^="methods.html"]');
    await page.waitForURL(/methods\.html#why-the-mean-can-fall-outside-its-values$/);
    assert.equal(await page.isVisible('#why-the-mean-can-fall-outside-its-values'), true);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
    await checkAccessibility(page, 'the Methods page on a phone');
  });

  test('once opened, the page reloads and runs with its server gone', async () => {
    const { server, url } = await serve(true, { server: true });
    const page = await openPage(url);
    assert.equal(await page.evaluate(() => window.ormicPage.offlineReady()), 'activated');
    server.close();
    server.closeAllConnections();
    await page.reload();
    await page.evaluate(() => window.ormicPage.ready());
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    assert.equal((await clickExample(page, 'brenmar')).status, 0);
    assert.ok((await download(page, '#download-report')).bytes.equals(readFileSync(join(GOLDEN, 'spinel_peridotite_2016.txt'))));
  });

  test('opened as a file, the page says that it has to be served and how', async () => {
    const context = await browser.newContext();
    contexts.push({ context, log: { all: ['file'], foreign: [] } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(SITE, 'index.html')).href);
    await page.waitForSelector('#file-page', { state: 'visible' });
    assert.match(await page.textContent('#file-page'), /scripts\/serve-web\.sh/);
    assert.match(await page.textContent('#progress'), /has to be served/);
    assert.equal(await page.isDisabled('#file'), true);
  });

  // The example's samples over and over: the report is the golden report's
  // head (up to the line before its first "Sample:" line) and then its
  // samples as often, and the view shows the same lines anywhere.
  const longCases = [
    { program: 'vantor', example: 'garnet_peridotite.txt', oldMethod: false, golden: 'garnet_peridotite_2016.txt' },
    { program: 'brenmar', example: 'spinel_peridotite.txt', oldMethod: true, golden: 'spinel_peridotite_1990.txt' },
  ];
  test('a long run streams its report in pieces and gives the same bytes; its view by lines finds', async () => {
    const page = await openPage(await serve(true));
    // Shown by lines, as a report of 4 MB or more is.
    await page.evaluate(() => window.ormicPage.showWholeBelow(0));
    const times = 300;
    for (const c of longCases) {
      const text = readFileSync(join(EXAMPLES, c.example), 'latin1');
      const header = text.slice(0, text.indexOf('\n') + 1);
      const body = text.slice(header.length, text.lastIndexOf('*\n'));
      const path = scratchFile(`long_${c.example}`, header + body.repeat(times) + '*\n');
      const golden = readFileSync(join(GOLDEN, c.golden));
      const split = golden.lastIndexOf(10, golden.indexOf('\nSample: ') - 1) + 1;
      const expected = Buffer.concat([golden.subarray(0, split), ...Array(times).fill(golden.subarray(split))]);

      await chooseProgram(page, c.program, c.oldMethod);
      const run = await runFile(page, path);
      assert.equal(run.status, 0);
      const report = await download(page, '#download-report');
      assert.ok(report.bytes.equals(expected), `${c.example} x ${times}: report differs`);
      const lines = expected.toString('latin1').split('\n');
      assert.equal(await page.evaluate(() => window.ormicPage.lineCount()), lines.length - (lines.at(-1) === '' ? 1 : 0));
      const middle = Math.floor(lines.length / 2);
      const shown = await page.evaluate((line) => window.ormicPage.shownLines(line), middle);
      assert.equal(shown.first, middle);
      assert.equal(shown.text, lines.slice(middle, middle + shown.count).join('\n'));
      const table = await download(page, '#download-table');
      assert.equal(table.bytes.toString('latin1').split('\r\n').length - 2, run.samples);

      // The find of the view by lines: the first line with the text, then
      // the next, without regard to case.
      assert.equal(await page.evaluate(() => window.ormicPage.reportShown()), 'lines');
      const wanted = lines.findIndex((l) => l.startsWith('Sample: '));
      const name = lines[wanted].slice(8, 13);
      const next = lines.findIndex((l, i) => i > wanted && l.includes(name));
      for (const expected of [wanted, next]) {
        await page.fill('#find-text', name.toLowerCase());
        await page.click('#find-next');
        await page.waitForFunction((line) => window.ormicPage.markedLine() === line, expected);
        const shownFound = await page.evaluate(() => window.ormicPage.shownLines(window.ormicPage.topLine()));
        assert.ok(shownFound.text.split('\n')[0].includes(name));
      }
      assert.match(await page.textContent('#find-status'), new RegExp(`^Line ${next + 1} of `));
    }
  });

  test('each run keeps its report and table in one file pair of the origin private file system', async () => {
    const page = await openPage(await serve(true));
    await page.evaluate(() => window.ormicPage.showWholeBelow(0));
    const runs = [];
    for (const c of [goldenCases[0], goldenCases[3]]) {
      await chooseProgram(page, c.program, c.oldMethod);
      assert.equal((await runFile(page, join(EXAMPLES, c.example))).status, 0);
      const names = await page.evaluate(() => window.ormicPage.runFiles());
      assert.ok(names, 'the run was not written into files');
      const files = await runFilesIn(page);
      // The run's files alone: the first run's pair is gone after the second.
      assert.deepEqual(Object.keys(files).sort(), [names.report, names.table].sort());
      const golden = readFileSync(join(GOLDEN, c.golden));
      assert.ok(files[names.report].equals(golden), `${c.golden}: the report file differs`);
      assert.ok((await download(page, '#download-report')).bytes.equals(golden));
      assert.ok((await download(page, '#download-table')).bytes.equals(files[names.table]));
      runs.push(names);
      if (runs.length === 1) {
        // A file left by a page that has closed goes when another page opens;
        // the files of a page still open stay.
        await page.evaluate(async () => {
          const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('ormic-runs');
          await dir.getFileHandle('0123456789abcdef-1.txt', { create: true });
        });
        await pageIn(page.context(), page.url());
        assert.deepEqual(Object.keys(await runFilesIn(page)).sort(), [names.report, names.table].sort());
      }
    }
    assert.notEqual(runs[1].report, runs[0].report);
    assert.equal(await shownReport(page), readFileSync(join(GOLDEN, goldenCases[3].golden), 'utf8').replace(/\n$/, ''));
    assert.deepEqual(page.errors, []);
  });

  test('without the origin private file system, the report is kept in memory and is the same', async () => {
    const page = await openPage(await serve(true), () => { delete StorageManager.prototype.getDirectory; });
    const c = goldenCases[2];
    await chooseProgram(page, c.program, c.oldMethod);
    const run = await runFile(page, join(EXAMPLES, c.example));
    assert.equal(run.status, 0);
    assert.equal(await page.evaluate(() => window.ormicPage.runFiles()), null);
    const golden = readFileSync(join(GOLDEN, c.golden));
    assert.equal(await shownReport(page), golden.toString('utf8').replace(/\n$/, ''));
    assert.ok((await download(page, '#download-report')).bytes.equals(golden));
    const rows = (await download(page, '#download-table')).bytes.toString('utf8').split('\r\n');
    assert.equal(rows.length - 2, run.samples);
    assert.deepEqual(page.errors, []);
  });

  const tableCases = [
    { program: 'vantor', table: 'garnet_peridotite.csv', oldMethod: false, golden: 'garnet_peridotite_2016.txt' },
    { program: 'brenmar', table: 'spinel_peridotite.csv', oldMethod: true, golden: 'spinel_peridotite_1990.txt' },
  ];
  test('P and T from the analyses give the batch program\'s report; the plot against temperature', async () => {
    const page = await openPage(await serve(true));
    await chooseProgram(page, 'vantor', false);
    assert.equal(await page.isVisible('#pt-choice'), false);
    await page.check('input[name="pt"][value="analyses"]');
    assert.equal(await page.isVisible('#pt-choice'), true);
    assert.equal(await page.inputValue('#thermometer'), 'NG09');
    assert.equal(await page.inputValue('#barometer'), 'NG85');
    await page.selectOption('#thermometer', 'HA84');
    await page.selectOption('#barometer', 'BKN');
    const dir = mkdtempSync(join(scratch, 'pt-'));
    const input = join(dir, 'garnet_peridotite.txt');
    copyFileSync(join(EXAMPLES, 'garnet_peridotite.txt'), input);
    native('vantor', ['--batch', '--pt', 'HA84:BKN', input], dir);
    assert.equal((await runFile(page, input)).status, 0);
    const report = await download(page, '#download-report');
    assert.ok(report.bytes.equals(readFileSync(join(dir, 'garnet_peridotite_o.txt'))),
              'the report differs from vantor --pt HA84:BKN');
    await page.waitForSelector('#plot svg');
    assert.match(await page.textContent('#plot svg'), /Pressure \(kbar\)/);
    await page.selectOption('#plot-axis', 'temperature');
    await page.waitForFunction(() => /Temperature \(°C\)/.test(document.querySelector('#plot svg').textContent));
    assert.match(await page.textContent('#plot-against'), /ΔFMQ against temperature/);
    // brenmar: a thermometer alone, and the pressure where a table has none.
    await chooseProgram(page, 'brenmar', false);
    assert.equal(await page.isVisible('#barometer-label'), false);
    assert.equal(await page.isVisible('#pt-pressure-label'), true);
    assert.equal(await page.inputValue('#thermometer'), 'BA91');
    assert.deepEqual(page.errors, []);
  });

  // The uncertainties of P and T and the Monte-Carlo check: the page's
  // settings give the batch program's report and table for its options, the
  // plot draws each kind of error bar the run has, and a setting the core
  // refuses (its message beside the field) stops the run before it starts.
  test('uncertainties of P and T give the batch program\'s report; error bars; a bad σ refuses the run', async (t) => {
    const page = await openPage(await serve(true));
    await chooseProgram(page, 'vantor', false);
    const dir = mkdtempSync(join(scratch, 'sigma-'));
    const input = join(dir, 'garnet_peridotite.txt');
    copyFileSync(join(EXAMPLES, 'garnet_peridotite.txt'), input);
    const haveNative = existsSync(join(NATIVE, 'vantor'));
    if (!haveNative) t.diagnostic(`no desktop program in ${NATIVE}: the run was not compared with the batch program`);
    const described = await page.evaluate(() => window.ormicPage.described());
    const barKinds = described.uncertainty.errorBars.map((b) => b.key);
    const legends = described.programs.find((p) => p.name === 'vantor').methods[0].plot.mainWithBars;
    const barOptions = () => page.$$eval('#error-bars option', (list) => list.map((o) => ({ key: o.value, disabled: o.disabled })));

    // Without uncertainties only the first-order bars can be chosen.
    assert.equal((await runFile(page, input)).status, 0);
    await page.waitForSelector('#plot svg');
    assert.deepEqual(await barOptions(), barKinds.map((key, n) => ({ key, disabled: n > 0 })));

    // Bad settings: the core's message beside each bad field, and no run.
    const bad = [
      { field: '#sigma-t', option: '--sigma-t', text: '-1' },
      { field: '#draws', option: '--monte-carlo', text: '0' },
    ];
    for (const b of bad) {
      await page.fill(b.field, b.text);
      const refused = await runFile(page, input);
      assert.equal(refused.status, -1, b.field);
      assert.match(await page.textContent('#progress'), /^Not run: /);
      assert.equal(await page.getAttribute(b.field, 'aria-invalid'), 'true');
      const shown = await page.textContent(`${b.field}-error`);
      if (haveNative) {
        let stderr = '';
        try {
          native('vantor', ['--batch', `${b.option}=${b.text}`, input], dir);
        } catch (e) {
          stderr = e.stderr.toString('utf8');
        }
        assert.equal(`vantor: ${b.option}: ${shown}`, stderr.split('\n')[0], b.field);
      } else {
        assert.ok(shown.includes(`'${b.text}'`), shown);
      }
      // Fixed, the message goes.
      await page.fill(b.field, '');
      await page.waitForFunction((f) => document.querySelector(`${f}-error`).textContent === '', b.field);
      assert.equal(await page.getAttribute(b.field, 'aria-invalid'), null);
    }

    // σT 50 K, σP 2 kbar and 200 draws of seed 7.
    await page.fill('#sigma-t', '50');
    await page.fill('#sigma-p', '2');
    await page.fill('#draws', '200');
    await page.fill('#seed', '7');
    const run = await runFile(page, input);
    assert.equal(run.status, 0);
    const report = await download(page, '#download-report');
    const table = await download(page, '#download-table');
    const header = parseCsv(table.bytes.toString('utf8'))[0];
    for (const column of ['temperature_sigma_C', 'pressure_sigma_kbar', 'R1_sigma_pt', 'mean_sigma_pt',
                          'mean_dFMQ_sigma_pt', 'mc_n', 'mc_mean_dFMQ_p16', 'mc_mean_dFMQ_p84', 'mc_note']) {
      assert.ok(header.includes(column), column);
    }
    if (haveNative) {
      native('vantor', ['--batch', '--csv', '--sigma-t', '50', '--sigma-p', '2', '--monte-carlo', '200', '--seed', '7',
                        input], dir);
      assert.ok(report.bytes.equals(readFileSync(join(dir, 'garnet_peridotite_o.txt'))),
                'the report differs from vantor --batch --sigma-t 50 --sigma-p 2 --monte-carlo 200 --seed 7');
      assert.ok(table.bytes.equals(readFileSync(join(dir, 'garnet_peridotite_o.csv'))), 'the table differs from --csv');
    }

    // The results on screen show the run's own columns: after f those of
    // the uncertainties and of the check, each cell the table's value.
    const vantor = described.programs.find((p) => p.name === 'vantor');
    const limit = vantor.methods[0].fitLimit;
    const plainHeadings = vantor.screen.map((c) => (c.fit ? `f (limit ${limit})` : c.heading));
    const shownHeadings = () => page.$$eval('#results-table thead button', (list) => list.map((b) => b.textContent));
    const fit = plainHeadings.indexOf(`f (limit ${limit})`);
    assert.ok(fit > 0, plainHeadings.join(' | '));
    const headings = await shownHeadings();
    assert.deepEqual(headings, [...plainHeadings.slice(0, fit + 1), 'σT (K)', 'σP (kbar)', 'ΔFMQ mean ± 1σ with P, T',
                                'ΔFMQ Monte-Carlo 16 %', 'ΔFMQ Monte-Carlo 84 %', 'Monte-Carlo note',
                                ...plainHeadings.slice(fit + 1)]);
    const csv = parseCsv(table.bytes.toString('utf8'));
    const shownRows = await shownTable(page);
    assert.equal(shownRows.length, csv.length - 1);
    const rounded = (field) => (field === '' ? '' : Number(field).toFixed(2));
    let withValues = 0;
    for (const [r, row] of shownRows.entries()) {
      const field = (name) => csv[r + 1][header.indexOf(name)];
      const cell = (heading) => row[headings.indexOf(heading)];
      assert.deepEqual(cell('σT (K)'), { value: field('temperature_sigma_C'), text: field('temperature_sigma_C') && '50' });
      assert.deepEqual(cell('σP (kbar)'), { value: field('pressure_sigma_kbar'), text: field('pressure_sigma_kbar') && '2.0' });
      const mean = cell('ΔFMQ mean ± 1σ with P, T');
      assert.equal(mean.value, field('mean_dFMQ'));
      assert.equal(mean.text, field('mean_dFMQ') && `${rounded(field('mean_dFMQ'))} ± ${rounded(field('mean_dFMQ_sigma_pt'))}`);
      const low = cell('ΔFMQ Monte-Carlo 16 %');
      const high = cell('ΔFMQ Monte-Carlo 84 %');
      assert.deepEqual(low, { value: field('mc_mean_dFMQ_p16'), text: rounded(field('mc_mean_dFMQ_p16')) });
      assert.deepEqual(high, { value: field('mc_mean_dFMQ_p84'), text: rounded(field('mc_mean_dFMQ_p84')) });
      assert.deepEqual(cell('Monte-Carlo note'), { value: field('mc_note'), text: field('mc_note') });
      if (low.value !== '') {
        withValues++;
        assert.ok(Number(low.value) < Number(high.value), `row ${r + 1}: ${low.value} ${high.value}`);
      }
    }
    assert.ok(withValues > 0, 'no sample with Monte-Carlo values on screen');

    // Every kind of error bar now; each draws its own bars, one per sample,
    // and names them in the legend.
    await page.waitForSelector('#plot svg');
    assert.deepEqual(await barOptions(), barKinds.map((key) => ({ key, disabled: false })));
    const drawn = [];
    for (const [n, key] of barKinds.entries()) {
      await page.selectOption('#error-bars', key);
      await page.waitForFunction((k) => document.querySelector('#plot svg path.error-bars')?.dataset.kind === String(k), n);
      const d = await page.getAttribute('#plot svg path.error-bars', 'd');
      assert.equal(d.split('M').length - 1, 3 * run.samples, key);
      drawn.push(d);
      const legend = await page.textContent('#plot svg .legend');
      assert.ok(legend.includes(legends[n]), legend);
    }
    assert.equal(new Set(drawn).size, barKinds.length, 'two kinds of error bar drawn the same');
    // A run without them falls back to the first-order bars.
    for (const f of ['#sigma-t', '#sigma-p', '#draws']) await page.fill(f, '');
    assert.equal((await runFile(page, input)).status, 0);
    await page.waitForFunction(() => document.querySelector('#plot svg path.error-bars')?.dataset.kind === '0');
    assert.equal(await page.inputValue('#error-bars'), barKinds[0]);
    // ... and shows the columns it showed before.
    assert.deepEqual(await shownHeadings(), plainHeadings);
    assert.equal((await shownTable(page))[0].length, plainHeadings.length);
    assert.deepEqual(page.errors, []);
  });

  test('a table of analyses (.csv) gives the report of its sample file', async () => {
    const page = await openPage(await serve(true));
    for (const c of tableCases) {
      await chooseProgram(page, c.program, c.oldMethod);
      const run = await runFile(page, join(EXAMPLES, c.table), 'drop');
      assert.equal(run.status, 0, await page.textContent('#error-text'));
      const report = await download(page, '#download-report');
      assert.equal(report.name, c.table.replace('.csv', '_o.txt'));
      assert.ok(report.bytes.equals(readFileSync(join(GOLDEN, c.golden))), `${c.table}: report differs from ${c.golden}`);
    }
  });

  // A garnet file run by brenmar in a fresh session: the report is the one
  // the reading loop makes (numbers from the zeros a session starts with),
  // but no sample has results in the table, the plot or the summary, and the
  // run's warning names the likely program. The next run clears the warning.
  test('a file of the other program: samples withheld, and a warning that says so', async () => {
    const page = await openPage(await serve(true));
    await chooseProgram(page, 'brenmar', false);
    const run = await runFile(page, join(EXAMPLES, 'garnet_peridotite.txt'));
    assert.equal(run.status, 0);
    assert.equal(run.samples, 6);
    assert.match(await page.textContent('#progress'),
                 /^Done: 6 samples in .*\. 6 of 6 samples withheld: no spinel analysis in this sample or before it\.$/);
    assert.equal(await page.isVisible('#run-warnings'), true);
    assert.equal(await page.textContent('#run-warnings-title'), 'The run ended with a warning.');
    // The samples' warnings in one line above the results ask the same.
    assert.match(await page.textContent('#warnings'), /is this a vantor file\?/);
    assert.deepEqual(await page.$$eval('#run-warning-list li', (items) => items.map((i) => i.textContent)),
                     ['no sample has a spinel (sp) line, so none has results: is this a vantor file?']);
    const rows = (await download(page, '#download-table')).bytes.toString('utf8').split('\r\n').slice(1, -1);
    assert.equal(rows.length, 6);
    for (const row of rows) assert.match(row, /,,,,,,,,,,,,,,,,,".*",no spinel analysis in this sample or before it$/);
    assert.equal(await page.getAttribute('#plot svg path.main', 'data-count'), '0');
    assert.match(await page.textContent('#plot svg'), /no sample with results/);

    await chooseProgram(page, 'vantor', false);
    assert.equal((await runFile(page, join(EXAMPLES, 'garnet_peridotite.txt'))).status, 0);
    assert.equal(await page.isVisible('#run-warnings'), false);
    assert.match(await page.textContent('#progress'), /^Done: 6 samples in [^.]*\.\d+ s, [\d,]+ samples\/s\.$/);
    assert.deepEqual(page.errors, []);
  });

  // The bundled workbooks give the reports of their sample files, as the
  // desktop's do.
  const workbookCases = [
    { program: 'vantor', table: 'garnet_peridotite.xlsx', oldMethod: false, golden: 'garnet_peridotite_2016.txt', how: 'choose' },
    { program: 'vantor', table: 'garnet_peridotite.ods', oldMethod: true, golden: 'garnet_peridotite_1995.txt', how: 'drop' },
    { program: 'brenmar', table: 'spinel_peridotite.xlsx', oldMethod: true, golden: 'spinel_peridotite_1990.txt', how: 'drop' },
    { program: 'brenmar', table: 'spinel_peridotite.ods', oldMethod: false, golden: 'spinel_peridotite_2016.txt', how: 'choose' },
  ];
  test('workbooks (.xlsx, .ods) give the reports of their sample files', async () => {
    const page = await openPage(await serve(true));
    for (const c of workbookCases) {
      await chooseProgram(page, c.program, c.oldMethod);
      const run = await runFile(page, join(EXAMPLES, c.table), c.how);
      assert.equal(run.status, 0, await page.textContent('#error-text'));
      const golden = readFileSync(join(GOLDEN, c.golden));
      assert.equal(await shownReport(page), golden.toString('utf8').replace(/\n$/, ''), c.table);
      const report = await download(page, '#download-report');
      assert.equal(report.name, c.table.replace(/\.(xlsx|ods)$/, '_o.txt'));
      assert.ok(report.bytes.equals(golden), `${c.table}: report differs from ${c.golden}`);
    }
    // A sheet named in the Sheet field: run when it exists, otherwise the
    // desktop's message with the sheets there are.
    await page.fill('#sheet', 'Analyses');
    assert.equal((await runFile(page, join(EXAMPLES, 'spinel_peridotite.ods'))).status, 0);
    await page.fill('#sheet', 'Run 2');
    assert.equal((await runFile(page, join(EXAMPLES, 'spinel_peridotite.xlsx'))).status, 1);
    assert.equal(await page.textContent('#error-text'),
                 'The table cannot be run: no report was written.\n\nFile: spinel_peridotite.xlsx\n' +
                 'Cause: no sheet named "Run 2" (the sheets are "Analyses")');
    assert.deepEqual(page.errors, []);
  });

  const errorCases = [
    {
      program: 'vantor', name: 'bad.txt', content: GARNET_SAMPLE.replace('0.35 20.5', '0,35 20.5'),
      text: 'Invalid numeric input in the sample file.\n\nFile: bad.txt\nLine: 4\nCause: invalid number "0,35"\n\n' +
            'The run was abandoned; the incomplete report is left in\nbad_o.txt',
      partial: 'Sample: A1',
    },
    {
      program: 'brenmar', name: 'cut.txt', content: GARNET_SAMPLE.replace('*\n', ''),
      text: 'The sample file ends before its end marker "*".\n\nFile: cut.txt\nLine: 6\n' +
            'Cause: unexpected end of file: missing end marker "*"\n\n' +
            'The run was abandoned; the incomplete report is left in\ncut_o.txt',
      partial: 'Sample: A1',
    },
  ];
  test('input errors show the file, the line and the cause; the report is as far as it got', async () => {
    const page = await openPage(await serve(true));
    for (const c of errorCases) {
      await chooseProgram(page, c.program, false);
      const run = await runFile(page, scratchFile(c.name, c.content));
      assert.equal(run.status, 1);
      assert.equal(await page.isVisible('#error'), true);
      assert.equal(await page.textContent('#error-text'), c.text);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'error-ok');
      const report = await download(page, '#download-report');
      assert.equal(report.name, c.name.replace('.txt', '_o.txt'));
      assert.match(report.bytes.toString('latin1'), new RegExp(`^\n?Output from program ${c.program}`, 'i'));
      assert.ok(report.bytes.toString('latin1').includes(c.partial));
      await page.focus('#error-ok');
      await page.keyboard.press('Enter');
      assert.equal(await page.isVisible('#error'), false);
      // Back to the control that started the run.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'file');
    }
    // A damaged workbook (cut short) is refused before its run, as on the desktop.
    const book = readFileSync(join(EXAMPLES, 'garnet_peridotite.xlsx'));
    const cut = await runFile(page, scratchFile('cut.xlsx', book.subarray(0, book.length >> 1)));
    assert.equal(cut.status, 1);
    assert.equal(await page.textContent('#error-text'),
                 'The table cannot be read.\n\nFile: cut.xlsx\nCause: not an .xlsx workbook (not a zip archive)');
    await page.click('#error-ok');
    // The session goes on after a failed run.
    await chooseProgram(page, 'vantor', false);
    assert.equal((await runFile(page, join(EXAMPLES, 'garnet_peridotite.txt'))).status, 0);
    assert.ok((await download(page, '#download-report')).bytes.equals(readFileSync(join(GOLDEN, 'garnet_peridotite_2016.txt'))));
  });

  // The olivine-less sample alone, in a fresh session.
  async function reportAlone(url) {
    const page = await openPage(url);
    assert.equal((await runFile(page, scratchFile('b.txt', NO_OLIVINE_SAMPLE))).status, 0);
    return (await download(page, '#download-report')).bytes.toString('latin1');
  }

  test('the calculation state carries over from run to run', async () => {
    const url = await serve(true);
    const alone = await reportAlone(url);
    const page = await openPage(url);
    assert.equal((await runFile(page, scratchFile('a.txt', GARNET_SAMPLE))).status, 0);
    assert.equal((await runFile(page, scratchFile('b.txt', NO_OLIVINE_SAMPLE))).status, 0);
    const afterA = (await download(page, '#download-report')).bytes.toString('latin1');
    assert.notEqual(afterA, alone);
    assert.ok(afterA.includes('* warning: no ol line in this sample; the stored ol analysis was used'));
    // The same as one file holding both samples, in another fresh session.
    const both = GARNET_SAMPLE.replace('*\n', '') + NO_OLIVINE_SAMPLE.slice(NO_OLIVINE_SAMPLE.indexOf('\n') + 1);
    const other = await openPage(url);
    assert.equal((await runFile(other, scratchFile('ab.txt', both))).status, 0);
    const combined = (await download(other, '#download-report')).bytes.toString('latin1');
    assert.equal(combined.slice(combined.indexOf('Sample: B1')), afterA.slice(afterA.indexOf('Sample: B1')));
  });

  // A large sample file: the example's samples over and over.
  function largeFile() {
    const text = readFileSync(join(EXAMPLES, 'garnet_peridotite.txt'), 'latin1');
    const header = text.slice(0, text.indexOf('\n') + 1);
    const body = text.slice(header.length, text.lastIndexOf('*\n'));
    return scratchFile('large.txt', header + body.repeat(20000) + '*\n');
  }

  async function cancelRun(page, path) {
    await page.setInputFiles('#file', path);
    await page.waitForFunction(() => /^[\d,]+ samples/.test(document.getElementById('progress').textContent),
                               null, { timeout: 60_000 });
    await page.click('#cancel');
    await page.waitForFunction(() => window.ormicPage.lastRun() !== null, null, { timeout: 30_000 });
    return page.evaluate(() => window.ormicPage.lastRun());
  }

  test('cancel stops a large run; the session goes on with its stored analyses', async () => {
    const url = await serve(true);
    const page = await openPage(url);
    assert.equal((await runFile(page, scratchFile('a.txt', GARNET_SAMPLE))).status, 0);
    const run = await cancelRun(page, largeFile());
    assert.equal(run.status, 2);
    assert.ok(run.samples > 0 && run.samples < 120000, `${run.samples} samples`);
    assert.match(await page.textContent('#progress'), /^Cancelled after/);
    const partial = (await download(page, '#download-report')).bytes.toString('latin1');
    assert.ok(partial.startsWith('Output from program Vantor'));
    // The report stops near where the run did (the page asks every 64 samples).
    const reported = partial.split('\nSample: ').length - 1;
    assert.ok(reported >= run.samples && reported <= run.samples + 64, `${reported} samples in the report`);
    // A later run works, and the olivine stored before is still there.
    assert.equal((await runFile(page, join(EXAMPLES, 'garnet_peridotite.txt'))).status, 0);
    assert.ok((await download(page, '#download-report')).bytes.equals(readFileSync(join(GOLDEN, 'garnet_peridotite_2016.txt'))));
    assert.equal((await runFile(page, scratchFile('b.txt', NO_OLIVINE_SAMPLE))).status, 0);
    assert.ok((await download(page, '#download-report')).bytes.toString('latin1')
      .includes('the stored ol analysis was used'));
  });

  test('without isolation, cancel restarts the calculation and says the stored analyses were reset', async () => {
    const url = await serve(false);
    const alone = await reportAlone(url);
    const page = await openPage(url);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.equal((await runFile(page, scratchFile('a.txt', GARNET_SAMPLE))).status, 0);
    const run = await cancelRun(page, largeFile());
    assert.equal(run.status, 2);
    assert.match(await page.textContent('#progress'), /^Cancelled after [\d,]+ samples.*stored by earlier runs were reset/);
    // The partial report downloads here too.
    const partial = (await download(page, '#download-report')).bytes.toString('latin1');
    assert.ok(partial.startsWith('Output from program Vantor'));
    assert.ok(partial.includes('\nSample: ') && partial.endsWith('\n'), partial.slice(-200));
    await page.evaluate(() => window.ormicPage.ready());
    assert.equal((await runFile(page, scratchFile('b.txt', NO_OLIVINE_SAMPLE))).status, 0);
    assert.equal((await download(page, '#download-report')).bytes.toString('latin1'), alone);
  });

  test('no page asked for anything from another origin', () => {
    assert.ok(contexts.length > 5);
    for (const { log } of contexts) {
      assert.ok(log.all.length > 0);
      assert.deepEqual(log.foreign, []);
    }
  });
});
