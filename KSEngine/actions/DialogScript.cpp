/*
 * Gives link tests their display text, looks labels up in the label table and appends new texts to
 * the script's shared bytes.
 */
#include "actions/DialogScript.h"

namespace KS {

const char* DialogScript::TestText(int32_t test)
{
    static const char* const kTexts[] = {"=", "\xE2\x89\xA0", ">", "<", ">=", "<="};
    return test >= 0 && test < int32_t(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[test] : nullptr;
}

int32_t DialogScript::FindLabel(std::string_view label) const
{
    return labels.Find(label);
}

DialogScript::Text DialogScript::Add(std::string_view piece)
{
    // Taken before the append, because the piece starts at the old end.
    const Text text{uint32_t(bytes.size()), uint32_t(piece.size())};
    bytes.append(piece);
    bytes.push_back('\0');
    return text;
}

} // namespace KS
