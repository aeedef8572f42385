/*
 * Turns the argument list into an Options value, or into one line of error text for the user.
 * ParseOptions walks the arguments once from left to right and hands numbers and sizes to the
 * small parsers above it, which check the whole string and report success as a bool. The first bad
 * argument ends the walk. Rules that tie two options together are checked only after the walk, so
 * the order on the command line does not matter. Nothing here opens a file or starts the game.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tw {

namespace {

// Succeeds only when strtol used up the whole string: "12x" leaves end at 'x' and is refused.
// Leading blanks and a sign still pass, so callers that mind must check for them first. On failure
// out keeps its old value.
bool ParseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    // strtol reports overflow through errno but never clears it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan" as numbers; the finite check keeps them out.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Arguments are echoed in the one-line error: control characters would break the line or
// drive the terminal.
std::string Printable(const std::string& s) {
    std::string out = s;
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would
    // compare as negative and turn into '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// "WxH": digits only, both sides 1..16384.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    // ParseLong alone would let "+5x 7" through. A second x fails here too, since only the one at
    // index x is skipped: "1x2x3" is refused.
    for (size_t i = 0; i < s.size(); ++i)
        if (i != x && (s[i] < '0' || s[i] > '9')) return false;
    long a = 0, b = 0;
    if (!ParseLong(s.substr(0, x), a) || !ParseLong(s.substr(x + 1), b)) return false;
    // The range is checked while the values are still long, so the casts below cannot cut them. w
    // and h are written only once both sides are good.
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

// Nothing ties this text to the parser: ranges, defaults and option names must be changed here and
// in ParseOptions or Options together.
std::string Usage() {
    return "Usage: tumblewick [options]\n"
           "\n"
           "  --help              show this text and exit\n"
           "  --headless          no window and no audio device\n"
           "  --frames N          stop after N frames (60 per second of real time)\n"
           "  --fixed-dt S        run frames back to back, each S seconds (0 < S <= 1)\n"
           "  --data-dir DIR      where preferences and caches are kept\n"
           "  --size WxH          window or offscreen image size (default 1280x720)\n"
           "  --screenshot FILE   write the last frame to a PNG file (rendered offscreen\n"
           "                      when headless)\n"
           "  --stats             print one JSON line of frame statistics at the end\n"
           "  --map I             start on track I (0-8 campaign, 9 free mode, 10 tutorial)\n"
           "  --quality Q         drawing quality for this run: auto (follows the frame\n"
           "                      time), high or low; default: the player's setting\n"
           "  --demo              show the menu's demo track\n"
           "  --script FILE       play an input script on the track of --map (lines 'T press|\n"
           "                      hold|release C', T seconds of game time, C one of tuck, arch,\n"
           "                      straight, twist, grab, reset; '#' starts a comment)\n"
           "  --report FILE       write the run's outcome as one JSON object at the end\n"
           "  --replay-gif FILE   after the run on --map, save the replay's last six seconds\n"
           "                      as an animated GIF (480x270, 25 per second)\n"
           "  --share-run FILE    after the run on --map, write it as the results' share\n"
           "                      button sends it (a .twrun file; the run must finish)\n"
           "  --ghost FILE        race a sent run (a .twrun file) on its track: its controls\n"
           "                      are played again to check it and to show its ghost\n"
           "  --ghost-link TEXT   the same for a run as a link carries it (base64url)\n"
           "  --server-url URL    remote configuration server (https only)\n"
           "  --ca-file FILE      extra certificate authority for that server\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Returns a copy of r with the error set. Options read before the bad one stay filled in, so a
    // caller has to look at error before using them.
    auto fail = [&](const std::string& msg) {
        r.error = "tumblewick: " + Printable(msg) + " (see --help)";
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read it again as an
        // option. It is taken whatever it looks like: "--screenshot --stats" names a file
        // "--stats".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // The walk goes on, so a bad argument after --help still gives an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return fail("--frames needs a number");
            // 0 is refused because Options uses it for a run without a frame limit.
            if (!ParseLong(v, o.frames) || o.frames <= 0)
                return fail("--frames needs a positive whole number, not '" + v + "'");
        } else if (a == "--fixed-dt") {
            if (!value(v)) return fail("--fixed-dt needs a number of seconds");
            // Read only after ParseDouble has set it, as the || below stops at the first failure.
            // 1e-50 is a positive double but becomes 0 as a float, so it is refused.
            double d;
            // Frames are fed as floats: a value that rounds to 0 would pass no time.
            if (!ParseDouble(v, d) || !(static_cast<float>(d) > 0) || d > 1)
                return fail("--fixed-dt needs seconds between 0 and 1, not '" + v + "'");
            o.fixedDt = d;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs WIDTHxHEIGHT");
            if (!ParseSize(v, o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT (1 to 16384 each), not '" + v + "'");
        } else if (a == "--screenshot") {
            // An empty name is refused because an empty string in Options means the option was not
            // given, and the request would be dropped silently.
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--map") {
            long m = 0;
            if (!value(v)) return fail("--map needs a track number");
            if (!ParseLong(v, m) || m < 0 || m > 10)
                return fail("--map needs a track number from 0 to 10, not '" + v + "'");
            // Held as an optional, so track 0 differs from no track chosen.
            o.map = static_cast<int>(m);
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file name");
            o.script = v;
        } else if (a == "--report") {
            if (!value(v) || v.empty()) return fail("--report needs a file name");
            o.report = v;
        } else if (a == "--ghost") {
            if (!value(v) || v.empty()) return fail("--ghost needs a run file");
            o.ghost = v;
        } else if (a == "--ghost-link") {
            if (!value(v) || v.empty()) return fail("--ghost-link needs the run's text");
            o.ghostLink = v;
        } else if (a == "--replay-gif") {
            if (!value(v) || v.empty()) return fail("--replay-gif needs a file name");
            o.replayGif = v;
        } else if (a == "--share-run") {
            if (!value(v) || v.empty()) return fail("--share-run needs a file name");
            o.shareRun = v;
        } else if (a == "--quality") {
            // "auto" is not the same as leaving the option out: it overrides the player's setting
            // for this run, while an unset quality keeps it.
            if (!value(v)) return fail("--quality needs auto, high or low");
            if (v == "auto")
                o.quality = QualityOption::Auto;
            else if (v == "high")
                o.quality = QualityOption::High;
            else if (v == "low")
                o.quality = QualityOption::Low;
            else
                return fail("--quality needs auto, high or low, not '" + v + "'");
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--server-url") {
            if (!value(v)) return fail("--server-url needs an https address");
            if (v.rfind("https://", 0) != 0 || v.size() <= 8)
                return fail("--server-url accepts only https addresses, not '" + v + "'");
            o.serverUrl = v;
        } else if (a == "--ca-file") {
            if (!value(v) || v.empty()) return fail("--ca-file needs a certificate file");
            o.caFile = v;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Tests whether a track was given, not its number, so --map 0 is enough.
    if (!o.script.empty() && !o.map) return fail("--script needs --map to choose the track");
    if (!o.replayGif.empty() && !o.map) return fail("--replay-gif needs --map to choose the track");
    if (!o.shareRun.empty() && !o.map) return fail("--share-run needs --map to choose the track");
    // OpenRun would take the file and ignore the link if both were set. Neither needs --map,
    // because the run carries its own track.
    if (!o.ghost.empty() && !o.ghostLink.empty())
        return fail("--ghost and --ghost-link exclude each other");
    return r;
}

}  // namespace tw
