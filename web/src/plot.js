// SPDX-License-Identifier: GPL-3.0-or-later
// The ΔFMQ plot of a run, with the content of the desktop's plot window:
// ΔFMQ against pressure (kbar) for every sample with results; the weighted
// mean (2016 method) or equilibrium 1 (old methods) with ±1σ error bars;
// under the 2016 method each equilibrium as faint markers behind it; the FMQ
// buffer as a dashed line; a title naming the program, the method, the report
// and the samples left out; pointing at a marker shows the sample's values.
// Drawn as SVG with d3, downloadable as SVG and as PNG (the SVG rasterised
// onto a canvas in the page). On the page it is drawn to the width there is
// (its words keep their size; the legend wraps), keeps its colours from the
// page's style sheet (a dark theme recolours it; the files keep theirs), and
// its main points can be gone through with the keyboard.
import { axisBottom, axisLeft } from 'd3-axis';
import { scaleLinear } from 'd3-scale';
import { create } from 'd3-selection';
import { symbol, symbolCircle, symbolDiamond, symbolSquare, symbolTriangle } from 'd3-shape';

// The size of the files, and of the plot on a page wide enough for it.
export const WIDTH = 800;
export const HEIGHT = 560;
const MIN_WIDTH = 300;
const FONT = 'FreeSans, "DejaVu Sans", Arial, sans-serif';
const MAIN_COLOR = '#1f3a93';
const FMQ_COLOR = '#707070';
const GRID_COLOR = '#dddddd';
const FAINT_OPACITY = 100 / 255;
const MAIN_MARKER = 11;   // diameter, px
const FAINT_MARKER = 9;
const BAR_WIDTH = 1.4;
const CAP_HALF_WIDTH = 4;

// A regular pentagon, point up, of the given area (a d3 symbol type).
const symbolPentagon = {
  draw(context, size) {
    const r = Math.sqrt(size / (2.5 * Math.sin((2 * Math.PI) / 5)));
    for (let i = 0; i < 5; i++) {
      const a = -Math.PI / 2 + (i * 2 * Math.PI) / 5;
      if (i === 0) context.moveTo(r * Math.cos(a), r * Math.sin(a));
      else context.lineTo(r * Math.cos(a), r * Math.sin(a));
    }
    context.closePath();
  },
};
// Equilibria 1-4: colour and marker shape (square, triangle, diamond, pentagon).
const EQUILIBRIUM_STYLES = [
  { color: '#d62728', shape: symbolSquare },
  { color: '#2ca02c', shape: symbolTriangle },
  { color: '#ff7f0e', shape: symbolDiamond },
  { color: '#9467bd', shape: symbolPentagon },
];

// The points of a run as they come from the worker: per sample its name and
// eight numbers (pressure, ΔFMQ, σ, ΔFMQ of equilibria 1-4, temperature; NaN
// for none), then the low and high ΔFMQ of each kind of error bar in the
// order of the module's errorBars (NaN: the sample has no such bar). `axis`
// is what the x axis shows: 'pressure' or 'temperature'; `bars` the index of
// the kind of error bar drawn. `program` is the program as the module
// describes it (name, methods with the plot's words), `method` the index of
// the run's method, `barKinds` the number of kinds of error bar.
const VALUES = 8;  // numbers per sample before its error bars

export class PlotData {
  constructor(program, method, reportName, barKinds = 1) {
    this.stride = VALUES + 2 * barKinds;  // numbers per sample
    this.program = program;
    this.method = method;
    this.oldMethod = method > 0;
    this.reportName = reportName;
    this.names = [];
    this.values = new Float64Array(this.stride * 1024);
    this.axis = 'pressure';
    this.bars = 0;
  }

  get count() {
    return this.names.length;
  }

  add(names, values) {
    const need = (this.names.length + names.length) * this.stride;
    if (need > this.values.length) {
      const bigger = new Float64Array(Math.max(need, this.values.length * 2));
      bigger.set(this.values);
      this.values = bigger;
    }
    this.values.set(values, this.names.length * this.stride);
    for (const n of names) this.names.push(n);
  }

  pressure(i) { return this.values[i * this.stride]; }
  temperature(i) { return this.values[i * this.stride + 7]; }
  // The place of sample i on the x axis.
  x(i) { return this.axis === 'temperature' ? this.temperature(i) : this.pressure(i); }
  deltaFmq(i) { return this.values[i * this.stride + 1]; }
  sigma(i) { return this.values[i * this.stride + 2]; }
  equilibrium(i, k) { return this.values[i * this.stride + 2 + k]; }  // k = 1..4
  // The error bar of sample i's main point of the kind drawn (or `kind`):
  // [low, high] ΔFMQ, or null where it has none.
  bar(i, kind = this.bars) {
    const low = this.values[i * this.stride + VALUES + 2 * kind];
    const high = this.values[i * this.stride + VALUES + 2 * kind + 1];
    return Number.isFinite(low) && Number.isFinite(high) && high > low ? [low, high] : null;
  }
  // Whether any sample has an error bar of that kind.
  hasBars(kind) {
    for (let i = 0; i < this.count; i++) if (this.bar(i, kind)) return true;
    return false;
  }
  // The values the module words a point from (pressure ... temperature).
  sample(i) { return Array.from(this.values.subarray(i * this.stride, i * this.stride + VALUES)); }
  // The plot's words, with the title and x axis of the chosen axis and the
  // legend of the main points with the error bars drawn.
  get words() {
    const w = { ...this.program.methods[this.method].plot };
    if (w.mainWithBars && w.mainWithBars[this.bars]) w.main = w.mainWithBars[this.bars];
    if (this.axis !== 'temperature') return w;
    return { ...w, title: w.titleTemperature, xAxis: w.xAxisTemperature };
  }
}

// The smallest and largest finite value seen.
class Span {
  constructor() { this.lo = Infinity; this.hi = -Infinity; }
  add(v) {
    if (!Number.isFinite(v)) return;
    if (v < this.lo) this.lo = v;
    if (v > this.hi) this.hi = v;
  }
  get empty() { return this.lo > this.hi; }
}

// An axis range around the span with some room on either side.
function paddedRange(span, fraction, minHalfWidth, fallback) {
  if (span.empty) return fallback;
  const pad = span.hi > span.lo ? (span.hi - span.lo) * fraction : minHalfWidth;
  const lo = span.lo - pad;
  const hi = span.hi + pad;
  if (!Number.isFinite(lo) || !Number.isFinite(hi) || !(hi > lo)) return fallback;
  return [lo, hi];
}

// Round ticks over [lo, hi]: a step of 1, 2, 2.5 or 5 times a power of ten
// giving at most `maxIntervals` intervals, and the decimals their labels need.
function niceAxis(lo, hi, maxIntervals) {
  const raw = (hi - lo) / maxIntervals;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  let step = 10 * magnitude;
  for (const m of [1, 2, 2.5, 5]) {
    if (m * magnitude >= raw) {
      step = m * magnitude;
      break;
    }
  }
  const min = Math.floor(lo / step) * step;
  const max = Math.ceil(hi / step) * step;
  const ticks = Math.round((max - min) / step) + 1;
  let decimals = 0;
  while (decimals < 6) {
    const scaled = step * 10 ** decimals;
    if (Math.abs(scaled - Math.round(scaled)) < 1e-6 * scaled) break;
    decimals++;
  }
  if (!Number.isFinite(min) || !Number.isFinite(max) || !(max > min) || ticks < 2 ||
      ticks > 2 * maxIntervals + 2) {
    return { domain: [lo, hi], ticks: null, format: (v) => String(+v.toPrecision(6)) };
  }
  const values = Array.from({ length: ticks }, (_, i) => min + i * step);
  return { domain: [min, max], ticks: values, format: (v) => v.toFixed(decimals) };
}

// Above this many samples a series keeps at most one marker per cell of a
// grid laid over the value ranges: the markers would overlap anyway, and
// drawing every one makes a big run's plot slow.
const THIN_ABOVE = 2000;
const GRID_COLUMNS = 240;
const GRID_ROWS = 160;

class PointGrid {
  constructor(x, y, thin) {
    this.thin = thin && !x.empty && !y.empty;
    this.x = x;
    this.y = y;
    if (this.thin) this.taken = new Uint8Array(GRID_COLUMNS * GRID_ROWS);
  }
  static index(v, span, cells) {
    const width = span.hi - span.lo;
    if (!(width > 0)) return 0;
    return Math.min(cells - 1, Math.max(0, Math.trunc(((v - span.lo) / width) * cells)));
  }
  take(x, y) {
    if (!this.thin) return true;
    const cell = PointGrid.index(y, this.y, GRID_ROWS) * GRID_COLUMNS + PointGrid.index(x, this.x, GRID_COLUMNS);
    if (this.taken[cell]) return false;
    this.taken[cell] = 1;
    return true;
  }
}

// Path data of many markers: a d3 path context whose drawing is moved to the
// point given by at(), with two decimals.
class OffsetPath {
  constructor() {
    this.parts = [];
    this.ox = 0;
    this.oy = 0;
  }
  at(x, y) {
    this.ox = x;
    this.oy = y;
  }
  xy(x, y) {
    return `${(x + this.ox).toFixed(2)},${(y + this.oy).toFixed(2)}`;
  }
  moveTo(x, y) { this.parts.push(`M${this.xy(x, y)}`); }
  lineTo(x, y) { this.parts.push(`L${this.xy(x, y)}`); }
  closePath() { this.parts.push('Z'); }
  rect(x, y, w, h) { this.parts.push(`M${this.xy(x, y)}h${w.toFixed(2)}v${h.toFixed(2)}h${(-w).toFixed(2)}Z`); }
  // Only whole circles (d3's circle symbol): two half arcs.
  arc(x, y, r) {
    const d = r.toFixed(2);
    this.parts.push(`M${this.xy(x + r, y)}A${d},${d} 0 1,1 ${this.xy(x - r, y)}A${d},${d} 0 1,1 ${this.xy(x + r, y)}Z`);
  }
  get text() {
    return this.parts.join('');
  }
}

// Pointing at a marker shows the sample's name and values: the nearest
// marker under the pointer, a main point before the faint ones. The lines
// under the name come from `pointText(sample, equilibrium)` (a Promise: the
// module words them).
export function attachTooltip(node, data, markers, tip, pointText) {
  let asked = 0;
  const find = (px, py) => {
    let best = -1;
    let bestDist = Infinity;
    for (let n = 0; n < markers.x.length; n++) {
      const reach = markers.equilibrium[n] === 0 ? MAIN_MARKER / 2 + 2 : FAINT_MARKER / 2 + 1;
      const dist = Math.hypot(markers.x[n] - px, markers.y[n] - py);
      if (dist > reach) continue;
      // A main point wins over faint ones; otherwise the nearest.
      const rank = (markers.equilibrium[n] === 0 ? 0 : 1000) + dist;
      if (rank < bestDist) {
        bestDist = rank;
        best = n;
      }
    }
    return best;
  };
  node.addEventListener('pointermove', (e) => {
    const point = new DOMPoint(e.clientX, e.clientY).matrixTransform(node.getScreenCTM().inverse());
    const n = find(point.x, point.y);
    if (n < 0) {
      tip.hidden = true;
      return;
    }
    const sample = markers.sample[n];
    const ask = ++asked;
    const { clientX, clientY } = e;
    pointText(sample, markers.equilibrium[n]).then((lines) => {
      if (ask !== asked) return;  // the pointer has moved on
      tip.textContent = `${data.names[sample]}\n${lines}`;
      tip.style.left = `${clientX + 12}px`;
      tip.style.top = `${clientY + 12}px`;
      tip.hidden = false;
    });
  });
  node.addEventListener('pointerleave', () => {
    ++asked;
    tip.hidden = true;
  });
}

// Where the n-th marker of the main series is on the screen (for the tests).
export function mainMarkerOnScreen(node, markers, n) {
  const at = markers.equilibrium.indexOf(0) + n;
  return new DOMPoint(markers.x[at], markers.y[at]).matrixTransform(node.getScreenCTM());
}

// Lets the page answer between slices of a long drawing.
const SLICE = 4096;
const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));

// Where the parts of a plot `width` wide go: the margins around the plot
// area, its height, the whole height, and the legend's entries in rows
// under it (at 800 wide one row: the files' 800 x 560).
function layout(width, labels) {
  const margin = width < 600 ? { top: 64, right: 12, left: 56 } : { top: 64, right: 24, left: 72 };
  // Item widths from an estimate of the label widths (about 0.6 em a character).
  const widths = labels.map((label) => 14 + label.length * 7 + 28);
  const rows = [[]];
  let used = 0;
  widths.forEach((w, n) => {
    if (used > 0 && used + w > width - 20) {
      rows.push([]);
      used = 0;
    }
    rows[rows.length - 1].push(n);
    used += w;
  });
  // The axis title, then the legend's rows.
  margin.bottom = 72 + 20 * (rows.length - 1) + 24;
  const plotHeight = Math.round(Math.min(400, Math.max(170, width * 0.5)));
  return { margin, widths, rows, plotHeight, height: margin.top + plotHeight + margin.bottom };
}

// The plot as an SVG element (not yet in the document), `width` pixels wide
// (800 and 560 high for the files), with the positions of its markers and
// where any sample's main point is. A big run's plot is drawn in slices, the
// page answering in between.
export async function drawPlot(data, { width = WIDTH } = {}) {
  const WIDTH = Math.max(MIN_WIDTH, Math.round(width));
  const words = data.words;
  const showsMean = words.showsMean;
  const equilibria = showsMean ? words.equilibria.length : 0;

  // The ranges first, from every sample, so that thinning leaves them as they are.
  const xSpan = new Span();
  const ySpan = new Span();
  let plotted = 0;
  for (let i = 0; i < data.count; i++) {
    if (i % (8 * SLICE) === SLICE - 1) await breathe();
    const p = data.x(i);
    if (!Number.isFinite(p)) continue;
    let marked = false;
    const d = data.deltaFmq(i);
    if (Number.isFinite(d)) {
      marked = true;
      xSpan.add(p);
      ySpan.add(d);
      const bar = data.bar(i);
      if (bar) {
        ySpan.add(bar[0]);
        ySpan.add(bar[1]);
      }
    }
    for (let k = 1; k <= equilibria; k++) {
      const v = data.equilibrium(i, k);
      if (!Number.isFinite(v)) continue;
      xSpan.add(p);
      ySpan.add(v);
      marked = true;
    }
    if (marked) plotted++;
  }
  const ySpanWithFmq = new Span();
  ySpanWithFmq.lo = ySpan.lo;
  ySpanWithFmq.hi = ySpan.hi;
  ySpanWithFmq.add(0);  // the buffer itself is always in view

  let [xMin, xMax] = paddedRange(xSpan, 0.05, 2.0, [0, 50]);
  if (xMin < 0 && !xSpan.empty && xSpan.lo >= 0) xMin = 0;  // no negative pressure
  const [yMin, yMax] = paddedRange(ySpanWithFmq, 0.05, 0.5, [-3, 3]);
  const xAxis = niceAxis(xMin, xMax, WIDTH < 600 ? 5 : 8);
  const yAxis = niceAxis(yMin, yMax, 10);

  // Title: program, method and report; the samples that have no point. On
  // a narrow plot the parts of the line under it go on lines of their own.
  let subtitle = `${data.program.methods[data.method].name} · ${data.reportName}`;
  if (data.count === 0) subtitle += words.noSamples;
  else if (plotted < data.count) {
    subtitle += words.notPlotted.replace('{unplotted}', String(data.count - plotted))
      .replace('{count}', String(data.count));
  }
  const subtitleLines = subtitle.length * 6.2 > WIDTH - 20 ? subtitle.split(' · ') : [subtitle];
  const legendEntries = [{ label: words.main, kind: 'main' }];
  for (let k = 1; k <= equilibria; k++) legendEntries.push({ label: words.equilibria[k - 1], kind: k });
  legendEntries.push({ label: words.fmq, kind: 'fmq' });
  const place = layout(WIDTH, legendEntries.map((e) => e.label));
  const MARGIN = place.margin;
  MARGIN.top += 14 * (subtitleLines.length - 1);
  const plotHeight = place.plotHeight;
  const HEIGHT = MARGIN.top + plotHeight + MARGIN.bottom;
  const x = scaleLinear().domain(xAxis.domain).range([MARGIN.left, WIDTH - MARGIN.right]);
  const y = scaleLinear().domain(yAxis.domain).range([HEIGHT - MARGIN.bottom, MARGIN.top]);

  const svg = create('svg')
    .attr('xmlns', 'http://www.w3.org/2000/svg')
    .attr('width', WIDTH)
    .attr('height', HEIGHT)
    .attr('viewBox', `0 0 ${WIDTH} ${HEIGHT}`)
    .attr('font-family', FONT)
    .attr('role', 'img');
  svg.append('title').text(`${data.program.name}${words.title}`);
  svg.append('rect').attr('class', 'background').attr('width', WIDTH).attr('height', HEIGHT).attr('fill', 'white');

  const title = svg.append('text').attr('class', 'title').attr('x', WIDTH / 2).attr('y', 24)
    .attr('text-anchor', 'middle').attr('font-size', 15);
  title.append('tspan').attr('font-weight', 'bold').text(data.program.name);
  title.append('tspan').text(words.title);
  const sub = svg.append('text').attr('class', 'subtitle').attr('x', WIDTH / 2).attr('y', 44)
    .attr('text-anchor', 'middle').attr('font-size', 12);
  if (subtitleLines.length === 1) sub.text(subtitle);
  else subtitleLines.forEach((part, n) => sub.append('tspan').attr('x', WIDTH / 2).attr('dy', n === 0 ? 0 : 14).text(part));

  // Axes with their grid lines and titles.
  const plotWidth = WIDTH - MARGIN.left - MARGIN.right;
  const bottom = axisBottom(x).tickFormat(xAxis.format).tickSizeOuter(0);
  const left = axisLeft(y).tickFormat(yAxis.format).tickSizeOuter(0);
  if (xAxis.ticks) bottom.tickValues(xAxis.ticks);
  if (yAxis.ticks) left.tickValues(yAxis.ticks);
  const gx = svg.append('g').attr('class', 'x-axis').attr('transform', `translate(0,${HEIGHT - MARGIN.bottom})`).call(bottom);
  const gy = svg.append('g').attr('class', 'y-axis').attr('transform', `translate(${MARGIN.left},0)`).call(left);
  for (const g of [gx, gy]) g.attr('font-size', 12).attr('font-family', FONT);
  gx.selectAll('.tick line').clone().attr('class', 'grid').attr('y2', -plotHeight).attr('stroke', GRID_COLOR).lower();
  gy.selectAll('.tick line').clone().attr('class', 'grid').attr('x2', plotWidth).attr('stroke', GRID_COLOR).lower();
  svg.append('rect').attr('class', 'frame').attr('x', MARGIN.left).attr('y', MARGIN.top).attr('width', plotWidth)
    .attr('height', plotHeight).attr('fill', 'none').attr('stroke', '#888');
  svg.append('text').attr('class', 'axis-title').attr('x', MARGIN.left + plotWidth / 2).attr('y', HEIGHT - MARGIN.bottom + 40)
    .attr('text-anchor', 'middle').attr('font-size', 13).text(words.xAxis);
  svg.append('text').attr('class', 'axis-title').attr('transform', `translate(${WIDTH < 600 ? 14 : 20},${MARGIN.top + plotHeight / 2}) rotate(-90)`)
    .attr('text-anchor', 'middle').attr('font-size', 13).text(words.yAxis);

  // The plot area, clipped: the buffer line and the faint equilibria at the
  // back, the error bars above them, the main points on top.
  svg.append('clipPath').attr('id', 'plot-area').append('rect')
    .attr('x', MARGIN.left).attr('y', MARGIN.top).attr('width', plotWidth).attr('height', plotHeight);
  const area = svg.append('g').attr('clip-path', 'url(#plot-area)');
  area.append('line').attr('class', 'fmq')
    .attr('x1', x(xAxis.domain[0])).attr('x2', x(xAxis.domain[1])).attr('y1', y(0)).attr('y2', y(0))
    .attr('stroke', FMQ_COLOR).attr('stroke-width', 1.2).attr('stroke-dasharray', '6 4');

  const thin = data.count > THIN_ABOVE;
  const mainGrid = new PointGrid(xSpan, ySpan, thin);
  const grids = EQUILIBRIUM_STYLES.map(() => new PointGrid(xSpan, ySpan, thin));
  const main = [];
  const faint = EQUILIBRIUM_STYLES.map(() => []);
  for (let i = 0; i < data.count; i++) {
    if (i % (4 * SLICE) === SLICE - 1) await breathe();
    const p = data.x(i);
    if (!Number.isFinite(p)) continue;
    const d = data.deltaFmq(i);
    if (Number.isFinite(d) && mainGrid.take(p, d)) main.push(i);
    for (let k = 1; k <= equilibria; k++) {
      const v = data.equilibrium(i, k);
      if (Number.isFinite(v) && grids[k - 1].take(p, v)) faint[k - 1].push(i);
    }
  }
  // Each series is one path of all its markers (a big run has tens of
  // thousands); `markers` keeps their positions for pointing at them.
  const markers = { x: [], y: [], sample: [], equilibrium: [] };
  const mark = (px, py, i, k) => {
    markers.x.push(px);
    markers.y.push(py);
    markers.sample.push(i);
    markers.equilibrium.push(k);
  };
  for (let k = 1; k <= equilibria; k++) {
    const style = EQUILIBRIUM_STYLES[k - 1];
    const path = new OffsetPath();
    const draw = symbol(style.shape, FAINT_MARKER * FAINT_MARKER).context(path);
    for (const [n, i] of faint[k - 1].entries()) {
      if (n % SLICE === SLICE - 1) await breathe();
      const px = x(data.x(i));
      const py = y(data.equilibrium(i, k));
      path.at(px, py);
      draw();
      mark(px, py, i, k);
    }
    area.append('path').attr('class', `equilibrium R${k}`).attr('d', path.text)
      .attr('data-count', faint[k - 1].length)
      .attr('fill', style.color).attr('fill-opacity', FAINT_OPACITY.toFixed(3));
  }
  // The main points: a white rim under them all (one path cannot give each
  // marker its own border over the one before), then the points.
  const bars = new OffsetPath();
  const mainPath = new OffsetPath();
  const rimPath = new OffsetPath();
  const dot = symbol(symbolCircle, Math.PI * (MAIN_MARKER / 2) ** 2).context(mainPath);
  const rim = symbol(symbolCircle, Math.PI * (MAIN_MARKER / 2 + 1) ** 2).context(rimPath);
  for (const [n, i] of main.entries()) {
    if (n % SLICE === SLICE - 1) await breathe();
    const d = data.deltaFmq(i);
    const px = x(data.x(i));
    mainPath.at(px, y(d));
    dot();
    rimPath.at(px, y(d));
    rim();
    mark(px, y(d), i, 0);
    const bar = data.bar(i);
    if (!bar) continue;
    const a = y(bar[0]);
    const b = y(bar[1]);
    bars.at(px, 0);
    bars.moveTo(0, a);
    bars.lineTo(0, b);
    bars.moveTo(-CAP_HALF_WIDTH, a);
    bars.lineTo(CAP_HALF_WIDTH, a);
    bars.moveTo(-CAP_HALF_WIDTH, b);
    bars.lineTo(CAP_HALF_WIDTH, b);
  }
  area.append('path').attr('class', 'error-bars').attr('d', bars.text).attr('fill', 'none')
    .attr('data-kind', data.bars)
    .attr('stroke', MAIN_COLOR).attr('stroke-width', BAR_WIDTH);
  area.append('path').attr('class', 'main-rim').attr('d', rimPath.text).attr('fill', 'white');
  area.append('path').attr('class', 'main').attr('d', mainPath.text).attr('data-count', main.length)
    .attr('fill', MAIN_COLOR);
  const shapes = EQUILIBRIUM_STYLES.map((st) => symbol(st.shape, FAINT_MARKER * FAINT_MARKER)());

  // Legend below the plot: the main points, the equilibria, the buffer, in
  // as many centred rows as the width needs.
  const legend = svg.append('g').attr('class', 'legend').attr('font-size', 12);
  place.rows.forEach((row, r) => {
    const rowWidth = row.reduce((sum, n) => sum + place.widths[n], 0);
    let at = WIDTH / 2 - rowWidth / 2 + 10;
    const baseline = HEIGHT - 24 - 20 * (place.rows.length - 1 - r);
    for (const n of row) {
      const e = legendEntries[n];
      const g = legend.append('g').attr('transform', `translate(${at.toFixed(1)},${baseline})`);
      at += place.widths[n];
      if (e.kind === 'main') {
        g.append('circle').attr('class', 'main').attr('r', MAIN_MARKER / 2).attr('fill', MAIN_COLOR).attr('stroke', 'white');
      } else if (e.kind === 'fmq') {
        g.append('line').attr('class', 'fmq').attr('x1', -10).attr('x2', 10).attr('stroke', FMQ_COLOR)
          .attr('stroke-width', 1.2).attr('stroke-dasharray', '6 4');
      } else {
        g.append('path').attr('d', shapes[e.kind - 1]).attr('fill', EQUILIBRIUM_STYLES[e.kind - 1].color)
          .attr('fill-opacity', FAINT_OPACITY.toFixed(3));
      }
      g.append('text').attr('x', 14).attr('dy', '0.35em').text(e.label);
    }
  });

  // Where a sample's main point is (null when it has none).
  const pointOf = (i) => {
    const p = data.x(i);
    const d = data.deltaFmq(i);
    if (!(i >= 0 && i < data.count) || !Number.isFinite(p) || !Number.isFinite(d)) return null;
    return { x: x(p), y: y(d) };
  };
  return { node: svg.node(), markers, pointOf };
}

// Marks the main point of sample `i` with a ring (-1 or a sample without a
// point: none), on top of everything else.
export function markSample(node, pointOf, i) {
  let ring = node.querySelector('circle.focus-ring');
  const at = i >= 0 ? pointOf(i) : null;
  if (!at) {
    if (ring) ring.remove();
    return false;
  }
  if (!ring) {
    ring = document.createElementNS('http://www.w3.org/2000/svg', 'circle');
    ring.setAttribute('class', 'focus-ring');
    ring.setAttribute('r', String(MAIN_MARKER / 2 + 4));
    ring.setAttribute('fill', 'none');
    ring.setAttribute('stroke', '#e07000');
    ring.setAttribute('stroke-width', '3');
    node.append(ring);
  }
  ring.setAttribute('cx', at.x.toFixed(2));
  ring.setAttribute('cy', at.y.toFixed(2));
  ring.dataset.sample = String(i);
  return true;
}

// The keyboard on the plot: it takes focus, and the arrow keys (Home, End)
// go from sample to sample among those with a main point, in the order of
// the file; each is marked, and `show(sample, at)` tells about it (`at`: its
// place on the screen).
export function attachKeyboard(node, data, pointOf, show) {
  const withPoint = [];
  for (let i = 0; i < data.count; i++) if (pointOf(i)) withPoint.push(i);
  node.setAttribute('tabindex', withPoint.length > 0 ? '0' : '-1');
  let at = -1;
  const go = (n) => {
    at = Math.max(0, Math.min(withPoint.length - 1, n));
    const i = withPoint[at];
    markSample(node, pointOf, i);
    const p = pointOf(i);
    show(i, new DOMPoint(p.x, p.y).matrixTransform(node.getScreenCTM()));
  };
  node.addEventListener('keydown', (e) => {
    if (withPoint.length === 0) return;
    const moves = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1,
                    Home: 0, End: withPoint.length - 1 };
    if (!(e.key in moves)) return;
    e.preventDefault();
    go(at < 0 ? 0 : moves[e.key]);
  });
  node.addEventListener('focus', () => {
    if (withPoint.length > 0 && at < 0) go(0);
  });
  // A sample marked from elsewhere (the results table) is where the keys go on.
  return (i) => {
    const n = withPoint.indexOf(i);
    if (n >= 0) at = n;
  };
}

// The plot as the text of an SVG file.
export function svgText(node) {
  return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(node)}\n`;
}

// The plot as a PNG image (twice the plot's size, for sharp print), drawn from
// its SVG in the page: nothing is fetched.
export function svgToPng(text, scale = 2) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    const img = new Image();
    img.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = img.width * scale;
      canvas.height = img.height * scale;
      const ctx = canvas.getContext('2d');
      ctx.scale(scale, scale);
      ctx.drawImage(img, 0, 0, img.width, img.height);
      URL.revokeObjectURL(url);
      canvas.toBlob((png) => (png ? resolve(png) : reject(new Error('PNG failed'))), 'image/png');
    };
    img.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('the plot could not be drawn as an image'));
    };
    img.src = url;
  });
}
