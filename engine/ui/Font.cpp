#include "engine/ui/Font.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <strings.h>
#include <algorithm>
#include <cstdio>

#include "engine/ui/UIAtlas.h"

namespace tw {

namespace {

struct Face {
    FT_Face face = nullptr;
    std::string path;
    int index = 0;
    std::string family;
    bool boldWeight = false;
    int pixelSize = 0;
};

// Faces are opened once per process and shared by every font.
struct Library {
    FT_Library ft = nullptr;
    bool fc = false;
    std::vector<Face> faces;

    Library() {
        // With ft null, Open returns -1 and the program runs on without text.
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
#ifndef __EMSCRIPTEN__
        fc = FcInit() == FcTrue;
#endif
    }
    int Open(const std::string& path, int index) {
        // One file can hold several faces, so path and index together identify one. Failures are
        // not remembered; a later call tries the file again.
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].path == path && faces[i].index == index) return static_cast<int>(i);
        if (!ft) return -1;
        FT_Face f = nullptr;
        if (FT_New_Face(ft, path.c_str(), index, &f) != 0 || !f) return -1;
        Face face;
        face.face = f;
        face.path = path;
        face.index = index;
        face.family = f->family_name ? f->family_name : "";
        face.boldWeight = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        faces.push_back(face);
        return static_cast<int>(faces.size() - 1);
    }
};

Library& Lib() {
    static Library* lib = new Library();
    return *lib;
}

#ifdef __EMSCRIPTEN__
// No fontconfig in the browser: the page's data holds DejaVu Sans and its bold at /fonts/, cut
// down to the characters of the game's own texts. The whole regular face is fetched by the
// page (pre.js) only when a text, a remote one, needs a character the two lack; until it is
// here that character is the replacement mark.
const char* const WebRegular = "/fonts/DejaVuSans.ttf";
const char* const WebBold = "/fonts/DejaVuSans-Bold.ttf";
const char* const WebFull = "/fonts/full/DejaVuSans.ttf";

int MatchFamily(const std::string& name, bool bold, bool) {
    if (strcasecmp(name.c_str(), "DejaVu Sans") != 0) return -1;
    return Lib().Open(bold ? WebBold : WebRegular, 0);
}

int BestCovering(const std::vector<uint32_t>& chars) {
    // One character is a glyph's fallback: the whole face, or a request for it.
    if (chars.size() == 1) {
        int full = Lib().Open(WebFull, 0);
        if (full >= 0) return full;
        // clang-format off
        EM_ASM({ if (Module.twFetchFullFont) Module.twFetchFullFont(UTF8ToString($0)); }, WebFull);
        // clang-format on
    }
    return Lib().Open(WebRegular, 0);
}
#else
std::string GetString(FcPattern* p, const char* key) {
    FcChar8* v = nullptr;
    if (FcPatternGetString(p, key, 0, &v) != FcResultMatch || !v) return "";
    return reinterpret_cast<const char*>(v);
}

// The face fontconfig offers for a family (and weight); -1 when the family it answers with is
// another one (fontconfig always answers with something).
int MatchFamily(const std::string& name, bool bold, bool exactFamily) {
    Library& lib = Lib();
    if (!lib.fc) return -1;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions on the pattern beforehand, the configuration's rules
    // first and then the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    FcPattern* m = FcFontMatch(nullptr, pat, &r);
    FcPatternDestroy(pat);
    if (!m) return -1;
    int out = -1;
    std::string fam = GetString(m, FC_FAMILY), file = GetString(m, FC_FILE);
    int weight = 0, index = 0;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    bool familyOk = !exactFamily || strcasecmp(fam.c_str(), name.c_str()) == 0;
    // A family without a bold face may be answered with its regular one. Refusing that here lets
    // Resolve embolden the regular face instead.
    bool weightOk = !bold || weight >= FC_WEIGHT_DEMIBOLD;
    if (familyOk && weightOk && !file.empty()) out = lib.Open(file, index);
    FcPatternDestroy(m);
    return out;
}

// The installed face (sans-serif first) that has every one of the characters, or the one
// with the most of them.
int BestCovering(const std::vector<uint32_t>& chars) {
    Library& lib = Lib();
    if (!lib.fc) return -1;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcCharSet* cs = FcCharSetCreate();
    for (uint32_t c : chars) FcCharSetAddChar(cs, c);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &r);
    FcPatternDestroy(pat);
    int best = -1;
    size_t bestCount = 0;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* f = set->fonts[i];
            FcCharSet* have = nullptr;
            if (FcPatternGetCharSet(f, FC_CHARSET, 0, &have) != FcResultMatch || !have) continue;
            size_t n = 0;
            for (uint32_t c : chars) n += FcCharSetHasChar(have, c) ? 1 : 0;
            // Opens a face only when it beats the best so far, so ties go to the one sorted
            // earlier: for 14 characters, faces covering 11, 11 and 14 open the first and the
            // third, and the loop stops. The first face that opens is taken even if it covers
            // nothing, so callers must test for the character.
            if (n > bestCount || best < 0) {
                std::string file = GetString(f, FC_FILE);
                int index = 0;
                FcPatternGetInteger(f, FC_INDEX, 0, &index);
                int opened = file.empty() ? -1 : lib.Open(file, index);
                if (opened >= 0) {
                    best = opened;
                    bestCount = n;
                    if (n == chars.size()) break;
                }
            }
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(cs);
    return best;
}

#endif  // __EMSCRIPTEN__

// Characters the interface must be able to show, beyond ASCII.
const std::vector<uint32_t>& CoverageProbe() {
    static const std::vector<uint32_t> chars = {0x0416, 0x0451, 0x044F,  // Ж ё я
                                                0x25C4, 0x25BA, 0x221E, 0x00B7, 0x2014, 0x00AB,
                                                0x00BB, 0x2192, 0x2190, 0x2191, 0x2193};
    return chars;
}

int BoldOf(int regular) {
    if (regular < 0) return -1;
    const Face& f = Lib().faces[static_cast<size_t>(regular)];
    // f refers into faces, which Open may move. MatchFamily has finished with the name by then,
    // but f must not be used after this call.
    return MatchFamily(f.family, true, true);
}

}  // namespace

Font::~Font() = default;

void Font::SetMetrics() {
    if (regular < 0) return;
    FT_Face f = Lib().faces[static_cast<size_t>(regular)].face;
    // Metrics are kept as fractions of the em, to be scaled by any text size. FreeType's descender
    // is negative below the baseline, hence the changed sign: -512 of 2048 units gives a descent
    // of 0.25.
    float em = f->units_per_EM > 0 ? static_cast<float>(f->units_per_EM) : 1000.0f;
    ascent = static_cast<float>(f->ascender) / em;
    descent = -static_cast<float>(f->descender) / em;
    lineHeight = static_cast<float>(f->height) / em;
    if (ascent <= 0 || lineHeight <= 0) {
        ascent = 0.8f, descent = 0.2f, lineHeight = 1.15f;
    }
}

std::shared_ptr<Font> Font::Default() {
    // Looked up once. A failure is cached too, so without the face this returns null for the rest
    // of the run.
    static std::shared_ptr<Font> cached = [] {
        int face = MatchFamily("DejaVu Sans", false, true);
        if (face < 0) return std::shared_ptr<Font>();
        std::shared_ptr<Font> f(new Font());
        f->family = "DejaVu Sans";
        f->regular = face;
        f->bold = BoldOf(face);
        f->SetMetrics();
        return f;
    }();
    return cached;
}

std::shared_ptr<Font> Font::CreateDynamic(const std::vector<std::string>& names, int size) {
    std::shared_ptr<Font> f(new Font());
    f->size = size;
    for (const std::string& n : names) {
        int face = MatchFamily(n, false, true);
        if (face >= 0) {
            f->regular = face;
            f->family = n;
            break;
        }
    }
    if (f->regular < 0) {
        // If this finds nothing either, regular stays -1 and the caller still gets a font, for
        // which GetGlyph returns null.
        f->regular = BestCovering(CoverageProbe());
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        if (f->regular >= 0) {
            f->family = Lib().faces[static_cast<size_t>(f->regular)].family;
            std::fprintf(stderr, "[ui] font %s not installed; using %s\n",
                         list.empty() ? "(none named)" : list.c_str(), f->family.c_str());
        } else {
            std::fprintf(stderr, "[ui] no font is installed (asked for %s); text is not drawn\n",
                         list.c_str());
        }
    }
    f->bold = BoldOf(f->regular);
    f->SetMetrics();
    return f;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
    int face = Lib().Open(path, 0);
    if (face < 0) {
        std::fprintf(stderr, "[ui] cannot read the font '%s'; using the default face\n",
                     path.c_str());
        if (auto d = Default()) return d;
        // An empty name list goes straight to the face with the best coverage, so the caller gets
        // a font object even when nothing is installed.
        return CreateDynamic({});
    }
    std::shared_ptr<Font> f(new Font());
    f->regular = face;
    f->family = Lib().faces[static_cast<size_t>(face)].family;
    f->bold = BoldOf(face);
    // The opened file can name its family differently from fontconfig. Such a bold is dropped so
    // that two designs are not mixed, and bold text is made from the regular face.
    if (f->bold >= 0 && Lib().faces[static_cast<size_t>(f->bold)].family != f->family) f->bold = -1;
    f->SetMetrics();
    return f;
}

Font::Resolved Font::Resolve(uint32_t cp, bool wantBold) {
    // Bold takes the lowest bit, so 'A' (0x41) is 0x82 regular and 0x83 bold.
    uint64_t key = (static_cast<uint64_t>(cp) << 1) | (wantBold ? 1u : 0u);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    Library& lib = Lib();
    Resolved r;
    // FreeType returns index 0 for a character the face lacks, so 0 means "not here".
    auto has = [&](int face) -> uint32_t {
        if (face < 0) return 0;
        return FT_Get_Char_Index(lib.faces[static_cast<size_t>(face)].face, cp);
    };
    if (wantBold && bold >= 0) {
        if (uint32_t gi = has(bold)) r = {bold, gi, false};
    }
    // From here on the faces are treated as not bold, so the last field asks for emboldening
    // whenever bold is wanted.
    if (r.face < 0)
        if (uint32_t gi = has(regular)) r = {regular, gi, wantBold};
    if (r.face < 0)
        for (int fb : fallbacks)
            if (uint32_t gi = has(fb)) {
                r = {fb, gi, wantBold};
                break;
            }
    // Installed faces are searched only after the known ones fail, and control characters never
    // start a search. The face found joins fallbacks, so later characters it also covers need no
    // new search.
    if (r.face < 0 && regular >= 0 && cp >= 0x20) {
        int fb = BestCovering({cp});
        if (uint32_t gi = has(fb)) {
            fallbacks.push_back(fb);
            r = {fb, gi, wantBold};
        }
    }
    // A miss is stored too, so the slow search is not repeated for a character no face has.
    resolved[key] = r;
    return r;
}

std::string Font::FaceFamilyFor(uint32_t cp, bool wantBold) {
    Resolved r = Resolve(cp, wantBold);
    return r.face < 0 ? "" : Lib().faces[static_cast<size_t>(r.face)].family;
}

const Glyph* Font::GetGlyph(uint32_t cp, int px, bool wantBold) {
    if (regular < 0) return nullptr;
    UIAtlas& atlas = UIAtlas::Shared();
    if (atlasGeneration != atlas.Generation()) {
        glyphs.clear();
        // Faces may have come since (the browser's full face): characters resolve again.
        resolved.clear();
        atlasGeneration = atlas.Generation();
    }
    px = std::clamp(px, 1, 1024);
    uint64_t key =
        (static_cast<uint64_t>(cp) << 12 | static_cast<uint64_t>(px)) << 1 | (wantBold ? 1u : 0u);
    if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;

    Resolved r = Resolve(cp, wantBold);
    if (r.face < 0) {
        if (cp == 0xFFFD) {
            r = Resolve('?', wantBold);
            if (r.face < 0) return nullptr;
        } else {
            const Glyph* g = GetGlyph(0xFFFD, px, wantBold);
            if (g) glyphs[key] = *g;
            return g;
        }
    }
    Face& face = Lib().faces[static_cast<size_t>(r.face)];
    if (face.pixelSize != px) {
        FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(px));
        face.pixelSize = px;
    }
    Glyph g;
    // Light hinting is FreeType's auto-hinter for TrueType faces; the browser build's FreeType
    // has no bytecode hinter at all (tools/web), so another mode would look different there.
    if (FT_Load_Glyph(face.face, r.index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = face.face->glyph;
        if (r.synthBold) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            // Only coverage bitmaps go in; a colour bitmap face (emoji) keeps its advance.
            bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.pitch > 0;
            UIAtlas::Slot s;
            if (!atlas.AddGlyph(bm.buffer, gray ? static_cast<int>(bm.width) : 0,
                                gray ? static_cast<int>(bm.rows) : 0, bm.pitch, s))
                return nullptr;
            g.Advance = static_cast<float>(slot->advance.x) / 64.0f;
            g.Left = slot->bitmap_left;
            g.Top = slot->bitmap_top;
            g.Width = s.Width;
            g.Height = s.Height;
            g.UVMin = atlas.UV(float(s.X), float(s.Y));
            g.UVMax = atlas.UV(float(s.X + s.Width), float(s.Y + s.Height));
        }
    }
    return &(glyphs[key] = g);
}

}  // namespace tw

#ifdef __EMSCRIPTEN__
// The page wrote the full face to its path: every text lays itself out again and resolves its
// characters anew, the ones that fell back to the replacement mark included.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_full_font_arrived() {
    tw::UIAtlas::Shared().DropGlyphs();
}
#endif
