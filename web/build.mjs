// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the page into one folder of static files: the page and its style
// sheet, the page's script and the worker's script each bundled with their
// Node packages (esbuild, from the lockfile), and the calculation module.
// Usage: node build.mjs SITE_FOLDER MODULE_FOLDER
// (MODULE_FOLDER holds ormic_web.js and ormic_web.wasm from the CMake build,
// which read the workbooks too).
import { copyFileSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const common = {
  bundle: true,
  // ORMIC_WEB_MINIFY=0 keeps the names, for profiling the page.
  minify: process.env.ORMIC_WEB_MINIFY !== '0',
  target: ['chrome100', 'firefox100', 'safari15'],
  legalComments: 'eof',
  logLevel: 'warning',
};

const [site, moduleDir] = process.argv.slice(2).map((p) => resolve(p));
if (!site || !moduleDir) {
  console.error('usage: node build.mjs SITE_FOLDER MODULE_FOLDER');
  process.exit(2);
}
rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });

// The page as a module script; the worker as a classic script, so that it
// can load the module's loader with importScripts in every browser.
await build({ ...common, entryPoints: [join(here, 'src/main.js')], format: 'esm', outfile: join(site, 'main.js') });
await build({ ...common, entryPoints: [join(here, 'src/worker.js')], format: 'iife', outfile: join(site, 'worker.js') });
for (const f of ['index.html', 'page.css', 'favicon.svg']) copyFileSync(join(here, f), join(site, f));
for (const f of ['ormic_web.js', 'ormic_web.wasm']) copyFileSync(join(moduleDir, f), join(site, f));
