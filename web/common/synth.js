// Sound in the browser: a General MIDI synthesizer running in an audio
// worklet plays a Standard MIDI File as it is (program changes, controllers,
// pitch bend, drums on channel 10) from a SoundFont the page serves or the
// user picks. An analyser between it and the speakers lets the page (and its
// tests) see the level it plays at. Shared by the static page and the studio.
import { Sequencer, WorkletSynthesizer } from 'spessasynth_lib';

/// `processorUrl`: the worklet's script, served beside the page.
export function createSynth({ processorUrl }) {
  let ctx = null, synth = null, analyser = null, sequencer = null;
  let soundFont = null;  // the name of the SoundFont loaded
  let playing = false, ended = null;
  // The start a playback asked for, until the sequencer's clock has taken it
  // (it reads from the top of the piece a moment before), and how long that
  // is waited for at most.
  let seeking = null, seekingUntil = 0;

  async function context() {
    if (ctx) return ctx;
    ctx = new AudioContext();
    await ctx.audioWorklet.addModule(processorUrl);
    synth = new WorkletSynthesizer(ctx);
    analyser = ctx.createAnalyser();
    analyser.fftSize = 2048;
    synth.connect(analyser);
    analyser.connect(ctx.destination);
    sequencer = new Sequencer(synth, { skipToFirstNoteOn: false });
    sequencer.loopCount = 0;
    sequencer.eventHandler.addEvent('songEnded', 'kantel', () => finish());
    sequencer.eventHandler.addEvent('timeChange', 'kantel', () => { seeking = null; });
    return ctx;
  }

  function finish() {
    if (!playing) return;
    playing = false;
    const done = ended;
    ended = null;
    if (done) done();
  }

  /// Loads a SoundFont (its bytes); `name` says which one it is.
  async function loadSoundFont(bytes, name) {
    await context();
    if (soundFont) await synth.soundBankManager.deleteSoundBank('main');
    await synth.soundBankManager.addSoundBank(bytes, 'main');
    await synth.isReady;
    soundFont = name;
  }

  /// Plays the file's bytes from `seconds`; `onEnd` runs when it plays to its end.
  async function play(midi, seconds, onEnd) {
    const audio = await context();
    await audio.resume();
    stop();
    const copy = midi.slice().buffer;
    sequencer.loadNewSongList([{ binary: copy, fileName: 'score.mid' }]);
    seeking = Math.max(0, seconds);
    seekingUntil = performance.now() + 1000;
    sequencer.currentTime = seeking;
    sequencer.play();
    playing = true;
    ended = onEnd;
  }

  function stop() {
    if (!sequencer) return;
    ended = null;
    playing = false;
    sequencer.pause();
    synth.stopAll(true);
  }

  /// Where playback is, in seconds from the start of the piece; null when stopped.
  function position() {
    if (!playing) return null;
    if (seeking !== null && performance.now() < seekingUntil) return seeking;
    return sequencer.currentHighResolutionTime;
  }

  /// The root mean square of what is sounding now (0 for silence).
  function level() {
    if (!analyser) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (const s of samples) sum += s * s;
    return Math.sqrt(sum / samples.length);
  }

  return { loadSoundFont, play, stop, position, level, isPlaying: () => playing,
           soundFont: () => soundFont };
}
