// SPDX-License-Identifier: GPL-3.0-or-later
// The static server of the page (web/serve.mjs): it serves the files of its
// folder with the isolation and content-security headers, and nothing
// outside the folder, however the path is spelled.
// Usage: node tests/web/serve_test.mjs
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startServer } from './browser.mjs';

const base = mkdtempSync(join(tmpdir(), 'ormic-serve-'));
const site = join(base, 'site');
let server;
let isolated;
let plain;

// A raw GET: the path is sent exactly as given (no client-side normalising).
function get(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const req = request({ hostname, port, path, method: 'GET' }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  mkdirSync(join(site, 'sub'), { recursive: true });
  writeFileSync(join(site, 'index.html'), 'index');
  writeFileSync(join(site, 'sub', 'a.js'), 'a');
  writeFileSync(join(base, 'secret.txt'), 'secret');
  symlinkSync(join(base, 'secret.txt'), join(site, 'link.txt'));
  isolated = await startServer(site, 0);
  plain = await startServer(site, 0, { isolated: false });
  server = [isolated.server, plain.server];
});

after(() => {
  for (const s of server) s.close();
  rmSync(base, { recursive: true, force: true });
});

test('serves the folder with its headers', async () => {
  const index = await get(isolated.url, '/');
  assert.equal(index.status, 200);
  assert.equal(index.body, 'index');
  assert.equal(index.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(index.headers['cross-origin-opener-policy'], 'same-origin');
  assert.equal(index.headers['cross-origin-embedder-policy'], 'require-corp');
  assert.match(index.headers['content-security-policy'], /default-src 'none'/);
  const script = await get(isolated.url, '/sub/a.js');
  assert.equal(script.body, 'a');
  assert.equal(script.headers['content-type'], 'text/javascript; charset=utf-8');
  // A plain static host: no isolation, the same policy.
  const other = await get(plain.url, '/sub/a.js');
  assert.equal(other.body, 'a');
  assert.equal(other.headers['cross-origin-embedder-policy'], undefined);
  assert.match(other.headers['content-security-policy'], /default-src 'none'/);
});

test('nothing outside the folder', async () => {
  const paths = [
    '/../secret.txt', '/sub/../../secret.txt', '/%2e%2e/secret.txt', '/sub/%2e%2e%2f%2e%2e%2fsecret.txt',
    '/..%2fsecret.txt', '/..%5csecret.txt', '/sub%00/a.js', '/link.txt', '/sub', '/%zz', '/nothing.js',
  ];
  for (const path of paths) {
    const r = await get(isolated.url, path);
    assert.equal(r.status, 404, path);
    assert.ok(!r.body.includes('secret'), path);
  }
});
