#include "actions/DialogScript.h"

namespace KS {

const char* DialogScript::TestText(int32_t test)
{
    static const char* const kTexts[] = {"=", "\xE2\x89\xA0", ">", "<", ">=", "<="};
    return test >= 0 && test < int32_t(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[test] : nullptr;
}

int32_t DialogScript::FindLabel(const std::string& label) const
{
    return labels.Find(label);
}

void DialogScript::SetText(Block& block, std::string_view text)
{
    block.text = uint32_t(texts.size());
    block.textLength = uint32_t(text.size());
    texts.append(text);
    texts.push_back('\0');
}

} // namespace KS
