/*
 * Writes channel events in two layers: the raw writers only emit bytes, while the put_ functions
 * first honour mute, skip controller and bend values already sent, and add a zero delta. put_kind
 * picks the writer for a controller kind. All of them share the writer's running status and
 * caches, which must be reset when the channel changes.
 */
#include "midi/event_writer.h"

#include "midi/ctl_kind.h"

namespace kantel {

void reset_writer(EventWriter& w) {
  w.running_status = 0;
  // The value must not be -1 here, because cc_changed would return before it clears the caches.
  cc_changed(w, -1, 0);
  bend_changed(w, -1);
  w.last_rpn = -1;
  w.last_nrpn = -1;
}

// The status byte is written only when the running status differs.
static void status(EventWriter& w, int state) {
  // Only the upper nibble is compared, so a new channel goes unnoticed unless running_status was
  // cleared.
  if (w.running_status != state) {
    mf_putc((state << 4) + w.channel, *w.fp);
    w.running_status = static_cast<int16_t>(state);
  }
}

void poly_press(EventWriter& w, int key, int value) {
  channel_message(w, 10, key, value);
}

void program_change(EventWriter& w, int program, bool always_status) {
  if (always_status) w.running_status = 0;
  status(w, 12);
  mf_putc(program, *w.fp);
}

void put_cc(EventWriter& w, int controller, int value) {
  // Mute is tested first, so a silenced value does not enter the cache as if it had been sent.
  if (w.mute || !cc_changed(w, controller, value)) return;
  cc_raw(w, controller, value);
  put_delta(w, *w.fp, 0);
}

void put_bend(EventWriter& w, int value) {
  if (w.mute || !bend_changed(w, value)) return;
  bend_raw(w, value);
  put_delta(w, *w.fp, 0);
}

void put_press(EventWriter& w, int value) {
  if (w.mute) return;
  press_raw(w, value);
  put_delta(w, *w.fp, 0);
}

// The parameter number that the selecting controllers carry: built from the
// bytes actually sent, so that values above 255 cannot alias another number
// or the "none" mark.
static int32_t parameter_number(int msb, int lsb) {
  return (msb & 0xFF) * 256 + (lsb & 0xFF);
}

void put_rpn(EventWriter& w, int msb, int lsb, int data) {
  if (w.mute) return;
  int32_t number = parameter_number(msb, lsb);
  if (number != w.last_rpn) {
    cc_raw(w, 101, msb);
    put_delta(w, *w.fp, 0);
    cc_raw(w, 100, lsb);
    put_delta(w, *w.fp, 0);
    w.last_rpn = number;
  }
  // RPN and NRPN share data entry controller 6, so selecting one ends the other's selection; a
  // stale number would send later data to the wrong parameter.
  w.last_nrpn = -1;
  cc_raw(w, 6, data);
  put_delta(w, *w.fp, 0);
}

void nrpn_raw(EventWriter& w, int msb, int lsb, int data) {
  int32_t number = parameter_number(msb, lsb);
  if (number != w.last_nrpn) {
    cc_raw(w, 99, msb);
    put_delta(w, *w.fp, 0);
    cc_raw(w, 98, lsb);
    put_delta(w, *w.fp, 0);
    w.last_nrpn = number;
  }
  w.last_rpn = -1;
  // No delta follows this last message: put_nrpn adds it, and other callers must write their own.
  cc_raw(w, 6, data);
}

void put_nrpn(EventWriter& w, int msb, int lsb, int data) {
  if (w.mute) return;
  nrpn_raw(w, msb, lsb, data);
  put_delta(w, *w.fp, 0);
}

void put_kind(EventWriter& w, int kind, int value) {
  switch (kind) {
    case kind_expression:
    case kind_pan:
    case kind_volume:
    case kind_modulation:
      put_cc(w, kind_number[kind], value);
      break;
    case kind_bend:
      put_bend(w, value);
      break;
    case kind_cutoff:
    case kind_resonance:
      put_nrpn(w, 1, kind_number[kind], value);
      break;
    case kind_pressure:
      put_press(w, value);
      break;
    default:
      // Tempo has no channel message, so it joins the conductor list at the track's current step,
      // whatever the mute.
      cond_append(*w.cond, cond_tempo_offset, static_cast<int16_t>(value), w.cur_step);
      break;
  }
}

}  // namespace kantel
