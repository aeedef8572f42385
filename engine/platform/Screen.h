#pragma once
// The size of the drawing surface and the part of it that is safe from notches and rounded
// corners, in pixels with the origin at the bottom left. The loop writes it every frame from
// the window (or from the requested size when there is none); tests write it directly.
#include <algorithm>

namespace tw {

/// How far the unsafe edges reach in, as fractions of the surface's width (left, right) and
/// height (top, bottom). A browser page knows its notch only in its own units, and its canvas
/// takes the new size a frame later than a rotation says so: fractions fit either size.
struct SafeInsets {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

struct SafeRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const SafeRect&) const = default;
};

struct Screen {
    static inline int Width = 0;
    static inline int Height = 0;
    /// Empty (zero size) means the whole screen is safe.
    static inline SafeRect Safe{};
    /// When set, SetSize derives Safe from these (all zero: the whole screen).
    static inline bool UseInsets = false;
    static inline SafeInsets Insets{};

    static SafeRect SafeArea() {
        if (Safe.Width > 0 && Safe.Height > 0) return Safe;
        return {0, 0, static_cast<float>(Width), static_cast<float>(Height)};
    }
    static void SetSize(int w, int h) {
        Width = w;
        Height = h;
        if (UseInsets) Safe = FromInsets(Insets, w, h);
    }
    /// The safe rectangle of a w x h surface with these insets; empty when nothing is cut
    /// off. Insets that are not numbers count as none, and the rectangle never turns inside
    /// out, whatever a page reports.
    static SafeRect FromInsets(SafeInsets in, int w, int h) {
        auto clamp = [](float f) { return f > 0 ? std::min(f, 0.5f) : 0.0f; };
        const float l = clamp(in.Left), t = clamp(in.Top), r = clamp(in.Right),
                    b = clamp(in.Bottom);
        if (l + t + r + b == 0 || w <= 0 || h <= 0) return {};
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        return {l * fw, b * fh, fw - l * fw - r * fw, fh - t * fh - b * fh};
    }
};

}  // namespace tw
