/*
 * Turns a text key and a language into the string to show, and builds small formatted strings from
 * such texts. The literals sit in one constant table; the first lookup makes an index of its rows
 * by key, and from that index a grid of std::string, one per key and language, is filled once and
 * then only read. Get hands out references into this grid, Format expands the placeholders of what
 * Get returns, and Has asks the index instead, because a gap and an empty text look the same
 * through Get. The overloads without a language pass on the current one, the only state here that
 * changes after the first use. Nothing has to be called beforehand: each cache builds itself when
 * first needed.
 */
#include "game/core/Texts.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tw {
namespace {

// One row of the table. It is an aggregate, so texts fill the slots from the left: a row with a
// single text gives it to slot 0, Russian, and leaves the English slot null. A language therefore
// cannot be skipped in the middle by omitting it; an explicit nullptr would have to hold its
// place.
struct Entry {
    // The row is found by this key and not by its position, so rows may stand in another order
    // than the enumerators of Tx.
    Tx key;
    // In the order of Lang; a language left out is null.
    std::array<const char*, LangCount> text;
};

// clang-format off
const Entry Table[] = {
    // menu and track select
    {Tx::Subtitle, {"батутная акробатика", "trampoline acrobatics"}},
    {Tx::Play, {"ИГРАТЬ", "PLAY"}},
    {Tx::FreeMode, {"СВОБОДНЫЙ РЕЖИМ", "FREE MODE"}},
    {Tx::Tasks, {"ЗАДАНИЯ", "TASKS"}},
    {Tx::Skins, {"СКИНЫ", "SKINS"}},
    {Tx::Tutorial, {"ОБУЧЕНИЕ", "TUTORIAL"}},
    {Tx::Help, {"ПОМОЩЬ", "HELP"}},
    {Tx::Settings, {"НАСТРОЙКИ", "SETTINGS"}},
    {Tx::News, {"НОВОСТИ", "NEWS"}},
    {Tx::UpdateOffer, {"Новая версия {0} — ОБНОВИТЬ", "New version {0} — UPDATE"}},
    {Tx::ChooseTrack, {"ВЫБЕРИ ТРАССУ", "CHOOSE A TRACK"}},
    {Tx::Back, {"◄ НАЗАД", "◄ BACK"}},
    {Tx::Record, {"Рекорд: {0}", "Best: {0}"}},
    {Tx::NoFinish, {"без финиша", "no finish"}},
    {Tx::NoRecord, {"Рекорда нет", "No best yet"}},
    {Tx::Practice, {"тренировка", "practice"}},
    {Tx::Locked, {"ЗАКРЫТО\n\n<size=22>пройди трассу {0}</size>",
                  "LOCKED\n\n<size=22>finish track {0}</size>"}},

    // skins
    {Tx::SkinsHint, {"Открываются за звёзды: проходи трассы и задания",
                     "Unlocked with stars: finish tracks and tasks"}},
    {Tx::SlotOutfit, {"ФОРМА", "OUTFIT"}},
    {Tx::SlotHair, {"ПРИЧЁСКА", "HAIRSTYLE"}},
    {Tx::SlotHairColor, {"ВОЛОСЫ", "HAIR"}},
    {Tx::SlotHat, {"ШАПКИ", "HATS"}},
    {Tx::SlotShoes, {"ОБУВЬ", "SHOES"}},
    {Tx::SlotFace, {"ЛИЦО", "FACE"}},
    {Tx::SlotTrail, {"СЛЕДЫ", "TRAILS"}},
    {Tx::SkinLime, {"Лайм", "Lime"}},
    {Tx::SkinClassic, {"Классика", "Classic"}},
    {Tx::SkinSky, {"Небо", "Sky"}},
    {Tx::SkinFire, {"Огонь", "Fire"}},
    {Tx::SkinNight, {"Ночь", "Night"}},
    {Tx::SkinMarshmallow, {"Зефир", "Marshmallow"}},
    {Tx::SkinCamo, {"Камуфляж", "Camo"}},
    {Tx::SkinGold, {"Золото", "Gold"}},
    {Tx::SkinNeon, {"Неон", "Neon"}},
    {Tx::SkinChampion, {"Чемпион", "Champion"}},
    {Tx::SkinShort, {"Короткая", "Short"}},
    {Tx::SkinBuzz, {"Ёжик", "Buzz Cut"}},
    {Tx::SkinBald, {"Лысый", "Bald"}},
    {Tx::SkinMohawk, {"Ирокез", "Mohawk"}},
    {Tx::SkinPonytail, {"Хвост", "Ponytail"}},
    {Tx::SkinCurls, {"Кудри", "Curls"}},
    {Tx::SkinLong, {"Длинные", "Long"}},
    {Tx::SkinChestnut, {"Каштан", "Chestnut"}},
    {Tx::SkinBlack, {"Чёрный", "Black"}},
    {Tx::SkinBlond, {"Блонд", "Blond"}},
    {Tx::SkinGinger, {"Рыжий", "Ginger"}},
    {Tx::SkinBlue, {"Синий", "Blue"}},
    {Tx::SkinPink, {"Розовый", "Pink"}},
    {Tx::SkinGrey, {"Седой", "Grey"}},
    {Tx::SkinNone, {"Нет", "None"}},
    {Tx::SkinCap, {"Кепка", "Cap"}},
    {Tx::SkinBeanie, {"Шапка", "Beanie"}},
    {Tx::SkinHeadphones, {"Наушники", "Headphones"}},
    {Tx::SkinPropeller, {"Пропеллер", "Propeller"}},
    {Tx::SkinCowboy, {"Ковбой", "Cowboy"}},
    {Tx::SkinHelmet, {"Шлем", "Helmet"}},
    {Tx::SkinTopHat, {"Цилиндр", "Top Hat"}},
    {Tx::SkinCrown, {"Корона", "Crown"}},
    {Tx::SkinMatchOutfit, {"Под форму", "As Outfit"}},
    {Tx::SkinWhiteSneakers, {"Белые кеды", "White Sneakers"}},
    {Tx::SkinBlackShoes, {"Чёрные", "Black"}},
    {Tx::SkinHighTops, {"Высокие", "High-Tops"}},
    {Tx::SkinBoots, {"Ботинки", "Boots"}},
    {Tx::SkinGolden, {"Золотые", "Golden"}},
    {Tx::SkinSunglasses, {"Тёмные очки", "Sunglasses"}},
    {Tx::SkinRoundGlasses, {"Круглые", "Round Glasses"}},
    {Tx::SkinSport, {"Спорт", "Sport"}},
    {Tx::SkinHeroMask, {"Маска героя", "Hero Mask"}},
    {Tx::SkinNinja, {"Ниндзя", "Ninja"}},
    {Tx::SkinMoustache, {"Усы", "Moustache"}},
    {Tx::SkinClownNose, {"Клоунский нос", "Clown Nose"}},
    {Tx::SkinSkiMask, {"Лыжная маска", "Ski Goggles"}},
    {Tx::SkinWhite, {"Белый", "White"}},
    {Tx::SkinIce, {"Лёд", "Ice"}},
    {Tx::SkinSparks, {"Искры", "Sparks"}},
    {Tx::SkinRainbow, {"Радуга", "Rainbow"}},
    {Tx::SkinStarfall, {"Звездопад", "Starfall"}},

    // tasks
    {Tx::TasksHint, {"Выполняй задания и забирай звёзды для скинов",
                     "Complete tasks and collect stars for skins"}},
    {Tx::Done, {"ГОТОВО", "DONE"}},
    {Tx::Claim, {"ЗАБРАТЬ", "CLAIM"}},
    {Tx::Claimed, {"ПОЛУЧЕНО", "CLAIMED"}},
    {Tx::InProgress, {"в процессе", "in progress"}},
    {Tx::TaskToast, {"ЗАДАНИЕ ВЫПОЛНЕНО: {0}  (+{1} зв. в «Заданиях»)",
                     "TASK COMPLETE: {0}  (+{1} to claim in “Tasks”)"}},
    {Tx::MissionFlip1, {"Первое сальто", "First Flip"}},
    {Tx::MissionFlip1Desc, {"Сделай любое сальто", "Do any flip"}},
    {Tx::MissionBack1, {"Назад!", "Backwards!"}},
    {Tx::MissionBack1Desc, {"Сделай сальто назад (ПРОГИБ)", "Do a back flip (ARCH)"}},
    {Tx::MissionStar, {"Звёздочка", "Star"}},
    {Tx::MissionStarDesc, {"Держи ХВАТ в воздухе вдали от турника",
                           "Hold GRAB in the air away from the bars"}},
    {Tx::MissionDouble, {"Двойное сальто", "Double Flip"}},
    {Tx::MissionDoubleDesc, {"Сделай двойное сальто", "Do a double flip"}},
    {Tx::MissionTwist, {"Винт", "Twist"}},
    {Tx::MissionTwistDesc, {"Сделай сальто с полным винтом", "Do a flip with a full twist"}},
    {Tx::MissionFull, {"Фулл", "Full"}},
    {Tx::MissionFullDesc, {"Сальто назад с полным винтом", "A back flip with a full twist"}},
    {Tx::MissionLayout, {"Прогнувшись", "Layout"}},
    {Tx::MissionLayoutDesc, {"Сальто в прямом теле (ПРЯМОЕ ТЕЛО)",
                             "A flip with a straight body (STRAIGHT)"}},
    {Tx::MissionPike, {"Согнувшись", "Piked"}},
    {Tx::MissionPikeDesc, {"Сальто согнувшись (ГРУППИРОВКА + ПРЯМОЕ)",
                           "A piked flip (TUCK + STRAIGHT)"}},
    {Tx::MissionCombo5, {"Комбо x5", "Combo x5"}},
    {Tx::MissionCombo5Desc, {"Набери множитель x5", "Reach the x5 multiplier"}},
    {Tx::MissionSun3, {"Три солнышка", "Three Giant Swings"}},
    {Tx::MissionSun3Desc, {"3 оборота на турнике подряд", "3 turns around a bar in a row"}},
    {Tx::MissionTriple, {"Тройное сальто", "Triple Flip"}},
    {Tx::MissionTripleDesc, {"Сделай тройное сальто", "Do a triple flip"}},
    {Tx::MissionClean20, {"Мастер приземления", "Landing Master"}},
    {Tx::MissionClean20Desc, {"Приземлись чисто 20 раз", "Land cleanly 20 times"}},
    {Tx::MissionNoFall, {"Без падений", "No Falls"}},
    {Tx::MissionNoFallDesc, {"Пройди любую трассу без падений",
                             "Finish any track without a fall"}},
    {Tx::MissionScore3k, {"3000 очков", "3000 Points"}},
    {Tx::MissionScore3kDesc, {"Набери 3000 очков на одной трассе",
                              "Score 3000 points on one track"}},
    {Tx::MissionAll9, {"Чемпион двора", "Backyard Champion"}},
    {Tx::MissionAll9Desc, {"Пройди все 9 трасс", "Finish all 9 tracks"}},

    // settings
    {Tx::On, {"ВКЛ", "ON"}},
    {Tx::Off, {"ВЫКЛ", "OFF"}},
    {Tx::SettingSound, {"ЗВУК: {0}", "SOUND: {0}"}},
    {Tx::SettingVibration, {"ВИБРАЦИЯ: {0}", "VIBRATION: {0}"}},
    {Tx::SettingShadows, {"ТЕНИ: {0}", "SHADOWS: {0}"}},
    {Tx::SettingEffects, {"ЭФФЕКТЫ: {0}", "EFFECTS: {0}"}},
    {Tx::SettingBrightness, {"ЯРКОСТЬ: {0}%", "BRIGHTNESS: {0}%"}},
    {Tx::SettingQuality, {"КАЧЕСТВО: {0}", "QUALITY: {0}"}},
    {Tx::QualityAuto, {"АВТО", "AUTO"}},
    {Tx::QualityHigh, {"ВЫСОКОЕ", "HIGH"}},
    {Tx::QualityLow, {"НИЗКОЕ", "LOW"}},
    {Tx::SettingLanguage, {"ЯЗЫК: РУССКИЙ", "LANGUAGE: ENGLISH"}},

    // help
    {Tx::HowToPlay, {"КАК ИГРАТЬ", "HOW TO PLAY"}},
    {Tx::HelpBody, {
        "<color=#B0FC0D><b>ГРУППИРОВКА</b></color> — на земле прыжок вперёд, в воздухе крутит "
        "<b>сальто вперёд</b>.\n<color=#B0FC0D><b>ПРОГИБ</b></color> — прыжок назад, в воздухе "
        "крутит <b>сальто назад</b>.\n<color=#B0FC0D><b>ПРЯМОЕ ТЕЛО</b></color> — гасит "
        "вращение. Держи перед батутом — подбросит выше!\n<color=#B0FC0D><b>ВИНТ</b></color> — "
        "поворот вокруг своей оси. Сальто + винт = «Барани», "
        "«Фулл»...\n<color=#B0FC0D><b>ХВАТ</"
        "b></color> — у турника схватиться (держи, отпусти — полетишь), в воздухе — "
        "«звёздочка».\n<color=#B0FC0D><b>СБРОС</b></color> — вернуться на старт трассы (после "
        "падения — на последнюю платформу).\n\nКомбинируй: ГРУППИРОВКА + ПРЯМОЕ = сальто "
        "<b>согнувшись</b>, только ПРЯМОЕ во вращении = <b>прогнувшись</b> (дороже!).\n"
        "Приземляйся на <b>ноги</b>. Голова, спина или руки — падение, и накопленные очки "
        "сгорят.\nКаждый трюк повышает множитель до x5. Чистое приземление на платформу "
        "сохраняет очки.\n\n<color=#888888>Клавиатура: D/→ группировка, A/← прогиб, S/↓ "
        "прямое, W/↑ винт, Пробел хват, R сброс, Esc пауза\n",
        "<color=#B0FC0D><b>TUCK</b></color> — on the ground a forward jump, in the air it spins "
        "a <b>front flip</b>.\n<color=#B0FC0D><b>ARCH</b></color> — a backward jump, in the air "
        "it spins a <b>back flip</b>.\n<color=#B0FC0D><b>STRAIGHT</b></color> — stops the "
        "spin. Hold it before a trampoline — it throws you higher!\n<color=#B0FC0D><b>TWIST</b>"
        "</color> — a turn about your own axis. Flip + twist = “Barani”, “Full”...\n"
        "<color=#B0FC0D><b>GRAB</b></color> — by a bar, catch it (hold it, let go — you fly), "
        "in the air — the “star”.\n<color=#B0FC0D><b>RESET</b></color> — back to the start of "
        "the track (after a fall — to the last platform).\n\nCombine: TUCK + STRAIGHT = a "
        "<b>piked</b> flip, STRAIGHT alone while spinning = <b>layout</b> (worth more!).\n"
        "Land on your <b>feet</b>. Head, back or hands — a fall, and the points you collected "
        "are lost.\nEvery trick raises the multiplier up to x5. A clean landing on a platform "
        "keeps the points.\n\n<color=#888888>Keyboard: D/→ tuck, A/← arch, S/↓ straight, "
        "W/↑ twist, Space grab, R reset, Esc pause\n"}},
    {Tx::HelpPad, {"Геймпад: ", "Gamepad: "}},
    {Tx::HelpPadPause, {" пауза; крестовина и стик — как стрелки; в меню A выбор, B назад",
                        " pause; d-pad and stick — as the arrows; in menus A selects, B goes back"}},
    {Tx::PadTuck, {"группировка", "tuck"}},
    {Tx::PadArch, {"прогиб", "arch"}},
    {Tx::PadStraight, {"прямое", "straight"}},
    {Tx::PadTwist, {"винт", "twist"}},
    {Tx::PadGrab, {"хват", "grab"}},
    {Tx::PadReset, {"сброс", "reset"}},
    {Tx::GotIt, {"ПОНЯТНО", "GOT IT"}},

    // HUD
    {Tx::Score, {"ОЧКИ: {0}", "SCORE: {0}"}},
    {Tx::Replay, {"ПОВТОР", "REPLAY"}},
    {Tx::ReplayButton, {"◄◄ ПОВТОР", "◄◄ REPLAY"}},
    {Tx::Skip, {"ПРОПУСТИТЬ", "SKIP"}},
    {Tx::SlowMotion, {"ЗАМЕДЛЕНИЕ: {0}", "SLOW MOTION: {0}"}},
    {Tx::Gravity, {"ГРАВИТАЦИЯ: {0}", "GRAVITY: {0}"}},
    {Tx::Gravity100, {"100%", "100%"}},
    {Tx::Gravity70, {"70%", "70%"}},
    {Tx::Gravity50, {"50%", "50%"}},
    {Tx::GravityMoon, {"ЛУНА 35%", "MOON 35%"}},
    {Tx::Gravity20, {"20%", "20%"}},
    {Tx::GravityHeavy, {"ТЯЖЁЛАЯ 150%", "HEAVY 150%"}},
    {Tx::Slow100, {"ВЫКЛ", "OFF"}},
    {Tx::Slow75, {"x0.75", "x0.75"}},
    {Tx::Slow50, {"x0.5", "x0.5"}},
    {Tx::Slow30, {"x0.3", "x0.3"}},
    {Tx::HoldArch, {"◄ ПРОГИБ", "◄ ARCH"}},
    {Tx::HoldArchSub, {"назад · сальто назад", "backward · back flip"}},
    {Tx::HoldTuck, {"ГРУППИРОВКА ►", "TUCK ►"}},
    {Tx::HoldTuckSub, {"вперёд · сальто вперёд", "forward · front flip"}},
    {Tx::HoldStraight, {"ПРЯМОЕ ТЕЛО", "STRAIGHT"}},
    {Tx::HoldStraightSub, {"стоп вращения · выше прыжок", "stops the spin · higher jump"}},
    {Tx::HoldTwist, {"ВИНТ", "TWIST"}},
    {Tx::HoldTwistSub, {"поворот вокруг оси", "turn about the long axis"}},
    {Tx::HoldGrab, {"ХВАТ", "GRAB"}},
    {Tx::HoldGrabSub, {"турник · звёздочка", "bar · star"}},
    {Tx::HoldReset, {"СБРОС", "RESET"}},
    {Tx::TutorialStep, {"ОБУЧЕНИЕ · ШАГ {0} / {1}", "TUTORIAL · STEP {0} / {1}"}},
    {Tx::Praise, {"ОТЛИЧНО!", "GREAT!"}},
    {Tx::Lesson1, {"Нажми <color=#B0FC0D>ГРУППИРОВКУ ►</color> — прыжок вперёд на батут",
                   "Press <color=#B0FC0D>TUCK ►</color> — a forward jump onto the trampoline"}},
    {Tx::Lesson2, {"Батут подбрасывает сам. Перед касанием нажми и\n<color=#B0FC0D>ДЕРЖИ ПРЯМОЕ "
                   "ТЕЛО</color> — взлетишь выше!",
                   "The trampoline throws you by itself. Before you touch it, press and\n"
                   "<color=#B0FC0D>HOLD STRAIGHT</color> — you fly higher!"}},
    {Tx::Lesson3, {"В полёте <color=#B0FC0D>ДЕРЖИ ГРУППИРОВКУ</color> — закрутишь сальто "
                   "вперёд.\n<color=#B0FC0D>ОТПУСТИ</color>, когда снова будешь головой вверх",
                   "In the air <color=#B0FC0D>HOLD TUCK</color> — you spin a front flip.\n"
                   "<color=#B0FC0D>LET GO</color> when your head is up again"}},
    {Tx::Lesson4, {"Теперь <color=#B0FC0D>ДЕРЖИ ◄ ПРОГИБ</color> — сальто назад.\nОтпусти вовремя и "
                   "приземлись на ноги",
                   "Now <color=#B0FC0D>HOLD ◄ ARCH</color> — a back flip.\nLet go in time and "
                   "land on your feet"}},
    {Tx::Lesson5, {"В полёте <color=#B0FC0D>ДЕРЖИ ВИНТ</color> — повернёшься вокруг себя.\nМожно "
                   "вместе с сальто!",
                   "In the air <color=#B0FC0D>HOLD TWIST</color> — you turn around yourself.\n"
                   "It works with a flip too!"}},
    {Tx::Lesson6, {"<color=#B0FC0D>ДЕРЖИ ХВАТ</color> в воздухе — «звёздочка».\nУ турника этой же "
                   "кнопкой хватаются",
                   "<color=#B0FC0D>HOLD GRAB</color> in the air — the “star”.\nBy a bar the same "
                   "button catches it"}},
    {Tx::Lesson7, {"Последнее! Батут сам забросит тебя на платформу с флагом.\nПеред приземлением жми "
                   "<color=#B0FC0D>ПРЯМОЕ ТЕЛО</color> и встань на ноги",
                   "The last one! The trampoline throws you onto the platform with the flag.\n"
                   "Before landing press <color=#B0FC0D>STRAIGHT</color> and land on your feet"}},

    // popups
    {Tx::Clean, {"ЧИСТО!\n+{0}", "CLEAN!\n+{0}"}},
    {Tx::Finish, {"ФИНИШ!\n+{0}", "FINISH!\n+{0}"}},
    {Tx::GiantSwing, {"СОЛНЫШКО", "GIANT SWING"}},
    {Tx::ComboLost, {"комбо сброшено", "combo lost"}},
    {Tx::Sloppy, {"КРИВО!", "SLOPPY!"}},
    {Tx::Net, {"СЕТКА!", "NET!"}},
    {Tx::Reset, {"СБРОС", "RESET"}},
    {Tx::Fell, {"УПАЛ!", "FELL!"}},
    {Tx::Splash, {"ПЛЮХ!", "SPLASH!"}},
    {Tx::Missed, {"МИМО!", "MISSED!"}},
    {Tx::Ouch, {"ОЙ!", "OUCH!"}},
    {Tx::Bang, {"БАЦ!", "BANG!"}},
    {Tx::Overspun, {"ЗАКРУТИЛСЯ!", "OVER-ROTATED!"}},

    // pause, results, replay
    {Tx::Pause, {"ПАУЗА", "PAUSED"}},
    {Tx::Resume, {"ПРОДОЛЖИТЬ", "RESUME"}},
    {Tx::Restart, {"ЗАНОВО", "RESTART"}},
    {Tx::ToMenu, {"В МЕНЮ", "QUIT TO MENU"}},
    {Tx::Menu, {"МЕНЮ", "MENU"}},
    {Tx::Again, {"ЕЩЁ РАЗ", "AGAIN"}},
    {Tx::Next, {"ДАЛЕЕ ►", "NEXT ►"}},
    {Tx::Completed, {"{0} — пройдено!", "{0} — complete!"}},
    {Tx::NewRecord, {"НОВЫЙ РЕКОРД!", "NEW BEST!"}},
    {Tx::Falls, {"Падений: {0}", "Falls: {0}"}},
    {Tx::NoFalls, {"<color=#B0FC0D>Без падений!</color>", "<color=#B0FC0D>No falls!</color>"}},
    {Tx::BestTrick, {"Лучший трюк: {0}", "Best trick: {0}"}},
    {Tx::Camera, {"КАМЕРА", "CAMERA"}},
    {Tx::CameraIs, {"КАМЕРА: {0}", "CAMERA: {0}"}},
    {Tx::SpeedIs, {"СКОРОСТЬ: x{0}", "SPEED: x{0}"}},
    {Tx::Save, {"СОХРАНИТЬ", "SAVE"}},
    {Tx::Close, {"ЗАКРЫТЬ", "CLOSE"}},
    {Tx::AngleSide, {"КРУПНО СБОКУ", "CLOSE-UP SIDE"}},
    {Tx::AngleFront, {"СПЕРЕДИ", "FRONT"}},
    {Tx::AngleTop, {"СВЕРХУ", "ABOVE"}},
    {Tx::AngleBelow, {"СНИЗУ", "BELOW"}},
    {Tx::Saving, {"СОХРАНЕНИЕ… {0}%", "SAVING… {0}%"}},
    {Tx::SaveFailed, {"НЕ УДАЛОСЬ СОХРАНИТЬ ПОВТОР", "COULD NOT SAVE THE REPLAY"}},
    {Tx::SavedAs, {"СОХРАНЕНО: {0}", "SAVED: {0}"}},

    // tracks
    {Tx::Map0, {"Задний двор", "Backyard"}},
    {Tx::Map0Desc, {"Три батута за домом. Учимся крутить сальто.",
                    "Three trampolines behind the house. Learning to flip."}},
    {Tx::Map0Hint, {"ГРУППИРОВКА — прыжок вперёд и сальто вперёд.\nПеред батутом жми ПРЯМОЕ ТЕЛО — выпрямишься и взлетишь выше!",
                    "TUCK — a forward jump and a front flip.\nBefore a trampoline press STRAIGHT — you straighten up and fly higher!"}},
    {Tx::Map1, {"Спортзал", "Gym"}},
    {Tx::Map1Desc, {"Батуты и турники. Хватайся и крути «солнышко».",
                    "Trampolines and bars. Grab on and spin “giant swings”."}},
    {Tx::Map1Hint, {"Держи ХВАТ у турника — схватишься.\nГРУППИРОВКА / ПРОГИБ раскачивают. Отпусти ХВАТ — полетишь!",
                    "Hold GRAB by a bar — you catch it.\nTUCK / ARCH swing you. Let go of GRAB — you fly!"}},
    {Tx::Map2, {"Пляж", "Beach"}},
    {Tx::Map2Desc, {"Песок, пирсы и море. В воду не падать!",
                    "Sand, piers and the sea. Don't fall in the water!"}},
    {Tx::Map2Hint, {"Батуты на буях качаются на волнах.\nУпадёшь в воду — начнёшь с последней платформы.",
                    "The trampolines on buoys rock on the waves.\nFall in the water — you start again from the last platform."}},
    {Tx::Map3, {"Крыши", "Rooftops"}},
    {Tx::Map3Desc, {"Ночной город. Между крышами — пропасть.",
                    "The city at night. Between the roofs — a drop."}},
    {Tx::Map3Hint, {"Держи ГРУППИРОВКУ, чтобы долететь до следующей крыши.\nНо успей выпрямиться и встать на ноги!",
                    "Hold TUCK to reach the next roof.\nBut straighten up in time and land on your feet!"}},
    {Tx::Map4, {"Зима", "Winter"}},
    {Tx::Map4Desc, {"Скользкие ледяные платформы и снегопад.",
                    "Slippery ice platforms and falling snow."}},
    {Tx::Map4Hint, {"На льду скользко! Приземляйся без разгона —\nв воздухе гаси скорость ПРОГИБОМ.",
                    "The ice is slippery! Land without speed —\nin the air slow down with ARCH."}},
    {Tx::Map5, {"Стройка", "Building Site"}},
    {Tx::Map5Desc, {"Батуты на кранах ездят. Земля — нельзя!",
                    "Trampolines ride on cranes. The ground is off limits!"}},
    {Tx::Map5Hint, {"Батуты двигаются — лови момент.\nКоснёшься земли — начнёшь с последней платформы.",
                    "The trampolines move — catch the moment.\nTouch the ground — you start again from the last platform."}},
    {Tx::Map6, {"Заброшенный цирк", "Abandoned Circus"}},
    {Tx::Map6Desc, {"Качающиеся трапеции высоко над сеткой.",
                    "Swinging trapezes high above a net."}},
    {Tx::Map6Hint, {"Трапеции качаются: хватайся ХВАТОМ в нижней точке.\nСетка внизу спасает, но комбо сгорает.",
                    "The trapezes swing: GRAB them at the lowest point.\nThe net below saves you, but the combo is lost."}},
    {Tx::Map7, {"Небесный сад", "Sky Garden"}},
    {Tx::Map7Desc, {"Острова в облаках и супер-батуты.",
                    "Islands in the clouds and super trampolines."}},
    {Tx::Map7Hint, {"Фиолетовые супер-батуты подбрасывают до неба.\nВнизу только облака — не промахнись!",
                    "Purple super trampolines throw you up to the sky.\nThere are only clouds below — don't miss!"}},
    {Tx::Map8, {"Космос", "Space"}},
    {Tx::Map8Desc, {"Низкая гравитация: прыжки до звёзд.",
                    "Low gravity: jumps up to the stars."}},
    {Tx::Map8Hint, {"Гравитация слабая — полёт долгий.\nУспевай крутить двойные и тройные!",
                    "Gravity is weak — flights are long.\nSpin doubles and triples!"}},
    {Tx::Map9, {"Свободный режим", "Free Mode"}},
    {Tx::Map9Desc, {"Большая площадка без финиша. Просто крути трюки!",
                    "A big field without a finish. Just spin tricks!"}},
    {Tx::Map9Hint, {"Здесь нет финиша — тренируй трюки.\nСправа вверху: замедление и лунная гравитация.",
                    "There is no finish here — practise tricks.\nTop right: slow motion and moon gravity."}},
    {Tx::Map10, {"Обучение", "Tutorial"}},
    {Tx::Map10Desc, {"Короткий урок: прыжок, сальто, винт, звёздочка.",
                     "A short lesson: jump, flip, twist, star."}},

    // the ghost and sent runs
    {Tx::SettingGhost, {"ПРИЗРАК: {0}", "GHOST: {0}"}},
    {Tx::Share, {"ПОДЕЛИТЬСЯ", "SHARE"}},
    {Tx::Ghost, {"Призрак", "Ghost"}},
    {Tx::GhostAhead, {"ты впереди на ", "you lead by "}},
    {Tx::GhostBehind, {"ты позади на ", "you trail by "}},
    {Tx::GhostLevel, {"вровень", "tied"}},
    {Tx::GhostVerified, {"ПРОВЕРЕНО", "VERIFIED"}},
    {Tx::GhostUnverified, {"НЕ ПРОВЕРЕНО", "NOT VERIFIED"}},
    {Tx::GhostOtherVersion, {"другая версия игры, сейчас набирает ",
                             "another version of the game, scores now "}},
    {Tx::RunSaved, {"ЗАЕЗД СОХРАНЁН: ", "RUN SAVED: "}},
    {Tx::RunLinkCopied, {"ССЫЛКА НА ЗАЕЗД СКОПИРОВАНА", "LINK TO THE RUN COPIED"}},
    {Tx::RunShareFailed, {"НЕ УДАЛОСЬ СОХРАНИТЬ ЗАЕЗД", "COULD NOT SAVE THE RUN"}},
};
// clang-format on

constexpr int KeyCount = static_cast<int>(Tx::Count);

// The table's entries by key, found once; a key the table lacks stays null.
const std::array<const Entry*, KeyCount>& Index() {
    // A function-local static: the lambda runs on the first call only, and the language guarantees
    // one initialisation even when several threads arrive together. Later calls cost an array
    // access instead of a walk through the table.
    static const std::array<const Entry*, KeyCount> index = [] {
        // The empty braces matter: they set every pointer to null, which is how a key without a
        // row is recognised later, both here and by the callers.
        std::array<const Entry*, KeyCount> ix{};
        // By reference, since the address of the row itself is stored below; a copy made for the
        // loop would be gone after each pass.
        for (const Entry& e : Table) {
            // Enumerators count up from 0 without gaps, so the key's value serves directly as an
            // array position: Tx::Subtitle is 0, Tx::Play is 1.
            const int k = static_cast<int>(e.key);
            // The range test keeps a key such as Tx::Count, whose value equals KeyCount, from
            // writing past the end. With two rows for one key the first wins, because the second
            // finds its slot already taken.
            if (k >= 0 && k < KeyCount && !ix[k]) ix[k] = &e;
        }
        // Returning the array by value is fine: it holds pointers to rows of Table, which lives as
        // long as the program, and not to anything local to the lambda.
        return ix;
    }();
    // Callers get the shared array itself, so they must check an element for null before following
    // it, and must check the range of the key before indexing.
    return index;
}

// Strings made once per key and language: Get hands out references.
const std::string& Stored(Tx key, Lang lang) {
    // Built on the first lookup of any text, for all keys and both languages at once. Changing the
    // current language therefore rebuilds nothing; it only selects another column of this grid.
    static const auto strings = [] {
        // The strings start out empty, so a slot the loops below pass over already holds the
        // answer for a gap, the empty string.
        std::array<std::array<std::string, LangCount>, KeyCount> s;
        // Two null checks guard the copying: one for a key without a row, one for a row without
        // this language. Constructing or assigning a std::string from a null pointer is undefined,
        // so neither check can be dropped.
        for (int k = 0; k < KeyCount; ++k)
            if (const Entry* e = Index()[k])
                for (int l = 0; l < LangCount; ++l)
                    if (e->text[l]) s[k][l] = e->text[l];
        // After this the grid is never written again, which is what lets Stored return references
        // that stay valid and keep their content until the program ends.
        return s;
    }();
    // The function returns a reference, so the answer for a bad key or language needs an object
    // that outlives the call; a temporary empty string would leave the caller with a dangling
    // reference.
    static const std::string none;
    // Both enums have int as their underlying type, so a value cast from some arbitrary number can
    // reach this point, negative ones included. Hence the signed positions and the test on both
    // ends.
    const int k = static_cast<int>(key), l = static_cast<int>(lang);
    // Tx::Count is refused here as well: it equals KeyCount, one past the last real key. This must
    // come before the grid is touched, since operator[] of std::array does no checking of its own.
    if (k < 0 || k >= KeyCount || l < 0 || l >= LangCount) return none;
    // A valid key with a gap in the table ends here too and yields its slot's empty string, so
    // callers see the same result as for a key out of range.
    return strings[k][l];
}

}  // namespace

// The language is read at the time of the call. A reference kept across Set goes on showing the
// old language, so a text on screen has to be fetched again after the language changes.
const std::string& Texts::Get(Tx key) {
    return Stored(key, current);
}

// Ignores the current language and leaves it alone, so a text in the other language can be fetched
// without switching back and forth.
const std::string& Texts::Get(Tx key, Lang lang) {
    return Stored(key, lang);
}

// Looks at the table's rows rather than the stored strings, because there a missing text is a null
// pointer while a text that is present but empty is not; Get returns an empty string for both.
bool Texts::Has(Tx key, Lang lang) {
    const int k = static_cast<int>(key), l = static_cast<int>(lang);
    // The same limits as in Stored, repeated because Index is read directly here and does not
    // check its position.
    if (k < 0 || k >= KeyCount || l < 0 || l >= LangCount) return false;
    const Entry* e = Index()[k];
    // The row is tested first, so a key without one gives false before its texts are looked at.
    return e && e->text[l];
}

// Picks the current language and leaves the work to the overload below. The views in args need to
// live only until the call returns, since the result holds its own copy of their characters.
std::string Texts::Format(Tx key, std::initializer_list<std::string_view> args) {
    return Format(key, current, args);
}

// Goes through the pattern once from left to right and appends to a new string. Inserted arguments
// are never scanned again, so a name that itself contains "{1}" comes out unchanged. The stored
// pattern is not modified.
std::string Texts::Format(Tx key, Lang lang, std::initializer_list<std::string_view> args) {
    // No copy is made: the reference points into the permanent grid. For an unknown key or a gap
    // the pattern is empty, the loop does not run and the result is empty whatever the arguments
    // are.
    const std::string& pattern = Get(key, lang);
    std::string out;
    // The 16 extra bytes are only a first guess at the length of the arguments; longer ones make
    // the string grow as usual.
    out.reserve(pattern.size() + 16);
    // Works byte by byte, which does not harm UTF-8 text: every byte of a multi-byte character is
    // 0x80 or above and so cannot be taken for a brace or a digit. The bound in the test below is
    // written as i + 2 < size, because size() - 2 would wrap around for patterns shorter than two
    // bytes.
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "{n}" with a single digit n; anything else is copied as it is.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            // The character test above limits n to 0 through 9. "{10}" is no placeholder, as the
            // byte two places after its opening brace is '0' and not '}', so it is copied
            // literally.
            const size_t n = static_cast<size_t>(pattern[i + 1] - '0');
            // A placeholder without a matching argument vanishes from the output instead of
            // staying visible. The comparison also protects the pointer arithmetic, since begin()
            // + n would otherwise run past the list. The same number may occur twice, or in a
            // different order in each language.
            if (n < args.size()) out += *(args.begin() + n);
            // Together with the loop's own increment this skips all three bytes. In "SCORE: {0}"
            // the brace is at 7 and the size is 10: 7 + 2 = 9 passes the bound, i becomes 9, then
            // 10, and the loop ends with "SCORE: 250" for the argument "250".
            i += 2;
            continue;
        }
        // An ordinary byte, or a brace that begins no placeholder; only this one byte is consumed,
        // so a real placeholder right after a stray brace is still found.
        out += pattern[i];
    }
    return out;
}

// Takes the decimal mark from the language current at the time of the call.
std::string Texts::Decimal(float v, int decimals) {
    return Decimal(v, decimals, current);
}

// Prints with a fixed number of decimals, then trims the zeros and puts in the language's mark.
// The digits are rounded from the float's exact value: 0.35f is stored as slightly less than 0.35,
// so with two decimals it gives 0.35 but with one it gives 0.3.
std::string Texts::Decimal(float v, int decimals, Lang lang) {
    // Sized for the longest case: the largest float has 39 digits before the mark, and with a
    // sign, a one-byte mark, 6 decimals and the closing null that makes 1 + 39 + 1 + 6 + 1 = 48.
    // Raising the limit of 6 decimals below needs a larger buffer.
    char buf[48];
    // The precision is clamped to 0 through 6; a negative one passed to printf would count as not
    // given and print six decimals. NaN and the infinities are replaced by 0, because their
    // printed names contain letters that the search for the mark below would stop at.
    std::snprintf(buf, sizeof buf, "%.*f",
                  decimals < 0   ? 0
                  : decimals > 6 ? 6
                                 : decimals,
                  static_cast<double>(std::isfinite(v) ? v : 0.0f));
    std::string s = buf;
    // The C library's locale may write any mark: whatever follows the digits is the point.
    const size_t point = s.find_first_not_of("-0123456789");
    // With zero decimals no mark is printed, and the function must leave before the trimming: the
    // loop below would otherwise turn "100" into "1". Past this line the mark is known to exist,
    // and since it is not a '0' it stops the loop at the latest.
    if (point == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    // All decimals were zeros and the mark is now the last character: 2.0 with two decimals goes
    // from "2.00" to "2." and here to "2".
    if (s.size() == point + 1) {
        s.pop_back();
        // A small negative value can round to zero and keep its sign: -0.001 with two decimals
        // prints "-0.00", is trimmed to "-0", and is returned as "0".
        return s == "-0" ? "0" : s;
    }
    // Replaces the one character at point, whatever the C library wrote there. For 0.5 with two
    // decimals, "0.50" has become "0.5" with point at 1, so the parts "0" and "5" are joined to
    // "0,5" in Russian and "0.5" in English.
    return s.substr(0, point) + (lang == Lang::Ru ? "," : ".") + s.substr(point + 1);
}

// Only the first entry decides; the rest of the list is not searched. A list of "de" and then "en"
// gives Russian, as does an empty list.
Lang Texts::FromPreferred(const std::vector<std::string>& languages) {
    if (languages.empty()) return Lang::Ru;
    const std::string& first = languages.front();
    // Accepts "en" in either case, alone or followed by a separator as in "en-GB", "en_US" or
    // "en.UTF-8". The separator test keeps out longer codes that merely begin with these letters,
    // such as "enm". The size checks come first so that no character past the end is read.
    const bool english =
        first.size() >= 2 && (first[0] == 'e' || first[0] == 'E') &&
        (first[1] == 'n' || first[1] == 'N') &&
        (first.size() == 2 || first[2] == '-' || first[2] == '_' || first[2] == '.');
    return english ? Lang::En : Lang::Ru;
}

// Any value other than En gives "ru", in line with Russian being the default. The result points to
// a string literal, so the caller may keep it and must not free it.
const char* Texts::Code(Lang lang) {
    return lang == Lang::En ? "en" : "ru";
}

}  // namespace tw
