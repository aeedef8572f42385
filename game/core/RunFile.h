#pragma once
// The file form of a run record: little-endian binary, checked whole by a CRC-32 at its end.
//
//   "TWRN" u16 format  u8 flags(1: poses)  u8 track  u8 gravity  u8 slow
//   u8 n + n bytes version   i32 score  i32 finish step  u32 steps
//   u32 n + n × (u32 step, u8 control, u8 presses, u8 held)        controls
//   u32 n + n × (f32 t, i32 total)                                  banked score
//   [poses] u32 n + u8 bones + n × (f32 t, bones × 3 f32 position, bones × 4 f32 x y z w)
//   u32 CRC-32 of every byte before it
//
// A sent run carries no poses (a few kilobytes): the receiver rebuilds them by playing the
// controls again. Decode refuses anything Encode would not write, with a short reason.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/core/RunRecord.h"

namespace tw {

class RunFile {
public:
    static constexpr uint16_t Format = 1;
    /// The largest file a whole record can make.
    static size_t MaxBytes();

    /// The file bytes of r; with poses or without.
    static std::string Encode(const RunRecord& r, bool poses);
    /// Reads file bytes into out (cleared first); false with a reason (out then holds nothing
    /// of the file).
    static bool Decode(std::string_view bytes, RunRecord& out, std::string* why = nullptr);

    /// URL-safe base64 without padding, and back (false on any other character).
    static std::string ToBase64Url(std::string_view bytes);
    static bool FromBase64Url(std::string_view text, std::string& out);

    static uint32_t Crc32(std::string_view bytes);
};

}  // namespace tw
