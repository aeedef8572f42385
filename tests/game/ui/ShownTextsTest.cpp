// The texts a Russian player reads, on every screen and in every score message of the track
// scripts, byte for byte as the committed listing holds them.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/File.h"
#include "game/core/MapInfo.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScreenTour.h"
#include "tests/support/TreeDigest.h"

namespace tw {
namespace {

const std::string ListingPath = std::string(TW_SOURCE_DIR) + "/tests/game/ui/shown-texts-ru.txt";

TEST(ShownTexts, RussianReadsAsTheListing) {
    std::string now;
    {
        GameSession s(1280, 720);
        now = ScreenTour(s);
    }
    for (int track = 0; track < MapInfo::CampaignCount; ++track) {
        now += "## messages of track " + std::to_string(track) + "\n";
        now += ScriptMessages(track);
    }
    std::string listing;
    ASSERT_TRUE(ReadFile(ListingPath, listing)) << ListingPath;
    if (now != listing) {
        // What this build shows, beside the listing, to compare as a whole.
        const std::string mine = std::string(TW_BINARY_DIR) + "/shown-texts-ru.txt";
        std::ofstream(mine) << now;
        ADD_FAILURE() << "the texts differ from " << ListingPath << " (this build's: " << mine
                      << ")\n"
                      << FirstDifference(listing, now);
    }
}

}  // namespace
}  // namespace tw
