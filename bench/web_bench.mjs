// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the web edition (a benchmark, not a test: it prints, it does not
// judge):
//  - samples per second in the page's worker against the desktop program's
//    batch mode on the same generated sample file;
//  - during that run in the page: the longest gap of the page's main thread
//    (a timer probe), the largest JavaScript heap of the page (CDP
//    Performance.getMetrics) and the largest resident memory of all the
//    browser's processes together;
//  - how long the report view takes to show a screen in the middle and at
//    the end of the big report;
//  - the size of the site: raw, gzip -9 and brotli.
// Needs the desktop programs (build/bin, or the folder in ORMIC_NATIVE_BIN:
// vantor, brenmar, make_samples) and the built site (scripts/build-web.sh;
// --site DIR for another build of it). The page runs in a persistent
// profile in a new temporary folder, as in a user's browser; --incognito
// runs it in an off-the-record context instead (where the browser keeps the
// page's files in memory).
// --repeat N runs the desktop program and the page in turn N times (a new
// browser each time) and gives the median and the best of each: timings on a
// shared machine vary by a third from run to run. --warm N first runs a file
// of N samples in the same page, so that the measured run is a user's second
// one: the browser compiles the hot parts of the module into its optimized
// code while the first run goes (on background threads). The CPU time of the
// browser's busiest threads during the run shows what that costs.
// Usage: node bench/web_bench.mjs [--samples N] [--program vantor|brenmar]
//                                 [--tricky] [--native-only | --page-only]
//                                 [--site DIR] [--incognito] [--repeat N]
//                                 [--warm N]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import { ROOT, launchBrowser, launchProfile, startServer } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const samples = Number(option('--samples', 200000));
const program = option('--program', 'vantor');
const tricky = args.includes('--tricky');
const bin = process.env.ORMIC_NATIVE_BIN || join(ROOT, 'build/bin');
const site = option('--site', join(ROOT, 'build-web/site'));
const incognito = args.includes('--incognito');
const repeat = Number(option('--repeat', 1));
const warm = Number(option('--warm', 0));
const dir = mkdtempSync(join(tmpdir(), 'ormic-web-bench-'));
const MB = 1024 * 1024;

function siteSizes() {
  const rows = [];
  for (const name of readdirSync(site).sort()) {
    const bytes = readFileSync(join(site, name));
    rows.push({
      name,
      raw: bytes.length,
      gzip: gzipSync(bytes, { level: 9 }).length,
      brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    });
  }
  const code = rows.filter((r) => /\.(js|wasm)$/.test(r.name));
  const sum = (list, key) => list.reduce((a, r) => a + r[key], 0);
  console.log(`\nsite (${site})`);
  console.log('                               raw     gzip -9    brotli');
  for (const r of rows) console.log(`  ${r.name.padEnd(22)} ${String(r.raw).padStart(9)} ${String(r.gzip).padStart(9)} ${String(r.brotli).padStart(9)}`);
  console.log(`  ${'wasm + JS'.padEnd(22)} ${String(sum(code, 'raw')).padStart(9)} ${String(sum(code, 'gzip')).padStart(9)} ${String(sum(code, 'brotli')).padStart(9)}`);
  console.log(`  ${'all'.padEnd(22)} ${String(sum(rows, 'raw')).padStart(9)} ${String(sum(rows, 'gzip')).padStart(9)} ${String(sum(rows, 'brotli')).padStart(9)}`);
}

function makeFile(count, prefix) {
  const kind = program === 'vantor' ? 'garnet' : 'spinel';
  const text = execFileSync(join(bin, 'make_samples'), [kind, String(count), ...(tricky ? ['tricky'] : [])],
                            { maxBuffer: 4096 * MB });
  const path = join(dir, `${prefix}_${kind}.txt`);
  writeFileSync(path, text);
  if (prefix === 'bench') {
    console.log(`input: ${count} ${tricky ? 'tricky ' : ''}${kind} samples from make_samples, ${(text.length / MB).toFixed(1)} MiB`);
  }
  return path;
}

// The desktop program on the file, with its results table too (--csv) when
// `csv`: the page always makes both the report and the table.
function nativeRun(path, csv) {
  const r = spawnSync('/usr/bin/time', ['-v', join(bin, program), '--batch', '--quiet', ...(csv ? ['--csv'] : []), path],
                      { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`native run failed: ${r.stderr}`);
  const wall = r.stderr.match(/Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)/);
  const seconds = Number(wall[1] || 0) * 3600 + Number(wall[2]) * 60 + Number(wall[3]);
  const rss = Number(r.stderr.match(/Maximum resident set size \(kbytes\): (\d+)/)[1]);
  const report = statSync(path.replace(/\.txt$/, '_o.txt')).size;
  console.log(`native ${program} --batch${csv ? ' --csv' : ''}: ${seconds.toFixed(2)} s, ${Math.round(samples / seconds)} samples/s, ` +
              `max RSS ${(rss / 1024).toFixed(0)} MiB, report ${(report / MB).toFixed(0)} MiB`);
  return seconds;
}

// All descendants of a process (here: the browser Playwright started, with
// its renderer, GPU and utility processes).
function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [];
  const stack = [...(children.get(pid) || [])];
  while (stack.length) {
    const p = stack.pop();
    all.push(p);
    stack.push(...(children.get(p) || []));
  }
  return all;
}

// The kind of a browser process (Chromium's --type, "browser" for the main
// process).
function processKind(p) {
  const cmd = readFileSync(`/proc/${p}/cmdline`, 'utf8');
  return (cmd.match(/--type=([a-z-]+)/) || [null, cmd.includes('chrom') ? 'browser' : 'other'])[1];
}

// Resident memory (KiB) of all descendants of a process, by kind.
function descendantsRss(pid) {
  const byKind = { total: 0 };
  for (const p of descendants(pid)) {
    try {
      const m = readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
      const kind = processKind(p);
      if (m) {
        byKind.total += Number(m[1]);
        byKind[kind] = (byKind[kind] || 0) + Number(m[1]);
      }
    } catch { /* gone */ }
  }
  return byKind;
}

// CPU seconds (user and system) of the threads of all descendants of a
// process, by kind and thread name ("renderer:DedicatedWorker" is the
// page's worker, "renderer:chromium" its main thread).
function descendantsCpu(pid) {
  const out = {};
  for (const p of descendants(pid)) {
    try {
      const kind = processKind(p);
      for (const t of readdirSync(`/proc/${p}/task`)) {
        const stat = readFileSync(`/proc/${p}/task/${t}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const key = `${kind}:${name}`;
        out[key] = (out[key] || 0) + (Number(f[11]) + Number(f[12])) / 100;
      }
    } catch { /* gone */ }
  }
  return out;
}

function cpuText(before, after) {
  return Object.entries(after).map(([k, v]) => [k, v - (before[k] || 0)]).filter(([, v]) => v >= 0.05)
    .sort((a, b) => b[1] - a[1]).slice(0, 6).map(([k, v]) => `${k} ${v.toFixed(2)} s`).join(', ');
}

const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const rssText = (r) => `${mib(r.total)} (${Object.entries(r).filter(([k]) => k !== 'total').map(([k, v]) => `${k} ${mib(v)}`).join(', ')})`;

async function pageRun(path) {
  const { server, url } = await startServer(site, 0);
  let browser;
  let context;
  if (incognito) {
    browser = await launchBrowser();
    context = await browser.newContext({ acceptDownloads: true });
  } else {
    // A new profile each time: nothing of an earlier round (the browser's
    // cache of compiled code) carries over.
    context = await launchProfile(mkdtempSync(join(dir, 'profile-')));
    browser = context;
  }
  console.log(`page in ${incognito ? 'an off-the-record context' : 'a persistent profile'}`);
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => window.ormicPage.ready());
  if (warm > 0) {
    await page.setInputFiles('#file', makeFile(warm, 'warm'));
    await page.waitForFunction(() => window.ormicPage.lastRun() !== null, null, { timeout: 600_000, polling: 100 });
    const first = await page.evaluate(() => window.ormicPage.lastRun());
    console.log(`  first run in the page: ${first.samples} samples in ${first.seconds.toFixed(2)} s`);
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  let maxHeap = 0;
  const baseRss = descendantsRss(process.pid);
  let maxRss = { total: 0 };
  const poll = setInterval(async () => {
    try {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const heap = metrics.find((m) => m.name === 'JSHeapUsedSize');
      if (heap) maxHeap = Math.max(maxHeap, heap.value);
    } catch { /* the page is busy closing */ }
    const rss = descendantsRss(process.pid);
    if (rss.total > maxRss.total) maxRss = rss;
  }, 250);

  // Playwright's own script goes into the page at its first selector: before
  // the probe starts, so that its set-up does not count as the page's.
  await page.waitForSelector('#file', { state: 'attached' });
  await page.isVisible('#download-png');
  // The main-thread probe: a timer every 10 ms; the largest lateness is the
  // longest time the page could not answer.
  await page.evaluate(() => {
    window.benchProbe = { maxGap: 0, last: performance.now(), ticks: 0, gaps: [], start: performance.now() };
    const tick = () => {
      const now = performance.now();
      const gap = now - window.benchProbe.last - 10;
      if (gap > 50) window.benchProbe.gaps.push([Math.round(now - window.benchProbe.start), Math.round(gap)]);
      window.benchProbe.maxGap = Math.max(window.benchProbe.maxGap, gap);
      window.benchProbe.last = now;
      window.benchProbe.ticks++;
      window.benchProbe.timer = setTimeout(tick, 10);
    };
    window.benchProbe.timer = setTimeout(tick, 10);
  });
  const started = Date.now();
  const cpuBefore = descendantsCpu(process.pid);
  await page.setInputFiles('#file', path);
  await page.waitForFunction(() => window.ormicPage.lastRun() !== null, null, { timeout: 3_600_000, polling: 500 });
  const wall = (Date.now() - started) / 1000;
  const cpu = cpuText(cpuBefore, descendantsCpu(process.pid));
  const run = await page.evaluate(() => window.ormicPage.lastRun());
  const files = await page.evaluate(() => window.ormicPage.runFiles && window.ormicPage.runFiles());
  console.log(`report and table kept in ${files ? 'files of the origin private file system' : 'Blobs in memory'}`);
  // Let the plot be drawn, then stop the probe.
  await page.waitForSelector('#download-svg:not(.disabled)', { timeout: 600_000 });
  await page.waitForTimeout(500);
  const probe = await page.evaluate(() => {
    clearTimeout(window.benchProbe.timer);
    return window.benchProbe;
  });
  clearInterval(poll);
  const lines = await page.evaluate(() => window.ormicPage.lineCount());
  const view = await page.evaluate(async (total) => {
    const times = [];
    for (const line of [Math.floor(total / 2), total - 1, 0]) {
      const t0 = performance.now();
      await window.ormicPage.shownLines(line);
      times.push(performance.now() - t0);
    }
    return times;
  }, lines);
  const { metrics } = await cdp.send('Performance.getMetrics');
  const heapAfter = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  console.log(`page (worker): status ${run.status}, ${run.samples} samples in ${run.seconds.toFixed(2)} s ` +
              `(${Math.round(run.samples / run.seconds)} samples/s; ${wall.toFixed(1)} s from choosing the file to the plot)`);
  // The PNG, made when its link is clicked.
  const [png] = await Promise.all([page.waitForEvent('download', { timeout: 600_000 }), page.click('#download-png')]);
  await png.path();
  const finished = await page.evaluate(() => window.ormicPage.lastRun());
  console.log(`  CPU time during the run: ${cpu}`);
  console.log(`  main thread: longest gap ${probe.maxGap.toFixed(0)} ms over ${probe.ticks} probe ticks; ` +
              `gaps over 50 ms [ms after the start, length]: ${JSON.stringify(probe.gaps.slice(0, 12))}`);
  console.log(`  plot: shown ${finished.plotMs.toFixed(0)} ms after the run (drawn in slices), PNG made in ${finished.pngMs.toFixed(0)} ms when asked for`);
  console.log(`  page JS heap: max ${(maxHeap / MB).toFixed(1)} MiB during the run, ${(heapAfter / MB).toFixed(1)} MiB after; ` +
              `browser processes: RSS ${rssText(baseRss)} before the run, at most ${rssText(maxRss)}`);
  console.log(`  report view: ${lines} lines; a screen in the middle ${view[0].toFixed(0)} ms, at the end ${view[1].toFixed(0)} ms, at the top ${view[2].toFixed(0)} ms`);
  await browser.close();
  server.close();
  return run.seconds;
}

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

try {
  siteSizes();
  const path = makeFile(samples, 'bench');
  const native = [];
  const nativeCsv = [];
  const web = [];
  for (let i = 0; i < repeat; ++i) {
    if (repeat > 1) console.log(`\nround ${i + 1} of ${repeat}`);
    if (!args.includes('--page-only')) {
      native.push(nativeRun(path, false));
      nativeCsv.push(nativeRun(path, true));
    }
    if (!args.includes('--native-only')) web.push(await pageRun(path));
  }
  if (repeat > 1) {
    const line = (name, list) => list.length && console.log(
      `${name}: median ${median(list).toFixed(2)} s, best ${Math.min(...list).toFixed(2)} s of ${list.map((x) => x.toFixed(2)).join(', ')}`);
    console.log('');
    line(`native ${program} --batch`, native);
    line(`native ${program} --batch --csv`, nativeCsv);
    line(`page (worker)${warm > 0 ? ', second run' : ''}`, web);
  }
  if (native.length && web.length) {
    console.log(`page / native speed${repeat > 1 ? ' (medians)' : ''}: ` +
                `${(median(native) / median(web)).toFixed(2)}x against the report alone, ` +
                `${(median(nativeCsv) / median(web)).toFixed(2)}x against the report and the table (--csv), the page's work`);
    if (repeat > 1) {
      console.log(`page / native speed (best of each): ${(Math.min(...native) / Math.min(...web)).toFixed(2)}x, ` +
                  `${(Math.min(...nativeCsv) / Math.min(...web)).toFixed(2)}x with --csv`);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
