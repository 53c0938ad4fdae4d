// Exclusive messages "EX" and raw bytes "EE": numbers and strings, with
// checksum blocks, seven-bit and nibble encoding blocks and bit packing.
#include <string>
#include <vector>

#include "commands/args.h"
#include "commands/texts.h"

namespace kantel {

constexpr size_t kExclusiveMax = 1024;  // entries of one message

// What the message of a wrong exclusive says was expected.
constexpr const char* kTooLong = "at most 1024 bytes in one message";
constexpr const char* kWidthForm = "a width is B1_ to B8_, inside {T or {N";

enum EncodingMode : int16_t { enc_seven_bit = 1, enc_nibbles = 2 };

// The message under construction.
struct Exclusive {
  std::vector<uint8_t> sx_data;  // the bytes so far, at most kExclusiveMax
  int16_t sx_width = 8;          // bits of the next number (a "B" w "_" prefix)
  int16_t sx_pending = 0;        // bits waiting at the top of sx_acc, 0..7
  uint16_t sx_acc = 0;           // accumulator of packed bits
  int16_t sx_sum_start = -1;     // where the open checksum block began; -1 none
  int16_t sx_enc_start = -1;     // where the open encoding block began; -1 none
  int16_t sx_enc_mode = 0;       // an EncodingMode
};

static void append(TrackCompiler& ctx, Exclusive& sx, int value) {
  if (sx.sx_data.size() >= kExclusiveMax) diag(ctx, err_exclusive_wrong, kTooLong);
  sx.sx_data.push_back(static_cast<uint8_t>(value));
}

static int16_t count(const Exclusive& sx) {
  return static_cast<int16_t>(sx.sx_data.size());
}

// A number of sx_width bits, most significant bit first, after the waiting
// bits; each full byte becomes an entry.
static void pack_bits(TrackCompiler& ctx, Exclusive& sx, int16_t value) {
  int width = sx.sx_width;
  if (value < -(1 << (width - 1)) || value > (1 << width) - 1)
    diag(ctx, err_exclusive_wrong,
         "a number from " + std::to_string(-(1 << (width - 1))) + " to " +
             std::to_string((1 << width) - 1) + " in " + std::to_string(width) + " bits");
  unsigned bits = static_cast<unsigned>(value) & ((1u << width) - 1);
  sx.sx_acc = static_cast<uint16_t>(sx.sx_acc | bits << (16 - sx.sx_pending - width));
  sx.sx_pending = static_cast<int16_t>(sx.sx_pending + width);
  if (sx.sx_pending >= 8) {
    append(ctx, sx, sx.sx_acc >> 8);
    sx.sx_acc = static_cast<uint16_t>(sx.sx_acc << 8);
    sx.sx_pending = static_cast<int16_t>(sx.sx_pending - 8);
  }
}

static void store_number(TrackCompiler& ctx, Exclusive& sx, int16_t value) {
  if (sx.sx_width == 8 && sx.sx_pending == 0)
    append(ctx, sx, value);  // its low 8 bits
  else
    pack_bits(ctx, sx, value);
  sx.sx_width = 8;  // a width applies to one number only
}

// Waiting bits, filled up with zero bits, become an entry.
static void flush_bits(TrackCompiler& ctx, Exclusive& sx) {
  if (sx.sx_pending == 0) return;
  append(ctx, sx, sx.sx_acc >> 8);
  sx.sx_acc = 0;
  sx.sx_pending = 0;
}

// Groups of seven bytes, each preceded by a byte of their top bits (bit k
// for the k-th byte), the bytes themselves with the top bit cleared.
static void encode_seven_bit(TrackCompiler& ctx, Exclusive& sx, const std::vector<uint8_t>& block) {
  for (size_t group = 0; group < block.size(); group += 7) {
    size_t n = std::min<size_t>(7, block.size() - group);
    int tops = 0;
    for (size_t k = 0; k < n; ++k)
      if (block[group + k] & 0x80) tops |= 1 << k;
    append(ctx, sx, tops);
    for (size_t k = 0; k < n; ++k)
      append(ctx, sx, block[group + k] & 0x7F);
  }
}

static void encode_block(TrackCompiler& ctx, Exclusive& sx) {
  std::vector<uint8_t> block(sx.sx_data.begin() + sx.sx_enc_start, sx.sx_data.end());
  sx.sx_data.resize(sx.sx_enc_start);
  if (sx.sx_enc_mode == enc_seven_bit) {
    encode_seven_bit(ctx, sx, block);
  } else {
    for (uint8_t v : block) {  // high nibble first
      append(ctx, sx, v >> 4);
      append(ctx, sx, v & 0x0F);
    }
  }
  sx.sx_enc_start = -1;
}

// The entry that makes the block sum to 0 modulo 128.
static void append_checksum(TrackCompiler& ctx, Exclusive& sx) {
  int sum = 0;
  for (size_t i = sx.sx_sum_start; i < sx.sx_data.size(); ++i)
    sum += sx.sx_data[i];
  append(ctx, sx, (128 - sum % 128) % 128);
  sx.sx_sum_start = -1;
}

// "}": an encoding block closes before the checksum block around it; a "}"
// with no block open is ignored.
static void close_block(TrackCompiler& ctx, Exclusive& sx) {
  flush_bits(ctx, sx);
  if (sx.sx_enc_start != -1)
    encode_block(ctx, sx);
  else if (sx.sx_sum_start != -1)
    append_checksum(ctx, sx);
}

// After "{": "T" or "N" opens an encoding block, anything else a checksum
// block. A block of a kind already open would lose the outer one's bytes or
// checksum, so it is refused.
static void open_block(TrackCompiler& ctx, Exclusive& sx) {
  int c = peek_char(ctx.reader);
  if (c == 'T' || c == 't' || c == 'N' || c == 'n') {
    if (sx.sx_enc_start != -1) diag(ctx, err_exclusive_wrong, "one encoding block at a time");
    skip_char(ctx.reader);
    sx.sx_enc_start = count(sx);
    sx.sx_enc_mode = c == 'T' || c == 't' ? enc_seven_bit : enc_nibbles;
    return;
  }
  if (sx.sx_sum_start != -1) diag(ctx, err_exclusive_wrong, "one checksum block at a time");
  if (sx.sx_enc_start != -1 && count(sx) > sx.sx_enc_start)
    diag(ctx, err_exclusive_wrong, "a checksum block in an encoding block begins it");
  sx.sx_sum_start = count(sx);
}

// "B" w "_": the width in bits of the next number, only in an encoding block.
static void read_width(TrackCompiler& ctx, Exclusive& sx) {
  if (sx.sx_enc_start == -1) diag(ctx, err_exclusive_wrong, kWidthForm);
  skip_char(ctx.reader);
  int digit = get_char(ctx.reader);
  if (digit < '1' || digit > '8') diag(ctx, err_exclusive_wrong, kWidthForm);
  if (get_char(ctx.reader) != '_') diag(ctx, err_exclusive_wrong, kWidthForm);
  sx.sx_width = static_cast<int16_t>(digit - '0');
}

// A number; a sign is allowed only in an encoding block. `expected` says
// what may stand here when no number does.
static void read_value(TrackCompiler& ctx, Exclusive& sx, const char* expected) {
  int16_t form;
  int16_t value = read_given(ctx.numbers(), form, err_exclusive_wrong, expected);
  if (form != form_plain && sx.sx_enc_start == -1)
    diag(ctx, err_exclusive_wrong, "a number without a sign, outside {T and {N");
  store_number(ctx, sx, value);
}

static void read_string_item(TrackCompiler& ctx, Exclusive& sx) {
  std::string sx_string;
  if (read_string(ctx.reader, sx_string, kExclusiveMax) == kExclusiveMax)
    diag(ctx, err_exclusive_wrong, kTooLong);
  for (char c : sx_string)
    append(ctx, sx, static_cast<uint8_t>(c));
}

static void write_message(TrackCompiler& ctx, Exclusive& sx, bool with_header) {
  if (sx.sx_sum_start != -1 || sx.sx_enc_start != -1)
    diag(ctx, err_exclusive_wrong, "a '}' for each '{'");
  flush_bits(ctx, sx);
  MFile& f = *ctx.writer.fp;
  if (with_header) {
    mf_putc(0xF0, f);
    write_vlq(f, static_cast<uint32_t>(sx.sx_data.size()));
  }
  for (uint8_t b : sx.sx_data)
    mf_putc(b, f);
  forget_status(ctx.writer);
  put_delta(ctx.writer, f, 0);
}

void cmd_exclusive(TrackCompiler& ctx, bool with_header) {
  Exclusive sx;
  sx.sx_data.reserve(kExclusiveMax);
  read_value(ctx, sx, "a number first");  // the first item is always a number
  for (;;) {
    if (skip_if(ctx.reader, '}')) close_block(ctx, sx);
    if (!skip_if(ctx.reader, ',')) break;
    if (skip_if(ctx.reader, '{')) open_block(ctx, sx);
    int c = peek_char(ctx.reader);
    if (c == '"') {
      read_string_item(ctx, sx);
      continue;
    }
    if (c == 'B' || c == 'b') read_width(ctx, sx);
    read_value(ctx, sx, "a number, a string or a block after ','");
  }
  write_message(ctx, sx, with_header);
}

}  // namespace kantel
