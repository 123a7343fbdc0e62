// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the page into one folder of static files: the page and its style
// sheet, the page's script and the worker's script each bundled with their
// Node packages (esbuild, from the lockfile), the calculation module, the
// bundled examples (to try and as templates to download), the Methods page
// made from docs/methods.md, CITATION.cff, and the service worker that keeps
// the whole site for use offline.
// Usage: node build.mjs SITE_FOLDER MODULE_FOLDER
// (MODULE_FOLDER holds ormic_web.js and ormic_web.wasm from the CMake build,
// which read the workbooks too).
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { marked } from 'marked';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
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

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The version, set once in CMakeLists.txt; CITATION.cff must say the same.
const cmake = readFileSync(join(root, 'CMakeLists.txt'), 'utf8');
const version = cmake.match(/project\(ormic VERSION ([0-9.]+)/)[1];
const released = cmake.match(/set\(ORMIC_RELEASE_DATE ([0-9-]+)\)/)[1];
const citation = readFileSync(join(root, 'CITATION.cff'), 'utf8');
const field = (name) => (citation.match(new RegExp(`^${name}: *"?([^"\\n]*)"?$`, 'm')) || [])[1];
if (field('version') !== version || field('date-released') !== released) {
  console.error(`CITATION.cff says version ${field('version')} of ${field('date-released')}; ` +
                `CMakeLists.txt says ${version} of ${released}`);
  process.exit(1);
}
const authors = [...citation.matchAll(/^ {2}- name: *"?([^"\n]*)"?$/gm)].map((m) => m[1]);
const citeText = `${authors.join(', ')} (${released.slice(0, 4)}). ${field('title')}, version ${version} ` +
  `(released ${released}). Software, ${field('license')}.`;

// The page as a module script; the worker as a classic script, so that it
// can load the module's loader with importScripts in every browser.
await build({ ...common, entryPoints: [join(here, 'src/main.js')], format: 'esm', outfile: join(site, 'main.js') });
await build({ ...common, entryPoints: [join(here, 'src/worker.js')], format: 'iife', outfile: join(site, 'worker.js') });
for (const f of ['page.css', 'favicon.svg', 'file_check.js']) copyFileSync(join(here, f), join(site, f));
for (const f of ['ormic_web.js', 'ormic_web.wasm']) copyFileSync(join(moduleDir, f), join(site, f));
copyFileSync(join(root, 'CITATION.cff'), join(site, 'CITATION.cff'));

// The bundled examples: sample files and tables, grouped by name, as the
// templates to download.
const KINDS = { '.txt': 'sample file', '.csv': 'CSV', '.tsv': 'TSV', '.xlsx': 'Excel', '.ods': 'OpenDocument' };
mkdirSync(join(site, 'examples'));
const groups = new Map();
for (const name of readdirSync(join(root, 'examples')).sort()) {
  const ext = extname(name);
  if (!(ext in KINDS)) continue;
  copyFileSync(join(root, 'examples', name), join(site, 'examples', name));
  const stem = name.slice(0, -ext.length);
  if (!groups.has(stem)) groups.set(stem, []);
  groups.get(stem).push(name);
}
const order = Object.keys(KINDS);
const templates = ['<p>Templates to download (the examples, in every form the programs read):</p>', '<ul>'];
for (const [stem, names] of groups) {
  names.sort((a, b) => order.indexOf(extname(a)) - order.indexOf(extname(b)));
  const links = names.map((n) => `<a href="examples/${escape(n)}" download>${KINDS[extname(n)]} (${escape(extname(n))})</a>`);
  templates.push(`<li>${escape(stem)}: ${links.join(' · ')}</li>`);
}
templates.push('</ul>');

const page = readFileSync(join(here, 'index.html'), 'utf8')
  .replace('<!--TEMPLATES-->', templates.join('\n'))
  .replace('<!--CITATION-->', escape(citeText));
writeFileSync(join(site, 'index.html'), page);

// The Methods page: docs/methods.md as HTML, in the page's frame.
// Its headings get ids from their words, for links to a section
// ("Why the mean can fall outside its values": #why-the-mean-can-fall-outside-its-values).
const slug = (html) => html.replace(/<[^>]*>/g, '').replace(/&[a-z]+;|&#\d+;/g, '').toLowerCase()
  .replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
const methods = marked.parse(readFileSync(join(root, 'docs/methods.md'), 'utf8'))
  .replace(/<h([2-4])>(.*?)<\/h\1>/g, (m, level, words) => `<h${level} id="${slug(words)}">${words}</h${level}>`)
  // Formulas and tables scroll sideways on a narrow screen: from the keyboard too.
  .replace(/<(pre|table)>/g, '<$1 tabindex="0">');
const head = page.slice(0, page.indexOf('<title>'));
writeFileSync(join(site, 'methods.html'), `${head}<title>Methods – vantor and brenmar</title>
<link rel="stylesheet" href="page.css">
<link rel="icon" href="favicon.svg" type="image/svg+xml">
</head>
<body class="methods">
<header><nav><a href="./">← The page</a> · <a href="CITATION.cff" download>CITATION.cff</a></nav></header>
<main>
${methods}
<p class="version">This description is of version ${escape(version)} (${escape(released)}).</p>
</main>
</body>
</html>
`);

// The service worker: every file of the site, kept under a name that changes
// with their content, so that a new build replaces the old copy.
function files(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(join(folder, e.name)) : [join(folder, e.name)]);
}
const listed = files(site).map((f) => relative(site, f).split('\\').join('/')).sort();
const hash = createHash('sha256');
for (const f of listed) hash.update(f).update(readFileSync(join(site, f)));
const worker = readFileSync(join(here, 'sw.js'), 'utf8')
  .replace("'SITE_VERSION'", JSON.stringify(hash.digest('hex').slice(0, 16)))
  .replace("['SITE_FILES']", JSON.stringify(['./', ...listed]));
writeFileSync(join(site, 'sw.js'), worker);
