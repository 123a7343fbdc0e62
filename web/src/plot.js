// The ΔFMQ plot, as the desktop draws it: ΔFMQ against pressure, one point
// per sample with its ±1 sigma error bar, the ΔFMQ of every equilibrium as
// faint markers behind it, the FMQ buffer as a dashed line at 0, a legend
// and axis titles. Drawn as SVG (downloadable as it is, and as PNG).
const W = 720;
const H = 440;
const M = { left: 64, right: 150, top: 20, bottom: 50 };
const COLORS = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728'];

function niceTicks(lo, hi, n) {
  const span = hi - lo || 1;
  const step0 = span / n;
  const mag = 10 ** Math.floor(Math.log10(step0));
  const step = [1, 2, 5, 10].map((f) => f * mag).find((s) => s >= step0);
  const ticks = [];
  for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) ticks.push(+v.toFixed(10));
  return ticks;
}

const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));

export function drawPlot(container, plot) {
  const pts = plot.points.filter((p) => Number.isFinite(p.pressure));
  const ys = [0];
  const xs = [];
  for (const p of pts) {
    xs.push(p.pressure);
    if (Number.isFinite(p.deltaFmq)) {
      ys.push(p.deltaFmq);
      if (Number.isFinite(p.sigma)) ys.push(p.deltaFmq - p.sigma, p.deltaFmq + p.sigma);
    }
    for (const e of p.equilibria) if (Number.isFinite(e)) ys.push(e);
  }
  let [x0, x1] = xs.length ? [Math.min(...xs), Math.max(...xs)] : [0, 1];
  let [y0, y1] = [Math.min(...ys), Math.max(...ys)];
  if (x0 === x1) { x0 -= 1; x1 += 1; }
  if (y0 === y1) { y0 -= 1; y1 += 1; }
  const px = (x) => M.left + ((x - x0) / (x1 - x0)) * (W - M.left - M.right);
  const py = (y) => H - M.bottom - ((y - y0) / (y1 - y0)) * (H - M.top - M.bottom);
  const out = [];
  out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}" font-family="sans-serif" font-size="12">`);
  out.push(`<rect width="${W}" height="${H}" fill="white"/>`);
  for (const t of niceTicks(x0, x1, 6)) out.push(`<line x1="${px(t)}" x2="${px(t)}" y1="${M.top}" y2="${H - M.bottom}" stroke="#eee"/><text x="${px(t)}" y="${H - M.bottom + 16}" text-anchor="middle">${t}</text>`);
  for (const t of niceTicks(y0, y1, 6)) out.push(`<line x1="${M.left}" x2="${W - M.right}" y1="${py(t)}" y2="${py(t)}" stroke="#eee"/><text x="${M.left - 6}" y="${py(t) + 4}" text-anchor="end">${t}</text>`);
  out.push(`<line x1="${M.left}" x2="${W - M.right}" y1="${py(0)}" y2="${py(0)}" stroke="#555" stroke-dasharray="6 4"/>`);
  const n = plot.program === 0 ? 4 : 3;
  for (let k = 0; k < n; k++) {
    for (const p of pts) {
      const e = p.equilibria[k];
      if (Number.isFinite(e)) out.push(`<circle cx="${px(p.pressure)}" cy="${py(e)}" r="2.5" fill="${COLORS[k]}" fill-opacity="0.3"/>`);
    }
  }
  for (const p of pts) {
    if (!Number.isFinite(p.deltaFmq)) continue;
    const x = px(p.pressure);
    if (Number.isFinite(p.sigma)) {
      const a = py(p.deltaFmq - p.sigma);
      const b = py(p.deltaFmq + p.sigma);
      out.push(`<path d="M${x} ${a}V${b}M${x - 4} ${a}H${x + 4}M${x - 4} ${b}H${x + 4}" stroke="black"/>`);
    }
    out.push(`<circle cx="${x}" cy="${py(p.deltaFmq)}" r="4" fill="black"><title>${esc(p.name)}</title></circle>`);
  }
  out.push(`<text x="${(M.left + W - M.right) / 2}" y="${H - 10}" text-anchor="middle">Pressure (kbar)</text>`);
  out.push(`<text transform="translate(16 ${(M.top + H - M.bottom) / 2}) rotate(-90)" text-anchor="middle">ΔFMQ (log units)</text>`);
  const legend = [[plot.oldMethod ? 'R1 ±1σ' : 'weighted mean ±1σ', 'black', 1]];
  for (let k = 0; k < n; k++) legend.push([`R${k + 1}`, COLORS[k], 0.3]);
  legend.push(['FMQ', '#555', 1]);
  legend.forEach(([label, color, op], i) => {
    const y = M.top + 10 + i * 18;
    out.push(`<circle cx="${W - M.right + 20}" cy="${y}" r="4" fill="${color}" fill-opacity="${op}"/><text x="${W - M.right + 30}" y="${y + 4}">${esc(label)}</text>`);
  });
  out.push('</svg>');
  const svg = out.join('');
  container.innerHTML = svg;
  return svg;
}

export function plotToPng(svg) {
  return new Promise((resolve) => {
    const img = new Image();
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    img.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = W;
      canvas.height = H;
      canvas.getContext('2d').drawImage(img, 0, 0);
      URL.revokeObjectURL(url);
      canvas.toBlob(resolve, 'image/png');
    };
    img.src = url;
  });
}
