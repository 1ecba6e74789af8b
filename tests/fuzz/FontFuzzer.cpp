// Font files, loaded through the asset database and drawn at a few sizes:
// their atlases built and their glyphs measured, as a text component does.
#include <vector>

#include "FuzzProject.h"
#include "assets/FontAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::FontAsset> font = project.LoadAsset<KS::FontAsset>("Fonts/Fuzz.ttf", data, size);
    if (font.Valid() && font->Loaded()) {
        for (int32_t pixelSize : {1, 12, 33}) {
            std::vector<int32_t> codePoints = {'A', 'B', 'g', ' ', '?', 0xe9, 0x4e2d, 0x1f600};
            font->RenderCharacters(pixelSize, codePoints);
            for (int32_t codePoint : codePoints) {
                font->GetTextureForCharacter(pixelSize, codePoint);
                font->GetAdvanceForCharacter(pixelSize, codePoint, 'A');
            }
            font->GetLineGap(pixelSize);
            font->GetEmHeight(pixelSize);
            font->GetEmWidth(pixelSize);
        }
    }
    project.Release(font);
    return 0;
}
