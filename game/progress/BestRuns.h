#pragma once
// The best run of each track, kept beside the preferences as "best_run_<track>.twrun" (the
// run file with its poses), written whole and atomically. A file that does not read back as
// a run of its track is said in one line ("[Ghost] ...") and removed; nothing else is touched.
#include <iostream>
#include <string>

#include "game/core/RunRecord.h"

namespace tw {

class BestRuns {
public:
    /// Where the "[Ghost] ..." lines go; null silences them.
    static inline std::ostream* LogStream = &std::cerr;

    static std::string PathFor(int track);
    /// Writes r (a finished run of r.Track) as that track's best; false with a reason.
    static bool Save(const RunRecord& r, std::string* error = nullptr);
    /// Reads the track's best into out; false when there is none or it was dropped.
    static bool Load(int track, RunRecord& out);
};

}  // namespace tw
