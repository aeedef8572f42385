#pragma once
// Fonts from the operating system (fontconfig) rendered with FreeType. A font is one family in
// a regular and a bold face; a character neither has is taken from whatever installed face
// has it (per-glyph fallback), so every character a text shows renders. Glyphs are rasterised
// at the pixel size they are drawn at and kept in the shared interface atlas.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Math.h"

namespace tw {

enum class FontStyle { Normal, Bold };

struct Glyph {
    /// Pen advance in pixels.
    float Advance = 0;
    /// Bitmap placement: left edge right of the pen, top edge above the baseline; size.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    Vec2 UVMin{0.0f}, UVMax{0.0f};
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The toolkit's own default face (DejaVu Sans, which covers Latin, Cyrillic and the
    /// arrows); null when it is not installed.
    static std::shared_ptr<Font> Default();
    /// The first installed family of names; when none is, one line on stderr and the
    /// installed sans-serif face that covers the most of Cyrillic and the arrows. Never null:
    /// without any installed font the result has no face and draws nothing.
    static std::shared_ptr<Font> CreateDynamic(const std::vector<std::string>& names,
                                               int size = 32);
    /// A font file; when it cannot be read, one line on stderr and the default face.
    static std::shared_ptr<Font> FromFile(const std::string& path);

    const std::string& Family() const { return family; }
    bool HasFace() const { return regular >= 0; }
    /// The size the font was created for (labels give their own sizes).
    int Size() const { return size; }

    /// The glyph of a character at a pixel size, rasterised on first use. Null when the atlas
    /// has no room left (drop the atlas glyphs and lay out again) or there is no face at all.
    /// A character no installed face has comes back as the replacement character's glyph.
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize, bool bold);

    /// Line metrics at a pixel size: ascent above and descent below the baseline, distance
    /// between baselines.
    float Ascent(float pixelSize) const { return ascent * pixelSize; }
    float Descent(float pixelSize) const { return descent * pixelSize; }
    float LineHeight(float pixelSize) const { return lineHeight * pixelSize; }

    /// Family of the face that draws the character (empty when none has it).
    std::string FaceFamilyFor(uint32_t codepoint, bool bold);

private:
    Font() = default;
    struct Resolved {
        int face = -1;
        uint32_t index = 0;
        bool synthBold = false;
    };
    Resolved Resolve(uint32_t codepoint, bool bold);
    void SetMetrics();

    std::string family;
    int size = 32;
    int regular = -1, bold = -1;  // indices into the process's face list
    std::vector<int> fallbacks;
    float ascent = 0.8f, descent = 0.2f, lineHeight = 1.15f;
    std::unordered_map<uint64_t, Resolved> resolved;
    std::unordered_map<uint64_t, Glyph> glyphs;
    uint64_t atlasGeneration = 0;
};

}  // namespace tw
