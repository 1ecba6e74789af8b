#include "data/TextAsset.h"

namespace KS {

int32_t TextAsset::DecodeRawData(uint8_t* data, int32_t length)
{
    bool read = data != nullptr && length >= 0;
    Handle<StringObject> text = GetText();
    bool created = !text.Valid();
    if (created) {
        text = StringObject::CreateFromCString("", GetPool());
    }
    SetLoadFailed(false);
    if (read) {
        text->Set(data, 0, size_t(length));
    } else {
        text->Set("");
        SetLoadFailed(true);
    }
    // A new string is published only once filled, so Loaded never shows it half made.
    if (created) {
        SetText(text);
    }
    return 1;
}

void TextAsset::Discard()
{
    mText.Set(Handle<StringObject>());
}

bool TextAsset::Loaded() const
{
    return mText.Valid();
}

bool TextAsset::GetRawData(uint8_t** data, size_t& length, bool forExport)
{
    (void)forExport;
    Handle<StringObject> text = mText.Get();
    uint8_t* bytes = nullptr;
    length = 0;
    if (text.Valid()) {
        bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(text->CString()));
        length = text->Length();
    }
    if (data != nullptr) {
        *data = bytes;
    }
    return true;
}

Handle<StringObject> TextAsset::GetText() const
{
    return mText.Get();
}

void TextAsset::SetText(const Handle<StringObject>& text)
{
    mText.Set(text);
}

} // namespace KS
