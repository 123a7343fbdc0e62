// SPDX-License-Identifier: GPL-3.0-or-later
// The results of a run on screen: the columns the module shows on screen
// (ormic_describe's `screen`: the sample, P, T, ΔFMQ of each equilibrium and
// of the weighted mean with its 1σ, f against its limit, the warnings and
// any reason results were withheld; for a run with the uncertainties of P
// and T or the Monte-Carlo check, the run's own list of ormic_screen_columns,
// which adds theirs after f), a page of rows at a time, sortable by
// any column. Each cell keeps the table's own text of its value
// (data-value), the numbers are rounded as the column says. A click on a
// row (or its sample's button) asks to show that sample elsewhere.

const PAGE = 100;

// 1234567 -> "1,234,567" (without Intl, whose first use stalls the page).
export const grouped = (n) => String(Math.round(n)).replace(/\B(?=(\d{3})+$)/g, ',');

function fixed(field, decimals) {
  const v = Number(field);
  return Number.isFinite(v) ? v.toFixed(decimals) : field;
}

export class ResultsTable {
  // `box` receives the table and its pager; `onRow(row)` is called with the
  // row chosen ({ fields, line, fit, index }).
  constructor(box, onRow) {
    this.box = box;
    this.onRow = onRow;
    this.clear();
  }

  clear() {
    this.columns = [];
    this.rows = [];
    this.order = null;  // the rows in the order shown
    this.sort = { column: -1, ascending: true };
    this.page = 0;
    this.chosen = -1;
    this.box.replaceChildren();
    this.box.hidden = true;
  }

  // A new run of `program` (as described) under its method `method`.
  start(program, method, caption) {
    this.clear();
    this.columns = program.screen;
    this.limit = program.methods[method].fitLimit;
    this.caption = caption;
  }

  // The run's own columns on screen (ormic_screen_columns), which come
  // with its header row, before its rows.
  useColumns(columns) {
    this.columns = columns;
  }

  add(rows) {
    for (const r of rows) {
      r.index = this.rows.length;
      this.rows.push(r);
    }
  }

  // The run has ended with `total` reported samples (more than the rows
  // kept when the run was very long).
  finish(total) {
    this.total = total;
    this.order = null;
    // Columns of numbers, rounded or shown as the table has them (P, T).
    this.numeric = this.columns.map((col) => col.decimals >= 0 || (
      this.rows.some((r) => r.fields[col.value] !== '') &&
      this.rows.every((r) => r.fields[col.value] === '' || !Number.isNaN(Number(r.fields[col.value])))));
    this.render();
  }

  sortKey(row, c) {
    const field = row.fields[this.columns[c].value];
    if (this.numeric[c]) {
      const v = field === '' ? NaN : Number(field);
      return Number.isNaN(v) ? null : v;
    }
    return field;
  }

  sortBy(c) {
    this.sort = { column: c, ascending: this.sort.column === c ? !this.sort.ascending : true };
    const numeric = this.numeric[c];
    const keys = this.rows.map((r) => this.sortKey(r, c));
    const sign = this.sort.ascending ? 1 : -1;
    this.order = this.rows.map((r, i) => i).sort((a, b) => {
      const ka = keys[a];
      const kb = keys[b];
      // Empty values last in either order.
      if (ka === null || ka === '') return kb === null || kb === '' ? a - b : 1;
      if (kb === null || kb === '') return -1;
      const d = numeric ? ka - kb : String(ka).localeCompare(String(kb));
      return d !== 0 ? sign * d : a - b;
    }).map((i) => this.rows[i]);
    this.page = 0;
    this.render();
    this.box.querySelector(`th[data-column="${c}"] button`).focus();
  }

  cell(row, col) {
    const field = row.fields[col.value];
    if (field === '') return '';
    if (col.decimals < 0) return field;
    let text = fixed(field, col.decimals);
    if (col.sigma >= 0 && row.fields[col.sigma] !== '') text += ` ± ${fixed(row.fields[col.sigma], col.decimals)}`;
    if (col.fit && row.fit !== null && this.limit) text += `${row.fit ? ' ≤ ' : ' > '}${this.limit}`;
    return text;
  }

  // Marks a row as the one chosen (by its index in the run), showing its page.
  choose(index) {
    this.chosen = index;
    const order = this.order || this.rows;
    const at = order.findIndex((r) => r.index === index);
    if (at >= 0 && Math.floor(at / PAGE) !== this.page) {
      this.page = Math.floor(at / PAGE);
      this.render();
    }
    for (const tr of this.box.querySelectorAll('tbody tr')) {
      const mine = Number(tr.dataset.index) === index;
      tr.classList.toggle('chosen', mine);
      if (mine) tr.setAttribute('aria-current', 'true');
      else tr.removeAttribute('aria-current');
    }
  }

  render() {
    const order = this.order || this.rows;
    this.box.hidden = this.columns.length === 0;
    if (this.box.hidden) return;
    const table = document.createElement('table');
    table.id = 'results-table';
    const caption = table.createCaption();
    caption.textContent = this.caption;
    const head = table.createTHead().insertRow();
    this.columns.forEach((col, c) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.dataset.column = String(c);
      if (this.sort.column === c) th.setAttribute('aria-sort', this.sort.ascending ? 'ascending' : 'descending');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = col.fit && this.limit ? `f (limit ${this.limit})` : col.heading;
      button.addEventListener('click', () => this.sortBy(c));
      th.append(button);
      head.append(th);
    });
    const body = table.createTBody();
    const first = this.page * PAGE;
    for (const row of order.slice(first, first + PAGE)) {
      const tr = body.insertRow();
      tr.dataset.index = String(row.index);
      if (row.index === this.chosen) {
        tr.classList.add('chosen');
        tr.setAttribute('aria-current', 'true');
      }
      tr.addEventListener('click', (e) => {
        if (e.target.closest('button') && !e.target.closest('button.row-link')) return;
        this.choose(row.index);
        this.onRow(row);
      });
      this.columns.forEach((col, c) => {
        const text = this.cell(row, col);
        if (c === 0) {
          // The first column names the row: a button that shows the sample.
          const th = document.createElement('th');
          th.scope = 'row';
          th.dataset.value = row.fields[col.value];
          const button = document.createElement('button');
          button.type = 'button';
          button.className = 'row-link';
          button.textContent = text;
          th.append(button);
          tr.append(th);
          return;
        }
        const td = tr.insertCell();
        td.dataset.value = row.fields[col.value];
        td.textContent = text;
        if (this.numeric[c]) td.className = 'number';
        if (col.fit && row.fit === false) {
          td.classList.add('above');
          td.title = 'f is above the limit of the method: the equilibria disagree more than their uncertainties allow';
        }
      });
    }
    const parts = [table];
    const pages = Math.ceil(order.length / PAGE);
    if (pages > 1 || this.total > this.rows.length) {
      const pager = document.createElement('p');
      pager.className = 'pager';
      if (pages > 1) {
        const step = (label, page) => {
          const b = document.createElement('button');
          b.type = 'button';
          b.textContent = label;
          b.disabled = page < 0 || page >= pages;
          b.addEventListener('click', () => {
            this.page = page;
            this.render();
            this.box.querySelector('.pager button:not(:disabled)')?.focus();
          });
          return b;
        };
        pager.append(step('Previous', this.page - 1), ` Rows ${first + 1}–${Math.min(first + PAGE, order.length)} of ${order.length} `,
                     step('Next', this.page + 1));
      }
      if (this.total > this.rows.length) {
        pager.append(` The first ${grouped(this.rows.length)} of ${grouped(this.total)} samples are ` +
                     'shown here; the results table (CSV) has them all.');
      }
      parts.push(pager);
    }
    this.box.replaceChildren(...parts);
    this.box.hidden = false;
  }
}
