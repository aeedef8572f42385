/*
 * Turns a run record into a byte string that carries its own check value, reads it back, and
 * converts such bytes to and from URL-safe text. Encode writes the fields through Writer and ends
 * with the CRC; Decode tests size, magic and CRC first, then reads the same fields in the same
 * order through Reader, checking each block's length before touching it and each value's range
 * after. The field order is thus spelled out in both functions, and the size constants and
 * MaxBytes follow from it, so a layout change has to reach all of them.
 */
#include "game/core/RunFile.h"

#include <array>
#include <cmath>
#include <cstring>

#include "game/core/MapInfo.h"

namespace tw {

namespace {

constexpr char Magic[4] = {'T', 'W', 'R', 'N'};
constexpr size_t MaxVersion = 32;
// An event is a 4-byte step and three single bytes; a score mark is a 4-byte time and a 4-byte
// total.
constexpr size_t EventBytes = 7, ScoreBytes = 8;
// One time, then three position and four rotation floats for each bone, four bytes each.
constexpr size_t PoseBytes = 4 + RunRecord::Bones * 7 * 4;
constexpr int32_t MaxScore = 100'000'000;

// Entry i is byte i pushed through eight steps of the bit-reversed CRC-32 polynomial, so Crc32 can
// take a whole byte per lookup. For i = 128, seven plain shifts leave 1 and the eighth step gives
// 0xEDB88320.
constexpr std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto Table = CrcTable();

// Appends numbers low byte first by shifting, so the file is the same whatever the machine's byte
// order: U32(0x01020304) writes 04 03 02 01.
class Writer {
public:
    std::string out;
    void U8(uint32_t v) { out.push_back(static_cast<char>(v & 0xff)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t v;
        // Copies the bit pattern, so a float comes back exactly as it was written.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
};

// Reads what Writer wrote. The reading methods do not check the length themselves: the caller must
// ask Has for the bytes first. It only views the bytes, which must outlive it.
class Reader {
public:
    explicit Reader(std::string_view b) : b(b) {}
    // Subtracting cannot wrap because at never passes the end, while at + n could overflow for a
    // huge n.
    bool Has(size_t n) const { return b.size() - at >= n; }
    uint32_t U8() { return static_cast<unsigned char>(b[at++]); }
    uint32_t U16() {
        // The low byte is read in its own statement, because the two operands of | may be
        // evaluated in either order. U32 does the same.
        uint32_t v = U8();
        return v | (U8() << 8);
    }
    uint32_t U32() {
        uint32_t v = U16();
        return v | (U16() << 16);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::string_view Take(size_t n) {
        std::string_view s = b.substr(at, n);
        at += n;
        return s;
    }
    size_t At() const { return at; }

private:
    std::string_view b;
    size_t at = 0;
};

// Accepts 0 to 8 and 10. The free track, 9, is refused.
bool ValidTrack(uint32_t t) {
    return t < static_cast<uint32_t>(MapInfo::CampaignCount) ||
           t == static_cast<uint32_t>(MapInfo::TutorialIndex);
}

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

// Standard CRC-32: the register starts with all bits set and is inverted at the end, so empty
// input gives 0.
uint32_t RunFile::Crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = Table[(c ^ static_cast<unsigned char>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The terms follow the file order: magic, format, four one-byte fields, version length and text,
// three 32-bit numbers, then the count and full block of events, scores and poses, and the check
// value.
size_t RunFile::MaxBytes() {
    return 4 + 2 + 4 + 1 + MaxVersion + 12 + 4 + RunRecord::MaxEvents * EventBytes + 4 +
           RunRecord::MaxScores * ScoreBytes + 5 + RunRecord::MaxPoses * PoseBytes + 4;
}

std::string RunFile::Encode(const RunRecord& r, bool poses) {
    Writer w;
    w.out.reserve(64 + r.Events.size() * EventBytes + r.Scores.size() * ScoreBytes +
                  (poses ? r.PoseT.size() * PoseBytes : 0));
    w.out.append(Magic, 4);
    w.U16(Format);
    w.U8(poses ? 1 : 0);
    // An unset track of -1 goes out as 255, which Decode refuses.
    w.U8(static_cast<uint32_t>(r.Track));
    w.U8(static_cast<uint32_t>(r.GravityIndex));
    w.U8(static_cast<uint32_t>(r.SlowIndex));
    // Cut to the length Decode accepts; the cut size is also what the length byte must state.
    const std::string version = r.Version.substr(0, MaxVersion);
    w.U8(static_cast<uint32_t>(version.size()));
    w.out += version;
    w.I32(r.Score);
    w.I32(r.FinishStep);
    w.U32(r.Steps);
    w.U32(static_cast<uint32_t>(r.Events.size()));
    for (const RunRecord::Event& e : r.Events) {
        w.U32(e.Step);
        w.U8(e.Control);
        w.U8(e.Presses);
        w.U8(e.Held);
    }
    w.U32(static_cast<uint32_t>(r.Scores.size()));
    for (const RunRecord::ScoreMark& s : r.Scores) {
        w.F32(s.T);
        w.I32(s.Total);
    }
    if (poses) {
        w.U32(static_cast<uint32_t>(r.PoseT.size()));
        w.U8(RunRecord::Bones);
        for (size_t k = 0; k < r.PoseT.size(); ++k) {
            w.F32(r.PoseT[k]);
            for (size_t i = 0; i < RunRecord::Bones; ++i) {
                const Vec3& p = r.PosePos[k * RunRecord::Bones + i];
                w.F32(p.x);
                w.F32(p.y);
                w.F32(p.z);
            }
            for (size_t i = 0; i < RunRecord::Bones; ++i) {
                const Quat& q = r.PoseRot[k * RunRecord::Bones + i];
                w.F32(q.x);
                w.F32(q.y);
                w.F32(q.z);
                w.F32(q.w);
            }
        }
    }
    // The CRC is computed before U32 appends anything, so it covers every byte except itself.
    w.U32(Crc32(w.out));
    // A member is not moved out implicitly on return; without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

bool RunFile::Decode(std::string_view bytes, RunRecord& out, std::string* why) {
    out.Clear();
    if (bytes.size() > MaxBytes()) return Fail(why, "too large for a run");
    if (bytes.size() < 4 + 4 || std::memcmp(bytes.data(), Magic, 4) != 0)
        return Fail(why, "not a run file");
    // The check value first: whatever follows reads only bytes that arrived as written.
    Reader tail(bytes.substr(bytes.size() - 4));
    if (tail.U32() != Crc32(bytes.substr(0, bytes.size() - 4)))
        return Fail(why, "damaged (check value does not match)");
    // The reader's range leaves out the check value, so no field can run into it.
    Reader r(bytes.substr(0, bytes.size() - 4));
    r.Take(4);
    if (!r.Has(2 + 4 + 1)) return Fail(why, "truncated");
    if (r.U16() != Format) return Fail(why, "made by another format of the game");
    const uint32_t flags = r.U8();
    if (flags > 1) return Fail(why, "unknown contents");
    // Filled separately and moved to out at the very end, so a refusal halfway leaves no partial
    // run in out.
    RunRecord rec;
    const uint32_t track = r.U8(), gravity = r.U8(), slow = r.U8();
    if (!ValidTrack(track)) return Fail(why, "no such track");
    if (gravity >= 6 || slow >= 4) return Fail(why, "unknown gravity or slow-motion level");
    rec.Track = static_cast<int>(track);
    rec.GravityIndex = static_cast<int>(gravity);
    rec.SlowIndex = static_cast<int>(slow);
    const uint32_t versionLength = r.U8();
    // The 12 bytes are the score, finish step and step count behind the text, so the reads below
    // need no further check.
    if (versionLength > MaxVersion || !r.Has(versionLength + 12)) return Fail(why, "truncated");
    rec.Version = std::string(r.Take(versionLength));
    // Only visible ASCII without spaces passes. A byte from 0x80 up fails one of the two tests
    // whether char is signed or not.
    for (char c : rec.Version)
        if (c < 0x21 || c > 0x7e) return Fail(why, "bad version text");
    rec.Score = r.I32();
    rec.FinishStep = r.I32();
    rec.Steps = r.U32();
    if (rec.Steps > RunRecord::MaxSteps) return Fail(why, "longer than three minutes");
    if (rec.Score < 0 || rec.Score > MaxScore) return Fail(why, "impossible score");
    // -1 stands for no finish, and a finish equal to Steps is still allowed. Widening to 64 bits
    // keeps the comparison signed.
    if (rec.FinishStep < -1 || rec.FinishStep > static_cast<int64_t>(rec.Steps))
        return Fail(why, "finish outside the run");

    if (!r.Has(4)) return Fail(why, "truncated");
    const uint32_t events = r.U32();
    // The count is capped before it is multiplied or reserved, so a wrong count cannot ask for a
    // huge allocation. Scores and poses follow the same order.
    if (events > RunRecord::MaxEvents) return Fail(why, "too many control events");
    if (!r.Has(size_t{events} * EventBytes)) return Fail(why, "truncated");
    rec.Events.reserve(events);
    for (uint32_t k = 0; k < events; ++k) {
        RunRecord::Event e;
        e.Step = r.U32();
        e.Control = static_cast<uint8_t>(r.U8());
        e.Presses = static_cast<uint8_t>(r.U8());
        e.Held = static_cast<uint8_t>(r.U8());
        // Steps may repeat, since several controls can change in one step, but may not go back:
        // Feed walks the list once, forwards. With Steps at 0, step 0 still passes.
        if (e.Step >= std::max<uint32_t>(rec.Steps, 1) ||
            (!rec.Events.empty() && e.Step < rec.Events.back().Step))
            return Fail(why, "control events out of order or outside the run");
        if (e.Control >= InputState::Count || e.Presses > RunRecord::MaxPressesPerStep ||
            e.Held > 1)
            return Fail(why, "bad control event");
        rec.Events.push_back(e);
    }
    // Game seconds can run a little beyond the steps' count at normal speed (none does: slow
    // motion only shortens them); anything past that is not from this run.
    const float longest = static_cast<float>(rec.Steps) / 60.0f + 1.0f;
    if (!r.Has(4)) return Fail(why, "truncated");
    const uint32_t scores = r.U32();
    if (scores > RunRecord::MaxScores) return Fail(why, "too many score changes");
    if (!r.Has(size_t{scores} * ScoreBytes)) return Fail(why, "truncated");
    rec.Scores.reserve(scores);
    for (uint32_t k = 0; k < scores; ++k) {
        RunRecord::ScoreMark m;
        m.T = r.F32();
        m.Total = r.I32();
        // Times may be equal but not descending, because BankedAt searches them by halving. A run
        // of 600 steps allows times up to 11 seconds.
        if (!std::isfinite(m.T) || m.T < 0 || m.T > longest ||
            (!rec.Scores.empty() && m.T < rec.Scores.back().T) || m.Total < 0 || m.Total > MaxScore)
            return Fail(why, "bad score change");
        rec.Scores.push_back(m);
    }
    if (flags & 1) {
        if (!r.Has(5)) return Fail(why, "truncated");
        const uint32_t poses = r.U32();
        if (poses > RunRecord::MaxPoses) return Fail(why, "too many poses");
        // The bone count fixes the size of each pose, so another count would shift every read
        // after it.
        if (r.U8() != RunRecord::Bones) return Fail(why, "poses of another body");
        if (!r.Has(size_t{poses} * PoseBytes)) return Fail(why, "truncated");
        rec.PoseT.reserve(poses);
        rec.PosePos.reserve(size_t{poses} * RunRecord::Bones);
        rec.PoseRot.reserve(size_t{poses} * RunRecord::Bones);
        for (uint32_t k = 0; k < poses; ++k) {
            const float t = r.F32();
            if (!std::isfinite(t) || t < 0 || t > longest ||
                (!rec.PoseT.empty() && t < rec.PoseT.back()))
                return Fail(why, "poses out of order");
            rec.PoseT.push_back(t);
            for (int i = 0; i < RunRecord::Bones; ++i) {
                Vec3 p;
                p.x = r.F32();
                p.y = r.F32();
                p.z = r.F32();
                // Tracks are a few hundred metres long at most.
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
                    std::fabs(p.x) > 1e4f || std::fabs(p.y) > 1e4f || std::fabs(p.z) > 1e4f)
                    return Fail(why, "bad pose");
                rec.PosePos.push_back(p);
            }
            for (int i = 0; i < RunRecord::Bones; ++i) {
                Quat q;
                q.x = r.F32();
                q.y = r.F32();
                q.z = r.F32();
                q.w = r.F32();
                // The length must be 1 within 0.01: (0, 0, 0, 1) passes, four zeros do not.
                if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                    !std::isfinite(q.w) || std::fabs(glm::length(q) - 1.0f) > 0.01f)
                    return Fail(why, "bad pose");
                rec.PoseRot.push_back(q);
            }
        }
    }
    // All blocks must use up the bytes exactly.
    if (r.Has(1)) return Fail(why, "unexpected bytes after the run");
    out = std::move(rec);
    return true;
}

// Collects bytes in acc and emits the top six unread bits as long as there are six. The byte 0xFF
// gives 63, '_', and its last two bits, filled up with zeros to 48, give 'w'. Older bits shifted
// out of acc have already been written.
std::string RunFile::ToBase64Url(std::string_view bytes) {
    std::string s;
    s.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : bytes) {
        acc = (acc << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            s.push_back(B64[(acc >> bits) & 63]);
        }
    }
    if (bits > 0) s.push_back(B64[(acc << (6 - bits)) & 63]);
    return s;
}

// The reverse of ToBase64Url: "_w" collects 12 bits, gives back 0xFF and leaves four zero bits. On
// false, out keeps its old value.
bool RunFile::FromBase64Url(std::string_view text, std::string& out) {
    std::string s;
    s.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        // strchr would find the terminating zero of B64 for a zero character and yield index 64,
        // so zero is excluded first.
        const char* p = c ? std::strchr(B64, c) : nullptr;
        if (!p) return false;
        acc = (acc << 6) | static_cast<uint32_t>(p - B64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            s.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
    }
    // Leftover bits are padding and must be zero; a single leftover character is no byte.
    if (bits >= 6 || (acc & ((1u << bits) - 1)) != 0) return false;
    out = std::move(s);
    return true;
}

}  // namespace tw
