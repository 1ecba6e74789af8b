/*
 * Walks a dock tree along its raw links, up to the root or depth first down to the first central
 * node, and works out where a node's window goes.
 */
#include "shell/DockNode.h"

namespace KS::Dock {

DockNode* DockNode::GetRootNode()
{
    DockNode* node = this;
    while (node->ParentNode != nullptr) {
        node = node->ParentNode;
    }
    return node;
}

const DockNode* DockNode::GetRootNodeConst() const
{
    const DockNode* node = this;
    while (node->ParentNode != nullptr) {
        node = node->ParentNode;
    }
    return node;
}

DockNode* DockNode::FindCentralNode()
{
    if (IsCentralNode()) {
        return this;
    }
    for (DockNode* child : ChildNodes) {
        if (child != nullptr) {
            if (DockNode* central = child->FindCentralNode()) {
                return central;
            }
        }
    }
    return nullptr;
}

ImRect DockNode::GetContentRect(float tabBarHeight) const
{
    ImRect rect(Pos, ImVec2(Pos.x + Size.x, Pos.y + Size.y));
    if (HasVisibleTabBar()) {
        // Limited to the bottom edge: a node 10 high under a bar of 20 gives an empty rectangle,
        // not an inverted one.
        rect.Min.y = ImMin(rect.Max.y, rect.Min.y + tabBarHeight);
    }
    return rect;
}

} // namespace KS::Dock
