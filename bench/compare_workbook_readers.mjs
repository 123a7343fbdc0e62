// SPDX-License-Identifier: GPL-3.0-or-later
// Compares the desktop build with the page's module on damaged workbooks:
// COUNT copies of each bundled example workbook with bytes changed or cut
// off, run by the desktop's vantor and by the module under Node.js
// (bench/wasm_batch.mjs) in one batch each, and read by both builds'
// workbook_cells. Their messages, reports, results tables and cells must be
// the same: the readers are the same C++, but the desktop reads the archives
// with libzip and the module with its own zip reader (and each build has its
// own copy of pugixml). A quarter of the copies are damaged inside their XML
// and zipped again, for the readers of the parts rather than of the archive.
// Prints the number of files and those that differ; exit status 1 when any
// differs.
// Usage: node bench/compare_workbook_readers.mjs NATIVE_BIN_DIR [COUNT] [SEED]
// (the module from build-web/bin, or ORMIC_WEB_JS).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { unzip, zip } from '../tests/web/zip_files.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [nativeDir, countArg = '200', seedArg = '1'] = process.argv.slice(2);
if (!nativeDir) {
  console.error('usage: node bench/compare_workbook_readers.mjs NATIVE_BIN_DIR [COUNT] [SEED]');
  process.exit(2);
}
const count = Number(countArg);
let seed = Number(seedArg);
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ormic-workbooks-'));
const sides = { native: path.join(work, 'native'), web: path.join(work, 'web') };
for (const dir of Object.values(sides)) fs.mkdirSync(dir);
const names = [];
for (const example of ['garnet_peridotite.xlsx', 'garnet_peridotite.ods', 'spinel_peridotite.xlsx',
                       'spinel_peridotite.ods']) {
  const original = fs.readFileSync(path.join(source, 'examples', example));
  const [stem, ext] = example.split('.');
  for (let i = 0; i < count; i++) {
    let copy = Buffer.from(original);
    switch (i % 4) {
      case 0:  // one byte changed
        copy[Math.floor(random() * copy.length)] ^= 1 + Math.floor(random() * 255);
        break;
      case 1:  // cut off
        copy = copy.subarray(0, Math.floor(random() * copy.length));
        break;
      case 2:  // a few bytes anywhere
        for (let k = 0; k < 4; k++) copy[Math.floor(random() * copy.length)] = Math.floor(random() * 256);
        break;
      default: {  // a byte of one part's XML changed, cut out or doubled
        const parts = unzip(original);
        const xml = Object.keys(parts).filter((n) => n.endsWith('.xml') || n.endsWith('.rels'));
        const name = xml[Math.floor(random() * xml.length)];
        const p = Buffer.from(parts[name]);
        const at = Math.floor(random() * p.length);
        const byte = '<>/="\' &;#x:0123456789abcdefghijklmnopqrstuvwxyz \n'.charCodeAt(Math.floor(random() * 48));
        const how = Math.floor(random() * 3);
        parts[name] = how === 0 ? Buffer.concat([p.subarray(0, at), Buffer.from([byte]), p.subarray(at + 1)])
          : how === 1 ? Buffer.concat([p.subarray(0, at), p.subarray(at + 1)])
            : Buffer.concat([p.subarray(0, at + 1), p.subarray(at)]);
        copy = zip(Object.entries(parts).map(([n, data]) => ({ name: n, data })));
      }
    }
    const name = `${stem}_${ext}${i}.${ext}`;
    names.push(name);
    for (const dir of Object.values(sides)) fs.writeFileSync(path.join(dir, name), copy);
  }
}

const run = (command, args, cwd) => spawnSync(command, args, { cwd, encoding: 'latin1', maxBuffer: 1 << 28 });
const native = run(path.join(path.resolve(nativeDir), 'vantor'), ['--batch', '--csv', ...names], sides.native);
const web = run(process.execPath, [path.join(source, 'bench', 'wasm_batch.mjs'), 'vantor', '--batch', '--csv', ...names],
                sides.web);
// The messages by file ("vantor: FILE: CAUSE").
const messages = (stderr) => new Map(stderr.split('\n').filter(Boolean).map((l) => [l.split(': ')[1], l]));
const nativeMessages = messages(native.stderr);
const webMessages = messages(web.stderr);
// The cells by file, as each build's workbook_cells reads them.
const cells = (r) => new Map(r.stdout.trimEnd().split('\n').map((l) => [JSON.parse(l).file, l]));
const nativeCells = cells(run(path.join(path.resolve(nativeDir), 'workbook_cells'), names, sides.native));
const webCells = cells(run(process.execPath, [path.join(source, 'build-web', 'bin', 'workbook_cells.js'), ...names],
                           sides.web));
let differ = 0;
for (const name of names) {
  const stem = name.replace(/\.[^.]+$/, '');
  const same = nativeMessages.get(name) === webMessages.get(name) && nativeCells.get(name) === webCells.get(name) &&
    ['_o.txt', '_o.csv'].every((tail) => {
      const [a, b] = Object.values(sides).map((dir) => path.join(dir, stem + tail));
      return fs.existsSync(a) === fs.existsSync(b) && (!fs.existsSync(a) || fs.readFileSync(a).equals(fs.readFileSync(b)));
    });
  if (!same) {
    differ++;
    console.log(`differs: ${name}\n  desktop: ${nativeMessages.get(name) ?? '(run)'}\n  page:    ${webMessages.get(name) ?? '(run)'}`);
  }
}
const refused = names.filter((n) => nativeMessages.has(n)).length;
console.log(`${names.length} damaged workbooks (${refused} refused by the desktop), ${differ} differ; files in ${work}`);
if (differ === 0) fs.rmSync(work, { recursive: true, force: true });
process.exit(differ === 0 ? 0 : 1);
