#pragma once
// Every text the game shows, by key and language. Russian is the game's own language and the
// default; a text of the remote document is shown as it was sent and never passes through here.
//
// Adding a text: a key below (in its group), and one line in the table of Texts.cpp with the
// text in every language. A key without its line, or a line without a language, fails the
// texts' test.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class Lang : int { Ru = 0, En = 1 };
inline constexpr int LangCount = 2;

enum class Tx : int {
    // menu and track select
    Subtitle,
    Play,
    FreeMode,
    Tasks,
    Skins,
    Tutorial,
    Help,
    Settings,
    News,
    UpdateOffer,  // {0}: the new version
    ChooseTrack,
    Back,
    Record,  // {0}: points
    NoFinish,
    NoRecord,
    Practice,
    Locked,  // {0}: the track to finish first
    // skins
    SkinsHint,
    SlotOutfit,
    SlotHair,
    SlotHairColor,
    SlotHat,
    SlotShoes,
    SlotFace,
    SlotTrail,
    SkinLime,
    SkinClassic,
    SkinSky,
    SkinFire,
    SkinNight,
    SkinMarshmallow,
    SkinCamo,
    SkinGold,
    SkinNeon,
    SkinChampion,
    SkinShort,
    SkinBuzz,
    SkinBald,
    SkinMohawk,
    SkinPonytail,
    SkinCurls,
    SkinLong,
    SkinChestnut,
    SkinBlack,
    SkinBlond,
    SkinGinger,
    SkinBlue,
    SkinPink,
    SkinGrey,
    SkinNone,
    SkinCap,
    SkinBeanie,
    SkinHeadphones,
    SkinPropeller,
    SkinCowboy,
    SkinHelmet,
    SkinTopHat,
    SkinCrown,
    SkinMatchOutfit,
    SkinWhiteSneakers,
    SkinBlackShoes,
    SkinHighTops,
    SkinBoots,
    SkinGolden,
    SkinSunglasses,
    SkinRoundGlasses,
    SkinSport,
    SkinHeroMask,
    SkinNinja,
    SkinMoustache,
    SkinClownNose,
    SkinSkiMask,
    SkinWhite,
    SkinIce,
    SkinSparks,
    SkinRainbow,
    SkinStarfall,
    // tasks
    TasksHint,
    Done,
    Claim,
    Claimed,
    InProgress,
    TaskToast,  // {0}: the task, {1}: its stars
    MissionFlip1,
    MissionFlip1Desc,
    MissionBack1,
    MissionBack1Desc,
    MissionStar,
    MissionStarDesc,
    MissionDouble,
    MissionDoubleDesc,
    MissionTwist,
    MissionTwistDesc,
    MissionFull,
    MissionFullDesc,
    MissionLayout,
    MissionLayoutDesc,
    MissionPike,
    MissionPikeDesc,
    MissionCombo5,
    MissionCombo5Desc,
    MissionSun3,
    MissionSun3Desc,
    MissionTriple,
    MissionTripleDesc,
    MissionClean20,
    MissionClean20Desc,
    MissionNoFall,
    MissionNoFallDesc,
    MissionScore3k,
    MissionScore3kDesc,
    MissionAll9,
    MissionAll9Desc,
    // settings
    On,
    Off,
    SettingSound,       // {0}: on or off
    SettingVibration,   // {0}: on or off
    SettingShadows,     // {0}: on or off
    SettingEffects,     // {0}: on or off
    SettingBrightness,  // {0}: percent
    SettingQuality,     // {0}: the choice
    QualityAuto,
    QualityHigh,
    QualityLow,
    SettingLanguage,  // the language itself, in itself
    // help
    HowToPlay,
    HelpBody,
    HelpPad,
    HelpPadPause,
    PadTuck,
    PadArch,
    PadStraight,
    PadTwist,
    PadGrab,
    PadReset,
    GotIt,
    // HUD
    Score,  // {0}: points
    Replay,
    ReplayButton,
    Skip,
    SlowMotion,  // {0}: the level
    Gravity,     // {0}: the level
    Gravity100,
    Gravity70,
    Gravity50,
    GravityMoon,
    Gravity20,
    GravityHeavy,
    Slow100,
    Slow75,
    Slow50,
    Slow30,
    HoldArch,
    HoldArchSub,
    HoldTuck,
    HoldTuckSub,
    HoldStraight,
    HoldStraightSub,
    HoldTwist,
    HoldTwistSub,
    HoldGrab,
    HoldGrabSub,
    HoldReset,
    TutorialStep,  // {0}: the step, {1}: of how many
    Praise,
    Lesson1,
    Lesson2,
    Lesson3,
    Lesson4,
    Lesson5,
    Lesson6,
    Lesson7,
    // popups
    Clean,   // {0}: points banked
    Finish,  // {0}: the bonus
    GiantSwing,
    ComboLost,
    Sloppy,
    Net,
    Reset,
    Fell,
    Splash,
    Missed,
    Ouch,
    Bang,
    Overspun,
    // pause, results, replay
    Pause,
    Resume,
    Restart,
    ToMenu,
    Menu,
    Again,
    Next,
    Completed,  // {0}: the track
    NewRecord,
    Falls,  // {0}: how many
    NoFalls,
    BestTrick,  // {0}: the trick
    Camera,
    CameraIs,  // {0}: the angle
    SpeedIs,   // {0}: the speed
    Save,
    Close,
    AngleSide,
    AngleFront,
    AngleTop,
    AngleBelow,
    Saving,  // {0}: percent
    SaveFailed,
    SavedAs,  // {0}: the file
    // tracks
    Map0,
    Map0Desc,
    Map0Hint,
    Map1,
    Map1Desc,
    Map1Hint,
    Map2,
    Map2Desc,
    Map2Hint,
    Map3,
    Map3Desc,
    Map3Hint,
    Map4,
    Map4Desc,
    Map4Hint,
    Map5,
    Map5Desc,
    Map5Hint,
    Map6,
    Map6Desc,
    Map6Hint,
    Map7,
    Map7Desc,
    Map7Hint,
    Map8,
    Map8Desc,
    Map8Hint,
    Map9,
    Map9Desc,
    Map9Hint,
    Map10,
    Map10Desc,
    // the ghost and sent runs
    SettingGhost,  // {0}: on or off
    Share,
    Ghost,
    GhostAhead,   // followed by the points
    GhostBehind,  // followed by the points
    GhostLevel,
    GhostVerified,
    GhostUnverified,
    GhostOtherVersion,  // followed by what the run scores now
    RunSaved,           // followed by the file's name
    RunLinkCopied,
    RunShareFailed,
    Count
};

class Texts {
public:
    /// The language shown now: Russian until Set.
    static Lang Current() { return current; }
    static void Set(Lang lang) { current = lang; }

    /// The key's text in the language shown now, or in lang.
    static const std::string& Get(Tx key);
    static const std::string& Get(Tx key, Lang lang);
    /// The key's text with "{0}", "{1}" ... replaced by args.
    static std::string Format(Tx key, std::initializer_list<std::string_view> args);
    static std::string Format(Tx key, Lang lang, std::initializer_list<std::string_view> args);
    /// Whether the table holds key in lang (a test's question; Get gives "" for a gap).
    static bool Has(Tx key, Lang lang);

    /// v with at most `decimals` decimals, no trailing zeros, and the language's decimal mark:
    /// 0.35 is "0,35" in Russian and "0.35" in English.
    static std::string Decimal(float v, int decimals);
    static std::string Decimal(float v, int decimals, Lang lang);

    /// The language a first start shows for the user's preferred languages, most preferred
    /// first ("en", "en-GB", "ru_RU" ...): English when English comes first, else Russian.
    static Lang FromPreferred(const std::vector<std::string>& languages);
    /// "ru" or "en".
    static const char* Code(Lang lang);

private:
    static inline Lang current = Lang::Ru;
};

}  // namespace tw
