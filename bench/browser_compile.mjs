// Times the compilation of a score by the page's WebAssembly build in the
// system's headless Chromium, as the page compiles it (in memory, the files
// handed in and the results read out), and prints the median in seconds.
//
//   node bench/browser_compile.mjs SITE CHROMIUM SCORE.mml [RUNS [WARMUP]]
//
// The warm-up runs are at least ten: the browser compiles the module's hot
// functions again, optimised, only once they have run a while.
//
// SITE holds wasm/kantel.mjs and the module beside it (kantel-core.mjs and
// kantel-core.wasm), as the site web/build.sh assembles (web/dist/) does.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from '../web/node_modules/playwright-core/index.mjs';
import { serve } from '../web/tests/serve.mjs';

const [site, executablePath, score, runs = '10', warmup = '3'] = process.argv.slice(2);
const server = await serve(path.resolve(site));
const args = ['--disable-background-networking', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath, args });
try {
  const page = await browser.newPage();
  await page.goto(server.url + 'wasm/kantel.mjs');
  const times = await page.evaluate(async ({ name, text, runs, warmup }) => {
    const { loadKantel } = await import('/wasm/kantel.mjs');
    const kantel = await loadKantel({ from: location.origin + '/' });
    const files = [{ name, text }];
    const times = [];
    for (let i = 0; i < warmup + runs; i++) {
      const t0 = performance.now();
      const r = kantel.compile(name, files, {});
      const t = performance.now() - t0;
      if (r.status !== 0) throw new Error(r.console);
      if (i >= warmup) times.push(t / 1000);
    }
    return times;
  }, { name: path.basename(score), text: fs.readFileSync(score, 'latin1'), runs: Number(runs), warmup: Math.max(10, Number(warmup)) });
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)]);
} finally {
  await browser.close();
  server.close();
}
