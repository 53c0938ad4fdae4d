// Plays a rendering the server makes piece by piece: the first short piece
// sounds at once while the next ones are fetched, each scheduled to start
// where the last ends. Pause suspends the audio clock; the analyser lets the
// page (and its tests) see the level it plays at.
const AHEAD = 2.5;  // seconds of sound kept scheduled ahead

export function createPlayer() {
  let ctx = null, analyser = null, run = null, paused = false;

  function context() {
    if (!ctx) {
      ctx = new AudioContext();
      analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      analyser.connect(ctx.destination);
    }
    return ctx;
  }

  // One playback: `query` names what the server renders; `fromSeconds` is
  // the piece's time where it starts, `speed` how fast it runs.
  async function start({ query, fromSeconds, speed, onEnd, onBusy, onError }) {
    const audio = context();
    stop();
    paused = false;
    const id = Math.random().toString(36).slice(2);
    const me = { id, sources: [], t0: null, at: 0, fromSeconds, speed, ended: false };
    run = me;
    onBusy(true);
    await audio.resume();
    try {
      for (let chunk = 0; run === me; chunk++) {
        while (run === me && me.t0 !== null && me.at - audio.currentTime > AHEAD)
          await new Promise((r) => setTimeout(r, 100));
        if (run !== me) return;
        const response = await fetch(`/api/audio?id=${id}&chunk=${chunk}${chunk ? '' : '&' + query}`);
        if (run !== me) return;
        if (!response.ok) throw new Error(await response.text());
        const last = response.headers.get('X-Last') === '1';
        const buffer = await audio.decodeAudioData(await response.arrayBuffer());
        if (run !== me) return;
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(analyser);
        if (me.t0 === null) { me.t0 = audio.currentTime + 0.02; me.at = me.t0; onBusy(false); }
        if (me.at < audio.currentTime) { onBusy(true); me.t0 += audio.currentTime + 0.02 - me.at; me.at = audio.currentTime + 0.02; }
        else onBusy(false);
        source.start(me.at);
        me.at += buffer.duration;
        me.sources.push(source);
        if (me.sources.length > 8) me.sources.shift();
        if (last) {
          source.onended = () => { if (run === me) { run = null; onEnd(); } };
          return;
        }
      }
    } catch (e) {
      if (run === me) { run = null; onBusy(false); onError(e); }
    }
  }

  function stop() {
    if (run) for (const s of run.sources) { s.onended = null; try { s.stop(); } catch (e) { /* not started */ } }
    run = null;
    if (paused && ctx) ctx.resume();
    paused = false;
  }

  function pause() {
    if (!run || paused) return;
    paused = true;
    ctx.suspend();
  }

  function resume() {
    if (!paused) return;
    paused = false;
    ctx.resume();
  }

  /// A short tone at a key's pitch, for the keyboard strip and a clicked note.
  function tone(key, velocity = 100) {
    const audio = context();
    audio.resume();
    const osc = audio.createOscillator(), gain = audio.createGain();
    osc.type = 'triangle';
    osc.frequency.value = 440 * 2 ** ((key - 69) / 12);
    const t = audio.currentTime, peak = 0.3 * (velocity / 127);
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(peak, t + 0.01);
    gain.gain.exponentialRampToValueAtTime(0.001, t + 0.5);
    osc.connect(gain);
    gain.connect(analyser);
    osc.start(t);
    osc.stop(t + 0.55);
  }

  /// Where playback is, in seconds of the piece; null when stopped.
  function position() {
    if (!run) return null;
    if (run.t0 === null) return run.fromSeconds;
    return run.fromSeconds + Math.max(0, ctx.currentTime - run.t0) * run.speed;
  }

  /// The root mean square of what is playing now (0 for silence).
  function level() {
    if (!analyser) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (const s of samples) sum += s * s;
    return Math.sqrt(sum / samples.length);
  }

  return { start, stop, pause, resume, position, level, tone, isPlaying: () => run !== null, isPaused: () => paused };
}
