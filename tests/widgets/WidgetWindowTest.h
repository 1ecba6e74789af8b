#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/UITestDriver.h"
#include "widgets/DragPayloads.h"

// One window at a fixed place whose content the test gives, drawn through
// the UI test driver.
class WidgetWindowTest : public ::testing::Test {
protected:
    WidgetWindowTest(const char* name, ImVec2 pos, ImVec2 size) : mName(name), mPos(pos), mSize(size) {}

    // Sets the content and runs that many frames of it.
    void Show(std::function<void()> content, int frames = 1)
    {
        mContent = std::move(content);
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(mPos);
            ImGui::SetNextWindowSize(mSize);
            ImGui::Begin(mName);
            mContent();
            ImGui::End();
        });
        mDriver.Frames(frames);
    }
    // Called by the content: the rectangle of the item it drew last.
    void KeepLast() { mLast = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }
    void Press(ImGuiKey key)
    {
        mDriver.KeyDown(key);
        mDriver.Frame();
        mDriver.KeyUp(key);
        mDriver.Frame();
    }

    bool FindLabel(const char* label, ImRect* rect) { return mDriver.FindItemRect(mName, label, rect); }

    // A drag source of one payload at the window's top, then the content below it.
    void ShowWithSource(const char* type, const std::string& bytes, std::function<void()> content)
    {
        Show([=] {
            ImGui::Button("source", ImVec2(80, 20));
            if (ImGui::BeginDragDropSource()) {
                KS::DragPayloads::Publish(type, bytes);
                ImGui::EndDragDropSource();
            }
            content();
        }, 2);
    }
    void DropOn(const char* label)
    {
        ImRect source, target;
        ASSERT_TRUE(FindLabel("source", &source));
        ASSERT_TRUE(FindLabel(label, &target)) << label;
        mDriver.DragAndHold(source.GetCenter(), target.GetCenter());
        mDriver.MouseUp();
        mDriver.Frame();
    }

    UITestDriver mDriver;
    std::function<void()> mContent;
    ImRect mLast;

private:
    const char* mName;
    ImVec2 mPos;
    ImVec2 mSize;
};
