#pragma once
// The size of the drawing surface and the part of it that is safe from notches and rounded
// corners, in pixels with the origin at the bottom left. The loop writes it every frame from
// the window (or from the requested size when there is none); tests write it directly.
namespace tw {

struct SafeRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const SafeRect&) const = default;
};

struct Screen {
    static inline int Width = 0;
    static inline int Height = 0;
    /// Empty (zero size) means the whole screen is safe.
    static inline SafeRect Safe{};

    static SafeRect SafeArea() {
        if (Safe.Width > 0 && Safe.Height > 0) return Safe;
        return {0, 0, static_cast<float>(Width), static_cast<float>(Height)};
    }
    static void SetSize(int w, int h) {
        Width = w;
        Height = h;
    }
};

}  // namespace tw
