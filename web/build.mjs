// Copies the page into the site folder given as the argument (the module
// files are added by scripts/build-web.sh).
import { cpSync, mkdirSync } from 'node:fs';
const site = process.argv[2];
mkdirSync(site, { recursive: true });
for (const f of ['index.html', 'page.css']) cpSync(f, `${site}/${f}`);
for (const f of ['main.js', 'worker.js', 'plot.js']) cpSync(`src/${f}`, `${site}/${f}`);
