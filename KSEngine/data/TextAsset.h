#pragma once

#include "assets/ContentAsset.h"
#include "core/ByteBuffer.h"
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
class TextAsset : public ContentAsset<StringObject> {
public:
    // Copies the bytes (NULs included), leaving them to the buffer. Without
    // bytes (a failed read) the text is empty and the load-failed flag set.
    // Loaded is true once decoded, also after a failed read.
    void DecodeRawData(ByteBuffer& bytes) override;

    // Null until the first decode.
    Handle<StringObject> GetText() const { return GetContent(); }
    // Saving writes whatever string the asset then holds.
    void SetText(const Handle<StringObject>& text) { SetContent(text); }

protected:
    // The text's own bytes, not a copy: borrowed, the asset keeps them.
    ByteBuffer ContentBytes(const StringObject& text, bool forExport) const override;
};

} // namespace KS
