#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/Asset.h"
#include "core/GuardedHandle.h"
#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// A text file of the project (".txt", ".csv") held byte for byte: no line-end,
// encoding or byte-order-mark handling. Text databases and CSV-linked lists
// read the text through GetText; a reload writes into the same string object,
// so every holder of the handle sees the new text at once.
//
// A decode may run on a loader thread while the main thread asks Loaded, so
// the handle itself is guarded; the string's bytes belong to the main thread
// once loaded (background decodes only ever fill a string nobody holds yet).
class TextAsset : public Asset {
public:
    // Copies the bytes (NULs included) and answers 1, so the caller frees them.
    // Without bytes (a failed read) the text is empty and the load-failed flag set.
    int32_t DecodeRawData(uint8_t* data, int32_t length) override;
    // Drops the text; the string object lives on while others hold it.
    void Discard() override;
    // True once decoded, also after a failed read (the text is then empty).
    bool Loaded() const override;
    // The text's own bytes, not a copy: answers true, the asset keeps them.
    bool GetRawData(uint8_t** data, size_t& length, bool forExport) override;

    // Null until the first decode.
    Handle<StringObject> GetText() const;
    // Saving writes whatever string the asset then holds.
    void SetText(const Handle<StringObject>& text);

private:
    GuardedHandle<StringObject> mText;
};

} // namespace KS
