#include "panes/ConnectedComponents.h"

#include "core/Log.h"

#include <cstddef>

namespace KS {

bool labelConnectedComponents(const uint8_t* pixels, int32_t width, int32_t height,
                              std::vector<ConnectedComponent>& components) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    if (int64_t(width) * height > kMaxSheetPixels) {
        KS_ERROR("Sprite detection refused: %d by %d pixels is past the limit", width, height);
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    std::vector<int32_t> labels(count, 0);
    std::vector<int32_t> stack;
    auto opaque = [pixels](size_t index) { return pixels[index * 4 + 3] != 0; };
    int32_t next = 1;
    for (int32_t seedY = 0; seedY < height; ++seedY) {
        for (int32_t seedX = 0; seedX < width; ++seedX) {
            const size_t seed = size_t(seedY) * size_t(width) + size_t(seedX);
            if (labels[seed] != 0 || !opaque(seed))
                continue;
            ConnectedComponent component{next, seedX, seedY, seedX, seedY};
            labels[seed] = next;
            stack.push_back(int32_t(seed));
            auto push = [&](size_t index) {
                if (labels[index] == 0 && opaque(index)) {
                    labels[index] = next;
                    stack.push_back(int32_t(index));
                }
            };
            while (!stack.empty()) {
                const size_t index = size_t(stack.back());
                stack.pop_back();
                const int32_t x = int32_t(index % size_t(width));
                const int32_t y = int32_t(index / size_t(width));
                component.minX = x < component.minX ? x : component.minX;
                component.maxX = x > component.maxX ? x : component.maxX;
                component.minY = y < component.minY ? y : component.minY;
                component.maxY = y > component.maxY ? y : component.maxY;
                if (x + 1 < width)
                    push(index + 1);
                if (y + 1 < height)
                    push(index + size_t(width));
                if (x > 0)
                    push(index - 1);
                if (y > 0)
                    push(index - size_t(width));
            }
            components.push_back(component);
            ++next;
        }
    }
    return true;
}

} // namespace KS
