// Random scores for comparing two builds of the compiler: mostly valid
// music, with now and then a broken command, a stray byte, an include file
// or a switch, so that errors, warnings and their columns are compared too.

// A small generator of our own (mulberry32), so that a seed names a score.
export function rng(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const oneOf = (list) => list[pick(0, list.length - 1)];
  return { next, pick, oneOf };
}

const LENGTHS = ['', '4', '8', '16', '2', '4.', '8.', '%12', '4^8', '1', '32'];
const COMMANDS = [
  'v90', 'v+5', 'p20', 'p64,8,1', 'E100', 'y91,40', 'y7,200', 'BS64,10', 'BW8192', 'BB1', 'k80',
  'k100,4,1', '@5', '@200', 'o3', 'o5', '<', '>', 'q2', 'Q6', 't120', 't+4', 'BT3,4', 'BR2', 'D-3',
  'N1,8,64', 'TC70', 'MON20', 'MOF', 'M12,30', 'w40', 'G30', 'H1,2', '_2', '__-1', 'KJg', 'l8',
  'WT"t"', 'EX 0x41,0x10,{0x40,0x00,0x7F},0xF7', 'UV4,0,4,-20', 'FP6,0,%24,20', 'FP0', 'IV8,6,0,24',
  'IV0', 'Z{z1=60}', 'C2', 'C1', 'r', 'r4', 'x', 's', 'P', 'X', 'kr40', 'kr10,2', 'kr0',
];
// What a typing user leaves behind: commands cut short, unknown letters, bad numbers.
const BROKEN = ['[', ']', ']3', '{', '}', 'v', 'o9', 'o-2', 'y', 'BT', 'L', 'J', '"open', '$zz', '@',
  'c&', '^', 'l0', 't0', 'EX 0x41,', '/*', '*/', '|', '\t', '\x01', '\xff', 'é', '\x82\xa0', 'c-99'];
const SWITCHES = ['-f', '-t2', '-t-3', '-x', '-v', '-m', '-w', '-c', '--lint', '--lint'];

function note(r) {
  return r.oneOf(['c', 'd', 'e', 'f', 'g', 'a', 'b']) + r.oneOf(['', '', '', '+', '-']) + r.oneOf(LENGTHS);
}

function element(r, macros) {
  switch (r.pick(0, 13)) {
    case 0: return 'r' + r.oneOf(LENGTHS);
    case 1: return note(r) + '&' + note(r);
    case 2: return 'c0e0' + note(r);
    case 3: return note(r) + ',90,' + r.pick(-6, 6);
    case 4: case 5: return r.oneOf(COMMANDS);
    case 6: return macros.length ? '$' + r.oneOf(macros) : note(r);
    case 7: return '[' + note(r) + note(r) + ']' + r.pick(0, 4);
    case 8: return r.next() < 0.3 ? r.oneOf(BROKEN) : note(r);
    default: return note(r);
  }
}

function phrase(r, n, macros) {
  let s = '';
  for (let i = 0; i < n; i++) s += (r.next() < 0.2 ? ' ' : '') + element(r, macros);
  return s;
}

/// { main, files: [{ name, text }], switches } for seed n.
export function randomScore(n) {
  const r = rng(n * 2654435761);
  const files = [];
  let text = '';
  const macros = [];
  if (r.next() < 0.3) text += `#title "t${n}"\n`;
  if (r.next() < 0.25) {
    files.push({ name: 'inc.mml', text: `$m ${phrase(r, 3, [])}\n${r.next() < 0.2 ? 'B ' + phrase(r, 2, []) + '\n' : ''}` });
    text += r.next() < 0.9 ? '#include "inc.mml"\n' : '#include "missing.mml"\n';
    macros.push('m');
  }
  text += `$a ${phrase(r, 2, macros)}\n`;
  macros.push('a');
  const lines = r.pick(1, 10);
  for (let i = 0; i < lines; i++) {
    const letter = r.oneOf(['A', 'B', 'C', 'D', '1A', '2B']);
    text += `${letter} ${phrase(r, r.pick(1, 6), macros)}${r.next() < 0.1 ? ' ; note' : ''}\n`;
  }
  if (r.next() < 0.05) text = text.slice(0, r.pick(0, text.length));
  const switches = [];
  while (r.next() < 0.3) switches.push(r.oneOf(SWITCHES));
  files.unshift({ name: 'score.mml', text });
  return { main: 'score.mml', files, switches };
}
