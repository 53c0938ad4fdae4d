/*
 * Frames the chunks of a MIDI file around events that other code writes. The calls go begin_smf
 * once, then begin_track, the events and end_track for each track, with len_pos carried from one
 * to the other. begin_conductor comes right after begin_track and leaves no delta behind its last
 * event, so one must be written next.
 */
#include "midi/chunks.h"

namespace kantel {

static void put_be32(MFile& f, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    mf_putc((v >> shift) & 0xFF, f);
}

int32_t begin_smf(MFile& f, int format, int16_t timebase) {
  // 1. "MThd" and the header length 6.
  write_str(f, "MThd");
  put_be32(f, 6);
  // 2. The format, then the track count 00 01 whose second byte is patched later.
  mf_putc(0, f);
  mf_putc(format, f);
  mf_putc(0, f);
  int32_t ntracks_pos = mf_pos(f);
  mf_putc(1, f);
  // 3. The division: steps per quarter note.
  mf_putc((static_cast<uint16_t>(timebase) >> 8) & 0xFF, f);
  mf_putc(timebase & 0xFF, f);
  return ntracks_pos;
}

void begin_track(EventWriter& w, MFile& f, int32_t& len_pos) {
  write_str(f, "MTrk");
  mf_tell(f, len_pos);
  mf_seek(f, 4, 1);
  // The writer must know this first delta as the pending one, or withdraw_delta would go back to a
  // stale offset.
  w.last_delta_pos = mf_pos(f);
  w.last_delta = 0;
  mf_putc(0, f);
}

void end_track(MFile& f, const int32_t& len_pos) {
  mf_putc(0xFF, f);
  mf_putc(0x2F, f);
  mf_putc(0x00, f);
  int32_t end_pos = mf_pos(f);
  mf_setpos(f, len_pos);
  // The length counts neither itself nor "MTrk": with len_pos 18 and an empty track (00 FF 2F 00)
  // ending at 26, it is 26 - 18 - 4 = 4.
  put_be32(f, static_cast<uint32_t>(end_pos - len_pos - 4));
  mf_setpos(f, end_pos);
}

static void write_text_event(MFile& out, int type, const std::optional<std::string>& text) {
  mf_putc(0xFF, out);
  mf_putc(type, out);
  const std::string empty;
  const std::string& t = text ? *text : empty;
  write_vlq(out, static_cast<uint32_t>(t.size()));
  write_str(out, t);
}

void begin_conductor(MFile& out, const std::optional<std::string>& title,
                     const std::optional<std::string>& copyright, const TextEventTags& tags) {
  if (tags.sink) tags.sink->tag(static_cast<uint32_t>(mf_pos(out)), tags.title);
  write_text_event(out, 0x03, title);
  mf_putc(0, out);
  if (tags.sink) tags.sink->tag(static_cast<uint32_t>(mf_pos(out)), tags.copyright);
  write_text_event(out, 0x02, copyright);
}

}  // namespace kantel
