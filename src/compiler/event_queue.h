// Operations on the note-off queue, the hold table and the tied note ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/context.h"

namespace kantel {

void queue_add(Context& ctx, int kind, int16_t value, int16_t time);
/// Index of the entry due first; among equal times the one added first.
/// The queue must not be empty.
size_t earliest(const Context& ctx);
/// Writes entry i at its time and removes it. `carried` may be null.
void process_entry(Context& ctx, size_t i, int32_t* carried, int32_t& remaining);
/// Writes every controller step due now, before a note-on.
void apply_due(Context& ctx);
void hold_add(Context& ctx, int16_t key, int16_t vel, int16_t time);
void tied_add(Context& ctx, int16_t key, int16_t vel);
void hold_to_queue(Context& ctx);
void note_end(Context& ctx, int key, int vel);
bool queue_has_kind(const Context& ctx, int kind);
/// Ends every held note now and empties the hold table.
void release_held(Context& ctx);
/// Ends every queued note now and drops those entries; steps stay queued.
void release_queued(Context& ctx);
/// Ends every tied note now and empties the list (end of a track).
void release_tied(Context& ctx);

}  // namespace kantel
