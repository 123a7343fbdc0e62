// SPDX-License-Identifier: GPL-3.0-or-later
// The browser for the page's tests and benchmark: Debian's Chromium, headless,
// driven by playwright-core (from web/node_modules; it never downloads a
// browser), with a fresh profile per launch, and the built site served on
// 127.0.0.1 by web/serve.mjs.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

export const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
export const { startServer } = await import(new URL('../../web/serve.mjs', import.meta.url));

export const CHROMIUM = process.env.ORMIC_CHROMIUM || '/usr/bin/chromium';
const ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Playwright starts every launch with a new, empty user-data directory.
export function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
}

// A browser with one persistent context on the user-data directory
// `profile`, as a user's browser is (the contexts of launchBrowser are
// off the record: they keep an origin's files in memory).
export function launchProfile(profile) {
  return chromium.launchPersistentContext(profile, { executablePath: CHROMIUM, headless: true, args: ARGS, acceptDownloads: true });
}

// A browser context that records every request and aborts (and records as
// foreign) any request to an origin other than `origin`.
export async function watchedContext(browser, origin) {
  const context = await browser.newContext({ acceptDownloads: true });
  const log = { all: [], foreign: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    log.all.push(url);
    if (url.startsWith('blob:') || url.startsWith('data:') || new URL(url).origin === origin) {
      return route.continue();
    }
    log.foreign.push(url);
    return route.abort();
  });
  context.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith('blob:') && !url.startsWith('data:') && new URL(url).origin !== origin &&
        !log.foreign.includes(url)) {
      log.foreign.push(url);
    }
  });
  return { context, log };
}
