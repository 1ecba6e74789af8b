#include "scene/SnippetProcessor.h"

namespace KS {

const char* SnippetProcessor::GetName() const
{
    return "SnippetProcessor";
}

void SnippetProcessor::RefreshAllSnippets(const Handle<Scene>& scene)
{
    (void)scene;
}

} // namespace KS
