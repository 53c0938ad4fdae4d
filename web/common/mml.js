// Syntax colours for scores: splits a line into tokens, each with its class
// and its start and end as UTF-16 indexes into the line (the page's columns).
// A plain script that also runs as a module: both pages find it as Mml.
const Mml = (() => {
  const CLASS_BY_CHAR = {
    '[': 'loop', ']': 'loop', ':': 'loop', '<': 'octave', '>': 'octave', '&': 'number', '^': 'number',
  };
  function push(tokens, cls, line, start, end) {
    if (end > start) tokens.push({ cls, start, end, text: line.slice(start, end) });
  }
  // Index past a run of characters matching re from i.
  function run(line, i, re) {
    while (i < line.length && re.test(line[i])) i++;
    return i;
  }
  function mmlToken(line, i) {
    const c = line[i];
    if (c === ';') return ['comment', line.length];
    if (c === '"') {
      const close = line.indexOf('"', i + 1);
      return ['string', close < 0 ? line.length : close + 1];
    }
    if (/[a-g]/.test(c)) return ['note', run(line, run(line, i + 1, /[+\-*]/), /[0-9.%]/)];
    if (c === 'r') return ['rest', run(line, i + 1, /[0-9.%]/)];
    if (/[0-9%.,\-+]/.test(c)) return ['number', run(line, i + 1, /[0-9.x]/)];
    if (c === '$') return ['macro', run(line, i + 1, /[A-Za-z0-9_]/)];
    if (CLASS_BY_CHAR[c]) return [CLASS_BY_CHAR[c], i + 1];
    if (/[A-Z]/.test(c)) return ['command', run(line, i + 1, /[A-Z]/)];
    if (/[a-z@~=_*]/.test(c)) return ['command', i + 1];
    return [null, i + 1];
  }
  // state.comment: inside a /* */ comment at the line's start; updated.
  function tokenize(line, state) {
    const tokens = [];
    let i = 0;
    if (!state.comment) {
      if (line[0] === '#') {
        const q = line.indexOf('"');
        push(tokens, 'directive', line, 0, q < 0 ? line.length : q);
        if (q >= 0) push(tokens, 'string', line, q, line.length);
        return tokens;
      }
      if (line[0] === '$') {
        i = run(line, 1, /[A-Za-z0-9_]/);
        push(tokens, 'macro', line, 0, i);
      } else if (/[A-Z0-9?=]/.test(line[0] || '')) {
        i = run(line, 0, /[A-Z0-9?=]/);
        push(tokens, 'track', line, 0, i);
      }
    }
    while (i < line.length) {
      if (state.comment) {
        const close = line.indexOf('*/', i);
        const end = close < 0 ? line.length : close + 2;
        push(tokens, 'comment', line, i, end);
        if (close >= 0) state.comment = false;
        i = end;
        continue;
      }
      if (line.startsWith('/*', i)) {
        state.comment = true;
        continue;
      }
      if (/[ \t|]/.test(line[i])) {
        i++;
        continue;
      }
      const [cls, end] = mmlToken(line, i);
      if (cls) push(tokens, cls, line, i, end);
      i = end;
    }
    return tokens;
  }
  return { tokenize };
})();
globalThis.Mml = Mml;
