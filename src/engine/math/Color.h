// A linear RGBA colour with float channels, nominally 0..1.
//
// Plain value type for materials, lights, UI tint and debug drawing. Channels are not clamped: lights may
// be brighter than 1. Scene files spell colours as "#RRGGBB" or "#RRGGBBAA" (FromHex).
#pragma once

#include <optional>
#include <string_view>

namespace kt {

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    friend constexpr bool operator==(const Color&, const Color&) = default;

    // Channel-wise interpolation, t clamped to 0..1.
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    // "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; anything else is nullopt.
    static constexpr std::optional<Color> FromHex(std::string_view text) {
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
        float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const std::size_t count = (text.size() - 1) / 2; // 3 or 4 channels
        for (std::size_t i = 0; i < count; ++i) {
            const int high = HexDigit(text[1 + 2 * i]);
            const int low = HexDigit(text[2 + 2 * i]);
            if (high < 0 || low < 0) return std::nullopt;
            channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }

    static const Color White;
    static const Color Black;
    static const Color Clear; // transparent black
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Gray;

private:
    static constexpr int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};

} // namespace kt
