// The web page's piano roll, until it moves to the canvas roll of
// pianoroll.js: one SVG rectangle per note, bars and their numbers, a
// playhead; hover tells a note's name, velocity and source.
'use strict';
const Roll = (() => {
  const SVG = 'http://www.w3.org/2000/svg';
  const COLOURS = ['#82aaff', '#f78c6c', '#c3e88d', '#c792ea', '#ffcb6b', '#89ddff', '#ff5370',
                   '#b2ccd6', '#f07178', '#addb67', '#7fdbca', '#e6b450'];
  const NAMES = ['c', 'c+', 'd', 'd+', 'e', 'f', 'f+', 'g', 'g+', 'a', 'a+', 'b'];
  const TOP = 18;     // pixels above the keys for the bar numbers
  let svg, scroller, tip, good = null, zoom = 0.6, lowKey = 0, highKey = 127, handlers = {};
  let rects = [], playhead = null, row = 6;  // row: pixels per key

  const noteName = (k) => NAMES[k % 12] + (Math.floor(k / 12) - 1);
  const trackColour = (t) => COLOURS[(t + COLOURS.length - 1) % COLOURS.length];
  const pxPerStep = () => zoom * 96 / (good ? good.division : 48);
  const x = (step) => step * pxPerStep();
  const y = (key) => TOP + (highKey - key) * row;

  function el(name, attrs, parent) {
    const e = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    if (parent) parent.appendChild(e);
    return e;
  }

  function drawGrid(width, height) {
    for (let k = lowKey; k <= highKey; k++)
      if ([1, 3, 6, 8, 10].includes(k % 12)) el('rect', { class: 'keyrow', x: 0, y: y(k), width, height: row }, svg);
    good.bars.forEach((step, i) => {
      el('line', { class: 'bar', x1: x(step), x2: x(step), y1: 0, y2: height }, svg);
      const label = el('text', { class: 'barno', x: x(step) + 3, y: 12 }, svg);
      label.textContent = i + 1;
    });
  }

  // The name of every c on the left edge; it stays there while the roll scrolls.
  let keyNames = null;
  function drawKeyNames() {
    keyNames = el('g', { class: 'keys' }, svg);
    for (let k = lowKey; k <= highKey; k++)
      if (k % 12 === 0) el('text', { class: 'keyname', x: 2, y: y(k) + row - 1 }, keyNames).textContent = noteName(k);
    keyNames.setAttribute('transform', `translate(${scroller.scrollLeft},0)`);
  }

  function drawNotes() {
    rects = good.notes.map((n, i) => {
      const r = el('rect', {
        class: 'note', x: x(n.s), y: y(n.k), width: Math.max(2, x(n.e) - x(n.s)), height: row - 1,
        fill: trackColour(n.t), 'data-i': i,
      }, svg);
      return r;
    });
  }

  function draw() {
    svg.replaceChildren();
    rects = [];
    if (!good) return;
    const keys = good.notes.map((n) => n.k);
    lowKey = keys.length ? Math.max(0, Math.min(...keys) - 3) : 48;
    highKey = keys.length ? Math.min(127, Math.max(...keys) + 3) : 84;
    // The keys in use fill the height, within what stays readable.
    row = Math.max(4, Math.min(14, Math.floor((scroller.clientHeight - TOP - 16) / (highKey - lowKey + 1))));
    const width = Math.max(x(good.endStep) + 40, scroller.clientWidth);
    const height = TOP + (highKey - lowKey + 1) * row;
    svg.setAttribute('width', width);
    svg.setAttribute('height', height);
    drawGrid(width, height);
    drawNotes();
    drawKeyNames();
    playhead = el('line', { class: 'playhead', x1: 0, x2: 0, y1: 0, y2: height, visibility: 'hidden' }, svg);
  }

  function describe(n, fileName) {
    const track = good.tracks[n.t] || {};
    let text = `${noteName(n.k)} (key ${n.k})  velocity ${n.v}\ntrack ${track.name || n.t}` +
      (track.title ? ` "${track.title}"` : '') + `  channel ${n.ch + 1}\nbar ${barOf(n.s) + 1}, step ${n.s}`;
    if (n.src) text += `\n${fileName(n.src.f)}:${n.src.l}:${n.src.c + 1}`;
    else text += '\nsource position: not available';
    if (n.call) text += `\nmacro call at ${fileName(n.call.f)}:${n.call.l}:${n.call.c + 1}`;
    return text;
  }

  function barOf(step) {
    let bar = 0;
    while (bar + 1 < good.bars.length && good.bars[bar + 1] <= step) bar++;
    return bar;
  }

  function onHover(ev) {
    const i = ev.target.dataset ? ev.target.dataset.i : undefined;
    if (i === undefined || !good) { tip.hidden = true; return; }
    tip.textContent = describe(good.notes[i], handlers.fileName);
    tip.style.left = ev.clientX + 14 + 'px';
    tip.style.top = ev.clientY + 10 + 'px';
    tip.hidden = false;
  }

  function init(options) {
    svg = document.getElementById('roll');
    scroller = document.getElementById('roll-scroll');
    tip = document.getElementById('tip');
    handlers = options;
    svg.addEventListener('mousemove', onHover);
    svg.addEventListener('mouseleave', () => { tip.hidden = true; });
    scroller.addEventListener('scroll', () => {
      if (keyNames) keyNames.setAttribute('transform', `translate(${scroller.scrollLeft},0)`);
    });
    svg.addEventListener('click', (ev) => {
      const i = ev.target.dataset ? ev.target.dataset.i : undefined;
      if (i !== undefined) handlers.noteClicked(Number(i));
    });
  }

  function show(result) {
    const left = scroller.scrollLeft / Math.max(1, pxPerStep());
    good = result;
    draw();
    scroller.scrollLeft = left * pxPerStep();
  }

  function setZoom(factor) {
    const centre = (scroller.scrollLeft + scroller.clientWidth / 2) / pxPerStep();
    zoom = Math.min(16, Math.max(0.125, zoom * factor));
    draw();
    scroller.scrollLeft = centre * pxPerStep() - scroller.clientWidth / 2;
  }

  function setClass(cls, indexes) {
    for (const r of svg.querySelectorAll('.note.' + cls)) r.classList.remove(cls);
    for (const i of indexes) if (rects[i]) rects[i].classList.add(cls);
  }

  // Moves the playhead; the view follows when it leaves the visible part.
  function setPlayhead(step) {
    if (!playhead) return;
    if (step === null) { playhead.setAttribute('visibility', 'hidden'); return; }
    const px = x(step);
    playhead.setAttribute('x1', px);
    playhead.setAttribute('x2', px);
    playhead.setAttribute('visibility', 'visible');
    if (px < scroller.scrollLeft || px > scroller.scrollLeft + scroller.clientWidth * 0.85)
      scroller.scrollLeft = px - scroller.clientWidth * 0.15;
  }

  function reveal(i) {
    const r = rects[i];
    if (!r) return;
    const px = Number(r.getAttribute('x'));
    if (px < scroller.scrollLeft || px > scroller.scrollLeft + scroller.clientWidth - 20)
      scroller.scrollLeft = px - scroller.clientWidth / 3;
  }

  return { init, show, setZoom, setClass, setPlayhead, reveal, trackColour, noteName, barOf: (s) => barOf(s),
           noteCount: () => rects.length };
})();
