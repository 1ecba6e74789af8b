#include "platform/FolderDescription.h"

#include <algorithm>

#include "platform/NaturalSort.h"

namespace KS {

void FolderDescription::SortItems()
{
    std::sort(children.begin(), children.end(),
              [](const std::unique_ptr<DirectoryItem>& a, const std::unique_ptr<DirectoryItem>& b) {
                  return NaturalSort::CompareLessThan(a->name.c_str(), b->name.c_str());
              });
}

} // namespace KS
