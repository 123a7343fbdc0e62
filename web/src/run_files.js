// SPDX-License-Identifier: GPL-3.0-or-later
// The run files of the origin private file system, shared by the page and its
// worker: one folder, and in it each page session's files named after the
// session ("SESSION-RUN.txt" for the report, "SESSION-RUN.csv" for the
// results table). A page holds the lock named after its session while it is
// open, so that another page's worker can tell its files from stale ones.

export const RUN_FOLDER = 'ormic-runs';

export function sessionLockName(session) {
  return `ormic-session-${session}`;
}

export function sessionOfRunFile(name) {
  const dash = name.indexOf('-');
  return dash > 0 ? name.slice(0, dash) : '';
}
