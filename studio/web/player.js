// Plays the server's rendering of the last good result through Web Audio;
// the analyser lets the page (and its tests) see the level it plays at.
'use strict';
const Player = (() => {
  let ctx = null, analyser = null, source = null, buffer = null, bufferUrl = null;
  let startedAt = 0, offset = 0, playing = false, onEnd = null;

  function context() {
    if (!ctx) {
      ctx = new AudioContext();
      analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      analyser.connect(ctx.destination);
    }
    return ctx;
  }

  async function load(url) {
    if (bufferUrl === url && buffer) return buffer;
    const response = await fetch(url);
    if (!response.ok) throw new Error(await response.text());
    const bytes = await response.arrayBuffer();
    buffer = await context().decodeAudioData(bytes);
    bufferUrl = url;
    return buffer;
  }

  function stop() {
    if (source) {
      source.onended = null;
      source.stop();
      source.disconnect();
    }
    source = null;
    playing = false;
  }

  // Starts `url` at `seconds`; `ended` is called when it plays to its end.
  async function play(url, seconds, ended) {
    const audio = context();
    await audio.resume();
    const data = await load(url);
    stop();
    source = audio.createBufferSource();
    source.buffer = data;
    source.connect(analyser);
    offset = Math.max(0, Math.min(seconds, data.duration));
    startedAt = audio.currentTime;
    source.onended = () => { playing = false; source = null; if (onEnd) onEnd(); };
    onEnd = ended;
    source.start(0, offset);
    playing = true;
  }

  // Where playback is, in seconds from the start of the piece; null when stopped.
  function position() {
    return playing ? offset + (ctx.currentTime - startedAt) : null;
  }

  // The root mean square of what is playing now (0 for silence).
  function level() {
    if (!analyser) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (const s of samples) sum += s * s;
    return Math.sqrt(sum / samples.length);
  }

  // The loaded rendering's loudest sample, read from the decoded buffer.
  function peak() {
    if (!buffer) return 0;
    let max = 0;
    for (let c = 0; c < buffer.numberOfChannels; c++)
      for (const s of buffer.getChannelData(c)) max = Math.max(max, Math.abs(s));
    return max;
  }

  return { play, stop, position, level, peak, isPlaying: () => playing };
})();
