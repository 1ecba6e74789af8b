#include "data/TextAsset.h"

namespace KS {

void TextAsset::DecodeRawData(ByteBuffer& bytes)
{
    bool read = bytes.Data() != nullptr;
    Handle<StringObject> text = GetText();
    bool created = !text.Valid();
    if (created) {
        text = StringObject::CreateFromCString("", GetPool());
    }
    SetLoadFailed(false);
    if (read) {
        text->Set(bytes.Data(), 0, bytes.Size());
    } else {
        text->Set("");
        SetLoadFailed(true);
    }
    // A new string is published only once filled, so Loaded never shows it half made.
    if (created) {
        SetText(text);
    }
}

ByteBuffer TextAsset::ContentBytes(const StringObject& text, bool forExport) const
{
    (void)forExport;
    return ByteBuffer::Borrow(reinterpret_cast<const uint8_t*>(text.CString()), text.Length());
}

} // namespace KS
