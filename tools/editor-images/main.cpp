// editor-images: draws the editor's four resident images by code at build
// time: the drop shadow of floating windows, the two mascot poses and the
// game controller, as PNG files into the folder given. With --internal it
// draws the engine's own images that new objects show instead ("__Internal/"
// paths): a button's idle, hover and down looks and a text box's cursor.
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PngImageWriter.h"

namespace {

struct Colour {
    float r, g, b, a;
};

// An RGBA canvas drawn with signed distances, each shape anti-aliased over a pixel.
class Canvas {
public:
    Canvas(int width, int height) : mWidth(width), mHeight(height), mPixels(size_t(width) * height * 4, 0) {}

    template <typename Distance>
    void Fill(const Colour& colour, Distance distance)
    {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                const float coverage = std::clamp(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
                Blend(x, y, colour, coverage * colour.a);
            }
        }
    }

    void Circle(float cx, float cy, float radius, const Colour& colour)
    {
        Fill(colour, [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; });
    }

    void Ellipse(float cx, float cy, float rx, float ry, const Colour& colour)
    {
        // Scaled to the smaller radius: close enough to a distance at these sizes.
        const float scale = std::min(rx, ry);
        Fill(colour, [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * scale; });
    }

    void RoundedBox(float x0, float y0, float x1, float y1, float radius, const Colour& colour)
    {
        Fill(colour, [=](float x, float y) {
            const float dx = std::max(std::max(x0 + radius - x, x - (x1 - radius)), 0.0f);
            const float dy = std::max(std::max(y0 + radius - y, y - (y1 - radius)), 0.0f);
            const float inside = std::min(std::max(std::max(x0 - x, x - x1), std::max(y0 - y, y - y1)), 0.0f);
            return std::hypot(dx, dy) - radius + inside;
        });
    }

    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, const Colour& colour)
    {
        // Either winding: the edges are taken clockwise on screen.
        if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < 0.0f) {
            std::swap(bx, cx);
            std::swap(by, cy);
        }
        Fill(colour, [=](float x, float y) {
            const auto edge = [x, y](float px, float py, float qx, float qy) {
                const float length = std::hypot(qx - px, qy - py);
                return ((qx - px) * (y - py) - (qy - py) * (x - px)) / length;
            };
            return -std::min({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
        });
    }

    // Black whose alpha falls off from a box inset by size: a window's drop shadow.
    void Shadow(float size, float opacity)
    {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                const float dx = std::max(std::max(size - float(x), float(x) - (float(mWidth) - size)), 0.0f);
                const float dy = std::max(std::max(size - float(y), float(y) - (float(mHeight) - size)), 0.0f);
                const float fall = std::clamp(1.0f - std::hypot(dx, dy) / size, 0.0f, 1.0f);
                Blend(x, y, {0, 0, 0, 1}, opacity * fall * fall);
            }
        }
    }

    bool Write(const std::string& path) const
    {
        std::string error;
        if (!KS::PngImageWriter::Write(path, mPixels.data(), mWidth, mHeight, error)) {
            std::fprintf(stderr, "editor-images: %s\n", error.c_str());
            return false;
        }
        return true;
    }

private:
    void Blend(int x, int y, const Colour& colour, float alpha)
    {
        uint8_t* pixel = &mPixels[(size_t(y) * mWidth + x) * 4];
        const float under = pixel[3] / 255.0f;
        const float out = alpha + under * (1.0f - alpha);
        if (out <= 0.0f) {
            return;
        }
        const float channels[3] = {colour.r, colour.g, colour.b};
        for (int c = 0; c < 3; ++c) {
            const float mixed = (channels[c] * alpha + pixel[c] / 255.0f * under * (1.0f - alpha)) / out;
            pixel[c] = uint8_t(std::lround(mixed * 255.0f));
        }
        pixel[3] = uint8_t(std::lround(out * 255.0f));
    }

    int mWidth;
    int mHeight;
    std::vector<uint8_t> mPixels;
};

constexpr Colour kFeather{0.62f, 0.38f, 0.22f, 1};
constexpr Colour kBelly{0.96f, 0.88f, 0.74f, 1};
constexpr Colour kDark{0.16f, 0.13f, 0.12f, 1};
constexpr Colour kBeak{0.98f, 0.74f, 0.2f, 1};
constexpr Colour kWhite{1, 1, 1, 1};

// A small kestrel, sitting; raised wings give the second pose.
Canvas Mascot(bool wingsUp)
{
    Canvas canvas(160, 160);
    if (wingsUp) {
        canvas.Triangle(44, 92, 6, 30, 60, 70, kFeather);
        canvas.Triangle(116, 92, 154, 30, 100, 70, kFeather);
    } else {
        canvas.Ellipse(40, 100, 16, 34, kFeather);
        canvas.Ellipse(120, 100, 16, 34, kFeather);
    }
    canvas.Ellipse(80, 104, 40, 46, kFeather);
    canvas.Ellipse(80, 114, 26, 32, kBelly);
    canvas.Circle(80, 56, 32, kFeather);
    canvas.Circle(68, 52, 9, kWhite);
    canvas.Circle(92, 52, 9, kWhite);
    canvas.Circle(69, 53, 5, kDark);
    canvas.Circle(91, 53, 5, kDark);
    canvas.Triangle(72, 64, 88, 64, 80, 78, kBeak);
    canvas.Ellipse(66, 150, 10, 5, kBeak);
    canvas.Ellipse(94, 150, 10, 5, kBeak);
    return canvas;
}

Canvas Controller()
{
    Canvas canvas(256, 160);
    const Colour body{0.3f, 0.32f, 0.36f, 1};
    const Colour key{0.85f, 0.86f, 0.88f, 1};
    canvas.RoundedBox(24, 36, 232, 124, 40, body);
    canvas.Circle(56, 118, 30, body);
    canvas.Circle(200, 118, 30, body);
    canvas.RoundedBox(52, 72, 92, 84, 3, key);
    canvas.RoundedBox(66, 58, 78, 98, 3, key);
    canvas.Circle(184, 64, 8, Colour{0.35f, 0.75f, 0.35f, 1});
    canvas.Circle(200, 80, 8, Colour{0.9f, 0.3f, 0.3f, 1});
    canvas.Circle(168, 80, 8, Colour{0.3f, 0.5f, 0.9f, 1});
    canvas.Circle(184, 96, 8, Colour{0.95f, 0.8f, 0.25f, 1});
    canvas.Circle(106, 108, 14, kDark);
    canvas.Circle(150, 108, 14, kDark);
    return canvas;
}

// A new button's look: a rounded bar with a darker rim.
Canvas ButtonLook(const Colour& face)
{
    Canvas canvas(192, 64);
    canvas.RoundedBox(0, 0, 192, 64, 16, Colour{face.r * 0.5f, face.g * 0.5f, face.b * 0.5f, 1});
    canvas.RoundedBox(4, 4, 188, 60, 12, face);
    return canvas;
}

// The images new objects show, as their "__Internal/" names.
bool WriteInternal(const std::string& folder)
{
    Canvas cursor(4, 40);
    // White, as a new text box's text is.
    cursor.RoundedBox(0, 0, 4, 40, 1, kWhite);
    return ButtonLook({0.35f, 0.43f, 0.59f, 1}).Write(folder + "ButtonIdle.png") &&
           ButtonLook({0.51f, 0.63f, 0.86f, 1}).Write(folder + "ButtonHover.png") &&
           ButtonLook({0.9f, 0.75f, 0.31f, 1}).Write(folder + "ButtonDown.png") &&
           cursor.Write(folder + "TextCursor.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--internal") {
        return WriteInternal(std::string(argv[2]) + "/") ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor-images OUTPUT_FOLDER | --internal INTERNAL_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    Canvas shadow(128, 128);
    shadow.Shadow(50.0f, 0.5f);
    const bool written = shadow.Write(folder + "shadow.png") && Mascot(true).Write(folder + "mascot_a.png") &&
                         Mascot(false).Write(folder + "mascot_b.png") && Controller().Write(folder + "controller.png");
    return written ? 0 : 1;
}
